#include "services/AdjustSdkStart.h"

namespace ys {

void AdjustSdkStart::beforeFirstFrame() {}

}  // namespace ys
