#include "companions/DummyGunParent.h"

namespace ys {

void DummyGunParent::created() {}

void DummyGunParent::everyFrame() {}

Sequence DummyGunParent::ActivateCurrentGun(bool /*ChangedLevel*/) {
    co_return;
}

void DummyGunParent::Shoot() {}

}  // namespace ys
