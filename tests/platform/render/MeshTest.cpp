/*
 * Checks the meshes built for the basic shapes: their size, their winding, the sharing of equal
 * ones and the box around a transformed one. The second half checks scaledShapeOf, which splits a
 * shape into a base shape and a scale. Building the base and scaling it must give the same
 * vertices as building the shape directly, so that shapes differing only in size can use one mesh.
 * Where a stretch cannot give the same result, the bases must differ.
 */
#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

namespace ys {
namespace {

// The extent is stated apart from the size because a capsule may come out taller than asked.
struct ShapeCase {
    MeshKind kind;
    Vec3 size;
    Vec3 expectedExtent;
};

// The second capsule asks for a height of 1 with a width of 2; its two half balls alone are 2
// high, so 2 is expected.
const ShapeCase kShapes[] = {
    {MeshKind::Box, {1, 2, 3}, {1, 2, 3}},      {MeshKind::Sphere, {2, 2, 2}, {2, 2, 2}},
    {MeshKind::Cylinder, {1, 3, 1}, {1, 3, 1}}, {MeshKind::Capsule, {1, 3, 1}, {1, 3, 1}},
    {MeshKind::Capsule, {2, 1, 2}, {2, 2, 2}},  // never shorter than its ball
    {MeshKind::Cone, {2, 1, 2}, {2, 1, 2}},     {MeshKind::Plane, {4, 0, 6}, {4, 0, 6}},
};

TEST(Mesh, EveryShapeHasItsSizeAndFacesOutward) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Mesh mesh = Mesh::build({c.kind, c.size});
        ASSERT_FALSE(mesh.indices().empty());
        // Whole triangles only; the loop below reads three indices at a time and relies on it.
        ASSERT_EQ(mesh.indices().size() % 3, 0u);
        ASSERT_EQ(mesh.normals().size(), mesh.positions().size());
        const Vec3 extent = mesh.bounds().size();
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(extent[axis], c.expectedExtent[axis], 1e-4f) << axis;
        EXPECT_LT(glm::length(mesh.bounds().center()), 1e-4f) << "centred on the origin";

        // Convex shapes: every triangle winds counter-clockwise seen from outside, i.e. its
        // right-hand normal points away from the centre.
        const auto& p = mesh.positions();
        const auto& idx = mesh.indices();
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            const Vec3 a = p[idx[i]], b = p[idx[i + 1]], d = p[idx[i + 2]];
            // Its length is twice the triangle's area, so a triangle collapsed to a line or a
            // point gives zero and fails the check below as well.
            const Vec3 face = glm::cross(b - a, d - a);
            const Vec3 centroid = (a + b + d) / 3.0f;
            // The centroid serves as the outward direction because the shapes are convex and
            // centred on the origin. A plane's centroids lie in the plane itself, at right angles
            // to its normal, so up is used instead.
            const Vec3 out = c.kind == MeshKind::Plane ? Vec3(0, 1, 0) : centroid;
            ASSERT_GT(glm::dot(face, out), 0.0f) << "triangle " << i / 3;
        }
    }
}

// Equal kind and size are enough to share, though each request passes a shape of its own; another
// size gets another mesh.
TEST(Mesh, IdenticalShapesShareOneMesh) {
    const auto a = Mesh::shared({MeshKind::Sphere, Vec3(1.0f)});
    const auto b = Mesh::shared({MeshKind::Sphere, Vec3(1.0f)});
    const auto c = Mesh::shared({MeshKind::Sphere, Vec3(2.0f)});
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
}

