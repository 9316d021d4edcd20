#include "platform/physics/WorldBounds.h"

namespace ys {

WorldBounds WorldBounds::ofBox(const Mat4& localToWorld, const Vec3& center, const Vec3& size) {
    // The image of a box under an affine map: the centre moves, each half axis adds its absolute
    // projection onto the world axes.
    const Vec3 c = Vec3(localToWorld * Vec4(center, 1.0f));
    const Vec3 half = size * 0.5f;
    Vec3 extent(0.0f);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(localToWorld[axis])) * std::abs(half[axis]);
    return {c - extent, c + extent};
}

}  // namespace ys
