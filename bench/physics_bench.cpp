// One physics step of a busy level: 60 enemies with held (kinematic) limbs, 40 live bullets
// and the rig, with trigger enters delivered; and the heap allocations such a step makes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/physics/Body.h"
#include "platform/physics/BulletHeap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/world/World.h"

#include "support/CountingNew.h"

namespace ys {
namespace {

/// Counts the trigger enters its object hears.
struct Hits : Component {
    long count = 0;
    void triggerEnter(Collider&) override { ++count; }
};

struct Level {
    World world;
    PhysicsSystem& physics = PhysicsSystem::of(world);
    SceneObject* rig = nullptr;
    std::vector<Body*> bullets;
    Hits* bulletHits = nullptr;
    int shot = 0;

    Level() {
        LayerTable table;
        table.setMeets(8, 8, false);
        table.setMeets(8, 9, false);
        table.setMeets(8, 11, false);
        table.setMeets(9, 9, false);
        physics.setLayerTable(table);

        SceneObject& floor = world.createObject("Floor");
        floor.setLayer(11);
        floor.transform().setPosition(Vec3(0, -0.5f, 40));
        floor.addComponent<BoxCollider>().setSize(Vec3(12, 1, 120));

        for (int e = 0; e < 60; ++e)
            addEnemy(Vec3(static_cast<float>(e % 5) * 2.0f - 4.0f, 0, 10.0f + static_cast<float>(e)));

        rig = &world.createObject("Rig");
        rig->addComponent<BoxCollider>().setTrigger(true);
        rig->addComponent<Body>().setKinematic(true);
        rig->addComponent<Hits>();
        SceneObject& reach = world.createObject("AnimationCheck", rig);
        reach.transform().setLocalPosition(Vec3(0, 0, 2));
        auto& reachBox = reach.addComponent<BoxCollider>();
        reachBox.setTrigger(true);
        reachBox.setSize(Vec3(3, 2, 2));

        for (int b = 0; b < 40; ++b) {
            SceneObject& bullet = world.createObject("Bullet" + std::to_string(b));
            bullet.setLayer(8);
            bullet.addComponent<SphereCollider>().setRadius(0.05f);
            bullet.getComponent<SphereCollider>()->setTrigger(true);
            Body& body = bullet.addComponent<Body>();
            body.setUseGravity(false);
            body.setMass(0.1f);
            bulletHits = &bullet.addComponent<Hits>();
            bullets.push_back(&body);
        }
        // Spread the bullets along their flight so every step has some in the enemies, and let
        // the resting enemies settle (Bullet lets still kinematic bodies sleep after 2 s).
        for (int i = 0; i < 200; ++i) frame();
    }

    void addEnemy(const Vec3& at) {
        SceneObject& root = world.createObject("Enemy");
        root.setLayer(10);
        root.setTag("Enemy");
        root.transform().setPosition(at);
        root.addComponent<Body>().setKinematic(true);
        auto& box = root.addComponent<BoxCollider>();
        box.setTrigger(true);
        box.setSize(Vec3(1, 2, 0.4f));
        box.setCenter(Vec3(0, 1, 0));
        root.addComponent<Hits>();
        // Hips, spine, head, two arms of two parts, two legs of two parts: 11 limbs.
        SceneObject& hips = limb(root, nullptr, "Hips", Vec3(0, 1, 0), 0.2f);
        SceneObject& spine = limb(hips, &hips, "Spine", Vec3(0, 0.4f, 0), 0.18f);
        limb(spine, &spine, "Head", Vec3(0, 0.45f, 0), 0.15f);
        for (float side : {-1.0f, 1.0f}) {
            SceneObject& upperArm = limb(spine, &spine, "UpperArm", Vec3(0.3f * side, 0.3f, 0), 0.08f);
            limb(upperArm, &upperArm, "LowerArm", Vec3(0.3f * side, 0, 0), 0.07f);
            SceneObject& upperLeg = limb(hips, &hips, "UpperLeg", Vec3(0.12f * side, -0.4f, 0), 0.1f);
            limb(upperLeg, &upperLeg, "LowerLeg", Vec3(0, -0.4f, 0), 0.08f);
        }
    }