TEST(Mesh, TransformedBoundsHoldEveryMovedCorner) {
    const Aabb box{{-1, -2, -3}, {1, 2, 3}};
    // The turn is applied first and the move after it. The quarter turn swaps the half sides 1 and
    // 3, so x runs from 10 - 3 = 7 to 10 + 3 = 13, and z from -1 to 1.
    const Mat4 turn = glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 1, 0));
    const Aabb turned = box.transformed(glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * turn);
    EXPECT_NEAR(turned.min.x, 7.0f, 1e-4f);
    EXPECT_NEAR(turned.max.x, 13.0f, 1e-4f);
    EXPECT_NEAR(turned.min.z, -1.0f, 1e-4f);
    EXPECT_NEAR(turned.max.z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace ys

namespace ys {
namespace {

// Covers stretched, flat and coarser shapes; the third value, where given, is the detail, which
// the base must keep or its vertex count would differ.
TEST(ScaledShape, TheScaledBaseIsTheShapeVertexForVertex) {
    const MeshShape shapes[] = {
        {MeshKind::Box, {1, 1, 1}},
        {MeshKind::Box, {0.4f, 3.0f, 12.0f}},
        {MeshKind::Sphere, {0.7f, 0.7f, 0.7f}},
        {MeshKind::Cylinder, {0.3f, 6.0f, 0.3f}},
        {MeshKind::Cone, {2.0f, 1.5f, 2.0f}},
        {MeshKind::Capsule, {0.22f, 0.75f, 0.22f}},
        {MeshKind::Plane, {9.0f, 0.0f, 300.0f}},
        {MeshKind::Plane, {9.0f, 0.0f, 300.0f}, 1},
        {MeshKind::Box, {0.4f, 3.0f, 12.0f}, 1},
        {MeshKind::Capsule, {0.22f, 0.75f, 0.22f}, kCoarsest},
    };
    for (const MeshShape& shape : shapes) {
        const ScaledShape scaled = scaledShapeOf(shape);
        EXPECT_EQ(scaled.base.detail, shape.detail);
        const Mesh mesh = Mesh::build(shape);
        const Mesh base = Mesh::build(scaled.base);
        // Stops the test on a mismatch, since the loop below uses one index for both meshes.
        ASSERT_EQ(base.positions().size(), mesh.positions().size())
            << "the same cells, kind " << int(shape.kind);
        ASSERT_EQ(base.indices(), mesh.indices());
        for (std::size_t i = 0; i < mesh.positions().size(); ++i) {
            EXPECT_LT(glm::length(base.positions()[i] * scaled.scale - mesh.positions()[i]), 1e-4f)
                << "kind " << int(shape.kind) << ", vertex " << i;
            // Normals scale inversely, as the mesh shader takes them.
            const Vec3 n = glm::normalize(base.normals()[i] / scaled.scale);
            EXPECT_LT(glm::length(n - mesh.normals()[i]), 1e-3f)
                << "kind " << int(shape.kind) << ", normal " << i;
            // Texture coordinates take no scale, so the base's must already be the shape's own,
            // exactly.
            EXPECT_EQ(base.uvs()[i], mesh.uvs()[i]);
        }
    }
}

// A base can be shared only if a stretch leaves the cells and the round parts right. The capsules
// 1 x 2 and 0.5 x 1 have the same proportions, so one even scale joins them; making 1 x 3 out of 1
// x 2 would stretch the round ends.
TEST(ScaledShape, ShapesOfOneKindAndCutShareTheirBase) {
    struct Case {
        MeshShape a;
        MeshShape b;
        bool shared;
    };
    const Case cases[] = {
        {{MeshKind::Box, {1, 1, 1}}, {MeshKind::Box, {0.2f, 2.0f, 0.5f}}, true},
        {{MeshKind::Box, {1, 1, 1}}, {MeshKind::Box, {1, 1, 7}}, false},  // cut in three along z
        {{MeshKind::Sphere, Vec3(0.3f)}, {MeshKind::Sphere, Vec3(4.0f)}, true},
        {{MeshKind::Capsule, {1, 2, 1}}, {MeshKind::Capsule, {0.5f, 1, 0.5f}}, true},
        {{MeshKind::Capsule, {1, 2, 1}}, {MeshKind::Capsule, {1, 3, 1}}, false},
        {{MeshKind::Cylinder, {1, 2, 1}}, {MeshKind::Cone, {1, 2, 1}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledShapeOf(c.a).base == scaledShapeOf(c.b).base, c.shared)
            << int(c.a.kind) << " " << c.a.size.x << "," << c.a.size.y << "," << c.a.size.z << " and "
            << c.b.size.x << "," << c.b.size.y << "," << c.b.size.z;
}

// Normals are divided by the scale, so a zero side cannot go into it. Such a shape stays its own
// base, with a scale of one.
TEST(ScaledShape, AFlatOrEmptyShapeIsDrawnAsItIs) {
    for (const MeshShape& shape :
         {MeshShape{MeshKind::Box, {1, 0, 1}}, MeshShape{MeshKind::Sphere, Vec3(0.0f)}}) {
        const ScaledShape scaled = scaledShapeOf(shape);
        EXPECT_EQ(scaled.base, shape);
        EXPECT_EQ(scaled.scale, Vec3(1.0f));
    }
}

}  // namespace
}  // namespace ys
