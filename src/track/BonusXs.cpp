#include "track/BonusXs.h"

namespace ys {

void BonusXs::created() {}

}  // namespace ys
