#include "track/FinalScript.h"

namespace ys {

void FinalScript::created() {}

}  // namespace ys
