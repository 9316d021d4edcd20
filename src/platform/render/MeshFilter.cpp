/*
 * Caches the shared mesh until kind or size changes.
 */
#include "platform/render/MeshFilter.h"

namespace ys {

const std::shared_ptr<const Mesh>& MeshFilter::sharedMesh() const {
    const MeshShape shape{kind, size};
    // A default built_ already equals a default shape, hence the null test.
    if (!mesh_ || !(built_ == shape)) {
        mesh_ = Mesh::shared(shape);
        built_ = shape;
    }
    return mesh_;
}

}  // namespace ys
