#pragma once

#include "platform/core/Math.h"

namespace ys {

/// An axis-aligned box in world space, as a collider's or a renderer's extent.
struct WorldBounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 size() const { return max - min; }
    /// The smallest box holding both.
    [[nodiscard]] WorldBounds merged(const WorldBounds& other) const {
        return {glm::min(min, other.min), glm::max(max, other.max)};
    }
    /// The box around the corners of a local box (center, size) placed by `localToWorld`.
    static WorldBounds ofBox(const Mat4& localToWorld, const Vec3& center, const Vec3& size);
};

}  // namespace ys
