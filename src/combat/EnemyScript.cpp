#include "combat/EnemyScript.h"

namespace ys {

void EnemyScript::created() {}

void EnemyScript::checkScene(const SceneCheck& /*check*/) const {}

void EnemyScript::CutEnemy(float /*force*/) {}

void EnemyScript::Die(const Vec3& /*direction*/) {}

void EnemyScript::Ragdoll(bool /*open*/) {}

Sequence EnemyScript::switchSpringBoneOffLater() {
    co_return;
}

}  // namespace ys
