#include "services/ControllerFirebase.h"

namespace ys {

void ControllerFirebase::created() {}

}  // namespace ys
