/*
 * Plays a range of levels through the game's own screens, as a state machine advanced by
 * afterFrame. begin loads the first scene; each later call observes the world and lets the hand do
 * at most one thing for the next frame. A level goes from Loading through StartScreen, Running and
 * Ending, then for a win through WinScreen and Claimed, before nextLevel starts the next one or
 * ends in Done. The result is built up in current_ and stored by endLevel, also when a level times
 * out.
 */
#include "bot/BotSession.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "level/GameManager.h"
#include "platform/assets/Assets.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys {
namespace {

/// A screen that pops in is tapped once it has grown to full size.
bool fullyShown(const SceneObject* object) {
    // A missing or inactive object counts as not shown. The limit just below 1 accepts a scale
    // that has not quite reached full size.
    return object != nullptr && object->activeInHierarchy() && object->transform().localScale().x > 0.99f;
}

Vec2 screenOf(World& world) {
    const Device& device = Device::of(world);
    return {static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight())};
}

/// Seconds before the bot taps a button again that did not take.
constexpr double kRetap = 1.5;

}  // namespace

// The one place that forms scene names; loading, the file check and the comparison with the active
// scene all depend on it.
std::string levelSceneName(int n) {
    return "Level" + std::to_string(n);
}

// A file whose existence cannot be determined counts as missing. An empty range gives nothing.
std::optional<int> firstMissingLevel(const Assets& assets, int first, int last) {
    for (int n = first; n <= last; ++n) {
        std::error_code ec;
        if (!std::filesystem::exists(assets.path("scenes/" + levelSceneName(n) + ".json"), ec)) return n;
    }
    return std::nullopt;
}

// The world has to outlive the session, which keeps a pointer to it. The hand works through a
// scripted source added to that world's input system.
BotSession::BotSession(World& world, const BotSessionOptions& options)
    : world_(&world),
      options_(options),
      policy_(makeBotPolicy(options.policy, options.seed)),
      hand_(InputSystem::of(world).addSource<ScriptedInput>(), screenOf(world)),
      level_(options.firstLevel) {}

BotSession::~BotSession() = default;

bool BotSession::begin(std::string& error) {
    Store& store = world_->store();
    // Progress is only ever raised: a store that is already at this level or beyond is left alone,
    // and a range starting at level 1 needs no preparation.
    if (options_.firstLevel > 1 && store.getInt("Level") < options_.firstLevel) {
        // As the store of a player who has come this far: the catalogue goes on from here.
        store.setInt("Level", options_.firstLevel);
        store.setInt("LevelPref", options_.firstLevel);
        store.setInt("LevelNames", options_.firstLevel);
        store.setString("yuklenenLevel", levelSceneName(options_.firstLevel));
    }
    if (!world_->scenes().loadScene(levelSceneName(level_))) {
        error = "cannot open scene \"" + levelSceneName(level_) + "\"";
        return false;
    }
    enter(Phase::Loading);
    return true;
}

// Restarts the clock that secondsIn reads, so a phase set without this method keeps the earlier
// start time.
void BotSession::enter(Phase phase) {
    phase_ = phase;
    phaseStart_ = world_->now();
}

// Negative while phaseStart_ lies in the future, which the start screen uses to delay a second
// tap.
double BotSession::secondsIn() const {
    return secondsFromTicks(world_->now() - phaseStart_);
}

// The mean of the four screen corners, or nothing when the UI gives no corners for the object.
std::optional<Vec2> BotSession::centreOf(const SceneObject& object) {
    const auto corners = UiSystem::of(*world_).screenCorners(*world_, object, hand_.screen());
    if (!corners) return std::nullopt;
    Vec2 sum(0.0f);
    for (const Vec2& c : *corners) sum += c;
    return sum * 0.25f;
}

// Looks for a button by the method its click calls. The root's own button comes first and is taken
// even when not interactable; buttons found by the child search have to be interactable. Null when
// none matches.
const SceneObject* BotSession::buttonCalling(const SceneObject& root, std::string_view method) {
    if (const Button* own = root.getComponent<Button>(); own != nullptr && own->onClick.method() == method)
        return &root;
    for (const Button* button : root.getComponentsInChildren<Button>())
        if (button->interactable && button->onClick.method() == method) return &button->object();
    return nullptr;
}