    SceneObject& limb(SceneObject& parent, SceneObject* jointTo, const char* name, const Vec3& local,
                      float radius) {
        SceneObject& o = world.createObject(name, &parent);
        o.setLayer(9);
        o.transform().setLocalPosition(local);
        o.addComponent<SphereCollider>().setRadius(radius);
        o.addComponent<Body>().setKinematic(true);
        if (jointTo != nullptr) {
            auto& joint = o.addComponent<ConeTwistJoint>();
            joint.connectedBody = jointTo->getComponent<Body>();
            joint.axis = Vec3(0, 1, 0);
        }
        return o;
    }

    /// What the game does around a step: the rig runs on, and every few steps a bullet is taken
    /// back from its flight and fired again, as the pool lends it out.
    void frame() {
        Transform& t = rig->transform();
        t.setPosition(t.position().z > 70.0f ? Vec3(0) : t.position() + Vec3(0, 0, 8.0f / 60.0f));
        if (++shot % 2 == 0) {
            Body& bullet = *bullets[static_cast<std::size_t>(shot / 2) % bullets.size()];
            bullet.transform().setPosition(Vec3(static_cast<float>(shot % 9) - 4.0f, 1.2f, 5.0f));
            bullet.setVelocity(Vec3(0));
            bullet.setKinematic(true);
            bullet.setKinematic(false);
            bullet.addForce(Vec3(0, 0, 6.0f), ForceMode::Impulse);
        }
        physics.stepOnce();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    const std::int64_t entersBefore = level.physics.entersDelivered();
    for (auto _ : state) level.frame();
    state.counters["enters/step"] =
        benchmark::Counter(static_cast<double>(level.physics.entersDelivered() - entersBefore) /
                           static_cast<double>(state.iterations()));
    state.counters["objects"] = level.physics.objectsInWorld();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

/// Heap allocations of one step in steady state: our own (operator new) and Bullet's (its aligned
/// allocator, which bypasses operator new and draws on BulletHeap); goal: zero of both. Bullet's
/// requests are the blocks it asks BulletHeap for, served from blocks it gave back earlier.
void BM_PhysicsStepAllocations(benchmark::State& state) {
    Level level;
    const long ours = test::heapAllocations();
    const std::int64_t bullets = BulletHeap::systemAllocations();
    const std::int64_t requests = BulletHeap::requests();
    for (auto _ : state) level.frame();
    const auto steps = static_cast<double>(state.iterations());
    state.counters["ours/step"] = static_cast<double>(test::heapAllocations() - ours) / steps;
    state.counters["bullet/step"] = static_cast<double>(BulletHeap::systemAllocations() - bullets) / steps;
    state.counters["bullet_requests/step"] = static_cast<double>(BulletHeap::requests() - requests) / steps;
}
BENCHMARK(BM_PhysicsStepAllocations)->Unit(benchmark::kMicrosecond);

/// Trigger dispatch alone: 200 spheres hop into and out of a trigger on alternate steps, so
/// every other step delivers 200 enters (400 callbacks).
void BM_TriggerDispatch(benchmark::State& state) {
    World world;
    PhysicsSystem& physics = PhysicsSystem::of(world);
    SceneObject& zone = world.createObject("Zone");
    auto& box = zone.addComponent<BoxCollider>();
    box.setTrigger(true);
    box.setSize(Vec3(40, 1, 40));
    zone.addComponent<Hits>();
    std::vector<SceneObject*> hoppers;
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = world.createObject("Hopper");
        o.transform().setPosition(
            Vec3(static_cast<float>(i % 20) * 2.0f - 19.0f, 0, static_cast<float>(i / 20) * 2.0f));
        o.addComponent<SphereCollider>().setRadius(0.3f);
        o.addComponent<Body>().setKinematic(true);
        o.addComponent<Hits>();
        hoppers.push_back(&o);
    }
    physics.stepOnce();
    bool up = false;
    const std::int64_t before = physics.entersDelivered();
    for (auto _ : state) {
        up = !up;
        for (SceneObject* o : hoppers) {
            Vec3 p = o->transform().position();
            p.y = up ? 3.0f : 0.0f;
            o->transform().setPosition(p);
        }
        physics.stepOnce();
    }
    state.counters["enters/step"] = benchmark::Counter(
        static_cast<double>(physics.entersDelivered() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TriggerDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
