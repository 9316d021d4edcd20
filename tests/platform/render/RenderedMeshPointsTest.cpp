#include <gtest/gtest.h>

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderedMeshPoints.h"
#include "platform/world/World.h"

namespace ys {
namespace {

// A cut-off half gets its collider at run time, shaped like the mesh the player sees, and falls
// onto the track with that shape.
TEST(RenderedMeshPoints, AMeshColliderAddedAtRunTimeTakesTheDrawnShape) {
    World world;
    RenderedMeshPoints points;
    world.provide<MeshPointSource>(&points);
    PhysicsSystem::of(world);

    SceneObject& floor = world.createObject("Floor");
    floor.addComponent<BoxCollider>().setSize({20.0f, 1.0f, 20.0f});
    floor.transform().setPosition({0.0f, -0.5f, 0.0f});

    SceneObject& half = world.createObject("Half");
    half.transform().setPosition({0.0f, 3.0f, 0.0f});
    auto& filter = half.addComponent<MeshFilter>();
    filter.kind = MeshKind::Box;
    filter.size = {2.0f, 0.5f, 1.0f};
    world.runFrame();
    half.addComponent<Body>();
    auto& hull = half.addComponent<MeshCollider>();

    const Vec3 size = hull.bounds().size();
    EXPECT_NEAR(size.x, 2.0f, 0.05f);
    EXPECT_NEAR(size.y, 0.5f, 0.05f);
    EXPECT_NEAR(size.z, 1.0f, 0.05f);
    world.runFor(3.0);
    EXPECT_NEAR(half.transform().position().y, 0.25f, 0.06f) << "rests on its flat side on the floor";
}

}  // namespace
}  // namespace ys
