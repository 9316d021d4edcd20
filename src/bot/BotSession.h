#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/BotHand.h"
#include "bot/Policy.h"
#include "platform/core/Time.h"

namespace ys {

class Assets;
class SceneObject;
class World;

/// How one level went.
struct BotLevelResult {
    int level = 0;
    BotPolicyKind policy = BotPolicyKind::Greedy;
    std::uint64_t seed = 0;
    bool won = false;
    /// Coins the claim paid.
    int reward = 0;
    /// Kills when the rig crossed the finish line, the bonus multiplier at the end and the power
    /// at the finish line: the reward's inputs.
    int kills = 0;
    float multiplier = 1.0f;
    int finishPower = 0;
    /// Game seconds from the start tap to the end of the run.
    double runSeconds = 0.0;
    /// The power at evenly spaced points from the start (z 0) to the finish line.
    std::vector<int> powerCurve;
    /// Why a level counts as lost without a fail screen ("timed out").
    std::string note;
};

struct BotSessionOptions {
    BotPolicyKind policy = BotPolicyKind::Greedy;
    std::uint64_t seed = 1;
    int firstLevel = 1;
    int lastLevel = 1;
    /// Claim through the five-fold advert instead of the plain claim.
    bool fiveFold = false;
    /// Game seconds a level may take from its load before it counts as lost.
    double levelTimeout = 240.0;
    /// Points of the power curve, from the start to the finish line.
    int curvePoints = 21;
};

/// The scene name of level `n`: "Level3".
std::string levelSceneName(int n);
/// The first level of first..last that has no scene file yet, if any.
std::optional<int> firstMissingLevel(const Assets& assets, int first, int last);

/// A bot playing a session of levels as a player would: it waits for the start screen, taps to
/// start, steers by the policy's aim, claims the reward and lets the game load the next level.
/// It acts only through a scripted input source of the World's InputSystem; between frames it
/// looks at the scene through an Observation (read-only). The caller runs the frames (headless
/// or in a window) and calls afterFrame after each.
class BotSession {
  public:
    BotSession(World& world, const BotSessionOptions& options);
    ~BotSession();
    BotSession(const BotSession&) = delete;
    BotSession& operator=(const BotSession&) = delete;

    /// Opens the first level: a range that starts past level 1 starts from a store that has
    /// reached it. False, with the reason in `error`, when the scene cannot be opened.
    bool begin(std::string& error);
    /// Looks at the frame just run and queues the finger's next step.
    void afterFrame();
    [[nodiscard]] bool finished() const { return phase_ == Phase::Done; }

    /// Called with each level's result as it is known.
    std::function<void(const BotLevelResult&)> onLevel;
    [[nodiscard]] const std::vector<BotLevelResult>& results() const { return results_; }
    [[nodiscard]] const BotHand& hand() const { return hand_; }
    [[nodiscard]] const BotPolicy& policy() const { return *policy_; }

  private:
    enum class Phase { Loading, StartScreen, Running, Ending, WinScreen, Claimed, Done };

    void enter(Phase phase);
    void startLevel();
    void endLevel(bool won, const std::string& note);
    /// Goes on to the next level of the range once this one is over (the game's own load after
    /// a claim, or a direct one where the game chose another scene or the level was lost).
    void nextLevel();
    /// The centre of an object's rectangle on the screen, if it is shown.
    std::optional<Vec2> centreOf(const SceneObject& object);
    /// The first shown button at or under `root` whose tap calls `method`.
    const SceneObject* buttonCalling(const SceneObject& root, std::string_view method);
    [[nodiscard]] double secondsIn() const;

    World* world_;
    BotSessionOptions options_;
    std::unique_ptr<BotPolicy> policy_;
    BotHand hand_;
    Phase phase_ = Phase::Loading;
    Ticks phaseStart_ = 0;
    Ticks levelLoaded_ = 0;
    Ticks runStart_ = 0;
    int level_ = 0;
    int scenesLoaded_ = 0;
    int coinsBefore_ = 0;
    bool fiveFoldTried_ = false;
    Ticks claimTapped_ = 0;
    double tapDelay_ = 0.0;
    BotLevelResult current_;
    std::vector<BotLevelResult> results_;
};

}  // namespace ys
