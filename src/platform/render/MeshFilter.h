#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// The shape of an object, built procedurally from its kind and size (see MeshShape):
///
///     { "type": "MeshFilter", "mesh": "Capsule", "size": [0.6, 1.8, 0.6] }
///
/// Same kind and size anywhere means the same mesh, so repeated shapes draw in one batch.
class MeshFilter : public Component {
  public:
    MeshKind kind = MeshKind::Box;
    Vec3 size{1.0f};

    static void describe(Fields<MeshFilter>& f) {
        f.field("mesh", &MeshFilter::kind, "The shape drawn")
            .field("size", &MeshFilter::size,
                   "Full extent on each axis: a sphere's diameter is x; cylinders, capsules and cones stand "
                   "on y, x wide and y high; a plane lies in x-z");
    }

    /// The mesh of the current kind and size (rebuilt on the next call after either changes).
    [[nodiscard]] const Mesh& mesh() const { return *sharedMesh(); }
    [[nodiscard]] const std::shared_ptr<const Mesh>& sharedMesh() const;

  private:
    mutable std::shared_ptr<const Mesh> mesh_;
    mutable MeshShape built_;
};

}  // namespace ys
