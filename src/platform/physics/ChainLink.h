#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ys {

class SceneObject;

/// One object's local transform as last seen, to notice cheaply that code moved something.
struct ChainLink {
    const SceneObject* object = nullptr;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    /// Its object's Transform::worldRevision when noted. While that stands, nothing from this
    /// link up moved and the values need no comparing.
    std::uint64_t revision = 0;
};

/// Notes the local transforms from `from` up to (not including) `stop`.
void recordChain(std::vector<ChainLink>& links, const SceneObject* from, const SceneObject* stop);

/// Nothing between `from` and `stop` was moved or re-parented since `recordChain`.
[[nodiscard]] bool chainUnchanged(const std::vector<ChainLink>& links, const SceneObject* from,
                                  const SceneObject* stop);

}  // namespace ys
