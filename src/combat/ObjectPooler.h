#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// One pool of the scene: `startSpawnAmount` copies of `prefab`, handed out under `objectName`.
struct Pool {
    std::string objectName;
    TemplateRef prefab;
    int startSpawnAmount = 0;

    static void describe(Fields<Pool>& f) {
        f.field("objectName", &Pool::objectName, "The name spawn requests use")
            .field("prefab", &Pool::prefab, "The template the pool holds copies of")
            .field("startSpawnAmount", &Pool::startSpawnAmount,
                   "Copies made before the first frame: the pool's fixed size");
    }
};

/// Everything fired or flashed during a run (bullets, sparks, hit and coin effects) is made
/// before the first frame and lent out by name, in strict rotation: a request takes the pool's
/// next object wherever it is and whatever it is doing, so nothing is created or destroyed
/// during play.
class ObjectPooler : public Behaviour {
  public:
    /// The pooler of the loaded scene.
    static ObjectPooler* instance;

    /// Names the game asks for besides each gun model's bullet and spark.
    static constexpr std::string_view kEffectNames[] = {"CoinEffect", "LaserHitBlue", "LaserHitPink",
                                                        "UpgradeEffect"};

    std::vector<Pool> pools;

    static void describe(Fields<ObjectPooler>& f) {
        f.field("pools", &ObjectPooler::pools, "The pools, filled before the first frame in list order");
    }

    void created() override;
    void beforeFirstFrame() override;
    void destroyed() override;
    void checkScene(const SceneCheck& check) const override;

    /// The next object of the named pool, moved to the scene root, active and placed. A name
    /// with no pool (or a pool with no objects) is a scene error: it is logged once and gives null.
    SceneObject* SpawnFromPool(std::string_view name, const Vec3& position, const Quat& rotation);

    /// Whether the pools are built and hold `name`.
    [[nodiscard]] bool hasPool(std::string_view name) const;
    /// The objects of a pool in lending order (the next one first); empty for an unknown name.
    [[nodiscard]] std::vector<SceneObject*> queue(std::string_view name) const;

  private:
    /// A pool's objects in a ring: lending takes the front and puts it at the back, which in a
    /// ring is just moving the front index, so a request never allocates.
    struct Ring {
        std::vector<SceneObject*> objects;
        std::size_t front = 0;
    };

    std::map<std::string, Ring, std::less<>> poolDictionary_;
    std::vector<std::string> reportedNames_;
};

}  // namespace ys
