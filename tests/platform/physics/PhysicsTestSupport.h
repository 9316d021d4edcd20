/*
 * Builds small worlds in code and records the trigger enters their objects hear, so a test can
 * compare deliveries with plain strings. Objects made through TestWorld carry an EnterLog that
 * appends to one shared list, whose order is therefore the order of delivery across them. Enters
 * arrive while frames() runs the world.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/world/World.h"

namespace ys::test {

/// Notes every trigger enter its object hears as "<own name><<other name>", and may react.
class EnterLog : public Component {
  public:
    std::vector<std::string>* lines = nullptr;
    std::function<void(EnterLog& self, Collider& other)> react;

    void triggerEnter(Collider& other) override {
        // Written before the reaction runs, so the enter is on record even if the reaction
        // switches off or destroys one of the two sides.
        if (lines != nullptr) lines->push_back(object().name() + "<" + other.object().name());
        if (react) react(*this, other);
    }
};

/// A World with its physics system and helpers that build objects in code.
struct TestWorld {
    World world;
    // The logs hold the address of this vector, so a TestWorld with objects in it must not be
    // copied or moved.
    std::vector<std::string> enters;

    PhysicsSystem& physics() { return PhysicsSystem::of(world); }

    SceneObject& object(const std::string& name, const Vec3& position, SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject(name, parent);
        o.transform().setPosition(position);
        o.addComponent<EnterLog>().lines = &enters;
        return o;
    }
    BoxCollider& box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false) {
        auto& c = object(name, position).addComponent<BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        return c;
    }
    SphereCollider& sphere(const std::string& name, const Vec3& position, float radius,
                           bool trigger = false) {
        auto& c = object(name, position).addComponent<SphereCollider>();
        c.setRadius(radius);
        c.setTrigger(trigger);
        return c;
    }
    /// Runs fixed frames, each one physics step.
    void frames(int count) { world.runFrames(count); }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(enters.begin(), enters.end(), line));
    }
};

}  // namespace ys::test