// Clears everything left from the previous level, and starts the clock for runSeconds.
void BotSession::startLevel() {
    current_ = BotLevelResult{};
    current_.level = level_;
    current_.policy = options_.policy;
    current_.seed = options_.seed;
    runStart_ = world_->now();
}

void BotSession::endLevel(bool won, const std::string& note) {
    current_.won = won;
    current_.note = note;
    // Stored before the callback runs, so the callback is given the entry kept in the results.
    results_.push_back(current_);
    if (onLevel) onLevel(results_.back());
}

void BotSession::nextLevel() {
    if (level_ >= options_.lastLevel) {
        enter(Phase::Done);
        return;
    }
    ++level_;
    // After a claim the game has loaded the catalogue's choice; another scene than the next
    // level of the range (a catalogue that starts over, a level lost) is left for the next one.
    if (world_->scenes().activeSceneName() != levelSceneName(level_) ||
        world_->scenes().scenesLoaded() == scenesLoaded_) {
        // After a failure or timeout the count was noted just before, so it is unchanged and the
        // level is always loaded here, even if the active scene has the right name. After a claim
        // the count has moved on, and only a wrong name leads here.
        if (!world_->scenes().loadScene(levelSceneName(level_))) {
            // A scene that will not load ends the whole session, without a result for that level.
            enter(Phase::Done);
            return;
        }
    }
    enter(Phase::Loading);
}

