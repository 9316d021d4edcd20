#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <btBulletDynamicsCommon.h>

namespace ys {

/// Decides which pairs Bullet tests shape against shape: layers that meet, and only pairs that
/// can matter (a trigger is involved, or solid shapes where one side moves by simulation).
class OverlapFilter : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace ys
