#include "combat/BulletScript.h"

namespace ys {

void BulletScript::triggerEnter(Collider& /*other*/) {}

}  // namespace ys