// Meant to be called once after each frame; the touches it makes take effect in the next one.
void BotSession::afterFrame() {
    if (phase_ == Phase::Done) return;
    hand_.setScreen(screenOf(*world_));
    const Observation seen = observe(std::as_const(*world_));
    // The release of a tap goes before everything else, the timeout included, and uses up the
    // frame, as the finger does one thing at a time.
    if (hand_.finishTap(seen)) return;
    // Loading is exempt because levelLoaded_ still holds the previous level's time until that
    // phase ends.
    if (phase_ != Phase::Loading && secondsFromTicks(world_->now() - levelLoaded_) > options_.levelTimeout) {
        hand_.lift(seen);
        // Before the run starts, current_ still describes the previous level, so it is reset
        // before the failure is recorded.
        if (phase_ == Phase::StartScreen) startLevel();
        endLevel(false, "timed out");
        scenesLoaded_ = world_->scenes().scenesLoaded();
        nextLevel();
        return;
    }
    switch (phase_) {
        case Phase::Loading:
            // Waits for the level and rig as well as the scene name, because the later phases use
            // both pointers without checking them.
            if (world_->scenes().activeSceneName() == levelSceneName(level_) && seen.level != nullptr &&
                seen.rig != nullptr) {
                levelLoaded_ = world_->now();
                tapDelay_ = policy_->tapDelay();
                enter(Phase::StartScreen);
            }
            break;
        case Phase::StartScreen: {
            // The run is timed from when the game reports it running, not from the tap.
            if (seen.running) {
                startLevel();
                enter(Phase::Running);
                break;
            }
            // After a tap, phaseStart_ moves ahead so that this wait ends kRetap seconds later:
            // with a delay of 0.5 it moves by 1.0, secondsIn falls to -1.0 and is back at 0.5
            // after 1.5 seconds.
            if (secondsIn() < tapDelay_ || seen.level->startCanvas == nullptr) break;
            const SceneObject* button = buttonCalling(*seen.level->startCanvas, "startGame");
            // Without a matching button the middle of the canvas is tapped instead.
            const std::optional<Vec2> at = centreOf(button != nullptr ? *button : *seen.level->startCanvas);
            if (!at) break;
            hand_.tap(seen, *at);
            // Tapped again after a while if the run has not started.
            phaseStart_ = world_->now() + ticksFromSeconds(kRetap - tapDelay_);
            break;
        }
        case Phase::Running: {
            // At least two, since the spacing below divides by points - 1.
            const int points = std::max(options_.curvePoints, 2);
            // A loop, because one frame can pass several sample points. With 5 points and the
            // finish at 100 they lie at 0, 25, 50, 75 and 100; a rig at 60 with two samples taken
            // adds the third and stops before 75.
            while (static_cast<int>(current_.powerCurve.size()) < points &&
                   seen.rigPosition.z >= seen.finishZ * static_cast<float>(current_.powerCurve.size()) /
                                             static_cast<float>(points - 1))
                current_.powerCurve.push_back(seen.power);
            if (seen.running) {
                if (seen.onFinish)
                    hand_.lift(seen);
                else
                    hand_.steer(seen, policy_->aim(seen), policy_->fingerSpeed());
                break;
            }
            hand_.lift(seen);
            current_.runSeconds = secondsFromTicks(world_->now() - runStart_);
            current_.kills = seen.rig->finalManKilled;
            current_.multiplier = seen.rig->xAmount;
            current_.finishPower = seen.rig->finalGunNumber;
            // A run that ended before the finish line has its last power repeated, so all curves
            // of completed runs have the same length.
            current_.powerCurve.resize(static_cast<std::size_t>(points),
                                       current_.powerCurve.empty() ? seen.power : current_.powerCurve.back());
            enter(Phase::Ending);
            break;
        }
        case Phase::Ending:
            // Failure needs the canvas at full size, while for a win it is enough that the canvas
            // is active: the claim waits for full size itself.
            if (fullyShown(seen.level->failCanvas)) {
                endLevel(false, "");
                scenesLoaded_ = world_->scenes().scenesLoaded();
                nextLevel();
            } else if (seen.level->winCanvas != nullptr && seen.level->winCanvas->activeInHierarchy()) {
                // Coins and scene count are noted before any claim, as the reward and the sign
                // that a claim worked are both differences from them.
                coinsBefore_ = world_->store().getInt("Coin");
                scenesLoaded_ = world_->scenes().scenesLoaded();
                fiveFoldTried_ = false;
                claimTapped_ = 0;
                tapDelay_ = policy_->tapDelay();
                enter(Phase::WinScreen);
            }
            break;
        case Phase::WinScreen:
        case Phase::Claimed: {
            // A newly loaded scene shows that a claim has gone through, whichever button caused
            // it.
            if (world_->scenes().scenesLoaded() != scenesLoaded_) {
                current_.reward = world_->store().getInt("Coin") - coinsBefore_;
                endLevel(true, "");
                nextLevel();
                break;
            }
            if (secondsIn() < tapDelay_) break;
            const SceneObject* win = seen.level->winCanvas;
            if (options_.fiveFold && !fiveFoldTried_ && fullyShown(win)) {
                if (const SceneObject* ad = buttonCalling(*win, "MultipleCoin")) {
                    if (const auto at = centreOf(*ad)) {
                        hand_.tap(seen, *at);
                        // One attempt per win screen. The time noted next also holds back the
                        // plain claim, giving this tap time to work.
                        fiveFoldTried_ = true;
                        claimTapped_ = world_->now();
                        break;
                    }
                }
                // With no such button, or no position for it, the attempt counts as made and the
                // plain claim takes over.
                fiveFoldTried_ = true;
            }
            // The plain claim, once it has popped in: also after a five-fold claim that found no
            // advert, and again if a tap did not take.
            const bool waited = claimTapped_ == 0 || secondsFromTicks(world_->now() - claimTapped_) > kRetap;
            // A claimTapped_ of 0 means nothing has been tapped on this screen yet, so there is
            // nothing to wait for.
            if (waited && fullyShown(seen.level->normalClaim)) {
                if (const auto at = centreOf(*seen.level->normalClaim)) {
                    hand_.tap(seen, *at);
                    claimTapped_ = world_->now();
                    // Set directly rather than through enter, so the phase clock keeps running and
                    // the tap delay is not waited for again.
                    phase_ = Phase::Claimed;
                }
            }
            break;
        }
        case Phase::Done:
            break;
    }
}

}  // namespace ys
