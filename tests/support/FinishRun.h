#pragma once

#include <string>
#include <string_view>

#include "combat/ObjectPooler.h"
#include "platform/data/EventOutbox.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "support/GameWorld.h"
#include "track/FinalScript.h"

namespace ys::test {

/// A started run on one of the finish fixtures. "FinishZone": the finish line at z 20
/// (FinishLine, a FinalScript) with final enemies Front, Middle and Back at z 100, 104 and 110
/// (and Asleep, inactive, at 106), a cuttable enemy at (3, 0, 10) before it, the end of the
/// bonus track at z 130, a world bend of 0.01 and a drain interval of 1 s. "BareFinish": the
/// same line without final enemies and one enemy, Straggler, at (3, 0, 40) behind it.
struct FinishRun {
    GameWorld g;
    explicit FinishRun(std::string_view scene = "FinishZone", std::string_view remote = "{}") : g(remote) {
        g.load(scene);
        g.world.runFor(0.7);
        g.start();
    }
    GunParentScript& rig() { return g.rig(); }
    Transform& at(std::string_view path) { return g.object(path).transform(); }
    float z() { return rig().transform().position().z; }

    /// One frame with the rig at `p` (the trigger volumes meet at the frame's physics step).
    void put(const Vec3& p) {
        rig().transform().setPosition(p);
        g.world.runFrame();
    }
    /// Over the finish line, where the rig stands across the track.
    void crossLine(float x = 0.0f) {
        put(Vec3(x, 0.0f, 19.0f));
        put(Vec3(x, 0.0f, 20.1f));
    }
    /// Into the enemy at `path` from just in front of it, by way of the side of the track.
    void touch(std::string_view path) {
        const Vec3 e = at(path).position();
        put(Vec3(8.0f, 0.0f, e.z - 2.0f));
        put(Vec3(e.x, 0.0f, e.z - 2.0f));
        put(Vec3(e.x, 0.0f, e.z - 0.4f));
    }

    [[nodiscard]] std::size_t events(std::string_view name) const {
        std::size_t n = 0;
        for (const auto& e : g.world.outbox().byService("analytics"))
            if (e.name == name) ++n;
        return n;
    }
    [[nodiscard]] std::size_t wins() const { return events("levelCompleted"); }
    [[nodiscard]] std::size_t fails() const { return events("levelFailed"); }
    [[nodiscard]] std::size_t taps() const { return g.world.outbox().byService("haptics").size(); }
    /// The coin burst the pool lends next.
    [[nodiscard]] SceneObject* nextCoins() const {
        return ObjectPooler::instance->queue("CoinEffect").front();
    }
    [[nodiscard]] float fieldOfView() { return Camera::main(g.world)->fieldOfView; }
};

}  // namespace ys::test
