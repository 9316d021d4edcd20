#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/References.h"

namespace ys {

/// The procedural shapes scenes can name.
enum class MeshKind : std::uint8_t { Box, Sphere, Cylinder, Capsule, Cone, Plane };

/// Local-space axis-aligned box.
struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 size() const { return max - min; }
    /// The box around this one after `transform` (all eight corners moved).
    [[nodiscard]] Aabb transformed(const Mat4& transform) const;
};

/// Which shape and how large: the cache key of shared meshes. `size` is the full extent on each
/// axis: a box's size; a sphere's diameter is size.x; cylinders, capsules and cones stand on y
/// with diameter size.x and height size.y; a plane lies in x-z with size.x by size.z, facing +y.
struct MeshShape {
    MeshKind kind = MeshKind::Box;
    Vec3 size{1.0f};
    /// 0 is the full detail. For round shapes each step halves the segments and rings (for
    /// shapes a few pixels across); the coarsest has four segments, for a pixel or two. Flat
    /// faces (boxes, planes) have one coarser step, of cells twice as long.
    std::uint8_t detail = 0;
    friend bool operator==(const MeshShape&, const MeshShape&) = default;
};

/// The coarsest MeshShape::detail.
inline constexpr int kCoarsest = 3;

/// A shape drawn as a scaled copy of another: shapes that differ only in size share one mesh
/// (and so one instanced draw) as long as they are cut into the same cells, which keeps the
/// world bend's curve the same.
struct ScaledShape {
    MeshShape base;
    Vec3 scale{1.0f};
};
[[nodiscard]] ScaledShape scaledShapeOf(const MeshShape& shape);

/// Triangle mesh data on the CPU: positions, normals, texture coordinates and indices. Front
/// faces wind counter-clockwise about their outward normal (right-hand rule).
class Mesh {
  public:
    Mesh(std::vector<Vec3> positions, std::vector<Vec3> normals, std::vector<Vec2> uvs,
         std::vector<std::uint32_t> indices);

    /// The shared, immutable mesh of a shape; identical shapes get the same mesh, which is what
    /// lets the renderer draw them in one instanced call.
    static std::shared_ptr<const Mesh> shared(const MeshShape& shape);
    /// A new mesh of a shape.
    static Mesh build(const MeshShape& shape);

    /// Vertex positions in the mesh's local space (what a convex collider wraps).
    [[nodiscard]] const std::vector<Vec3>& positions() const { return positions_; }
    [[nodiscard]] const std::vector<Vec3>& normals() const { return normals_; }
    [[nodiscard]] const std::vector<Vec2>& uvs() const { return uvs_; }
    [[nodiscard]] const std::vector<std::uint32_t>& indices() const { return indices_; }
    [[nodiscard]] const Aabb& bounds() const { return bounds_; }

  private:
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<std::uint32_t> indices_;
    Aabb bounds_;
};

}  // namespace ys

template <>
struct ys::EnumNames<ys::MeshKind> {
    static constexpr std::pair<ys::MeshKind, std::string_view> names[] = {
        {ys::MeshKind::Box, "Box"},           {ys::MeshKind::Sphere, "Sphere"},
        {ys::MeshKind::Cylinder, "Cylinder"}, {ys::MeshKind::Capsule, "Capsule"},
        {ys::MeshKind::Cone, "Cone"},         {ys::MeshKind::Plane, "Plane"}};
};
