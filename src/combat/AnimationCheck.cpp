#include "combat/AnimationCheck.h"

namespace ys {

void AnimationCheck::triggerEnter(Collider& /*other*/) {}

void AnimationCheck::PlayAnim(int /*whichWay*/, SceneObject* /*enemy*/) {}

}  // namespace ys
