#pragma once

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFilter.h"

namespace ys {

/// Gives a mesh collider added at run time the vertices of the mesh drawn for its object, so a
/// cut-off half collides with the shape the player sees.
class RenderedMeshPoints final : public MeshPointSource {
  public:
    [[nodiscard]] std::vector<Vec3> meshPoints(const SceneObject& object) const override {
        const MeshFilter* filter = object.getComponent<MeshFilter>();
        return filter != nullptr ? filter->mesh().positions() : std::vector<Vec3>{};
    }
};

}  // namespace ys
