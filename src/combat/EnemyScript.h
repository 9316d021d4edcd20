#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/sequence/Sequence.h"
#include "platform/world/Behaviour.h"

namespace ys {

class GunParentScript;
class SpringBone;

/// An enemy on the track: a random skin for all its renderers, limbs held still until it dies,
/// and the two ways it ends, cut in two or thrown as a ragdoll. Deaths feed the rig's kill
/// counter and bonus multiplier.
class EnemyScript : public Behaviour {
  public:
    /// Has the pre-split halves and can be cut in two; such enemies stand on layer 10.
    bool canCut = false;
    /// The upper half of the split body; hidden until a cut.
    SceneObject* top = nullptr;
    /// The lower half; hidden until a cut.
    SceneObject* bottom = nullptr;
    /// The whole body; hidden by a cut.
    SceneObject* mainEnemy = nullptr;
    /// Carries the upper half; hidden until a cut, then thrown.
    SceneObject* dummyArmature = nullptr;
    /// The skins to choose from.
    std::vector<MaterialRef> dummyMaterials;

    static void describe(Fields<EnemyScript>& f) {
        f.field("canCut", &EnemyScript::canCut,
                "Has the split halves and can be cut in two; such enemies stand on layer 10")
            .field("top", &EnemyScript::top, "The upper half of the split body; hidden until a cut")
            .field("bottom", &EnemyScript::bottom, "The lower half of the split body; hidden until a cut")
            .field("mainEnemy", &EnemyScript::mainEnemy, "The whole body; hidden by a cut")
            .field("dummyArmature", &EnemyScript::dummyArmature,
                   "Carries the upper half; hidden until a cut, then thrown")
            .field("dummyMaterials", &EnemyScript::dummyMaterials,
                   "The skins, one picked at random for all its renderers; must not be empty");
    }

    void created() override;
    void checkScene(const SceneCheck& check) const override;

    /// Swaps the body for its two halves and sends them flying apart.
    void CutEnemy(float force);
    /// Lets the body collapse as a ragdoll and throws the limbs along `direction` (its height
    /// is not used: the upward part is always the level's throw force).
    void Die(const Vec3& direction);

  private:
    /// Limbs free (falling, thrown) or held still.
    void Ragdoll(bool open);
    Sequence switchSpringBoneOffLater();
    /// The rig, or null with one log line.
    GunParentScript* rigOrLog();

    /// The halves' swing, switched off a while after a cut; found when the cut happens.
    SpringBone* springBone_ = nullptr;
    /// Which missing pieces have been reported, so each is said once.
    struct {
        bool skins = false;
        bool armature = false;
        bool bottom = false;
        bool bottomRenderer = false;
        bool renderer = false;
        bool box = false;
        bool notice = false;
        bool label = false;
        bool level = false;
        bool rig = false;
        bool springBone = false;
    } missingLogged_;
};

}  // namespace ys
