#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace ys {

class Animator;

/// An animator's states as scene files give them. It knows its animator, so that reading a
/// scene can test each curve's path and each event's method against the animator's own object
/// (`yearshot check` reports a path or method that names nothing).
struct AnimatorStates {
    std::vector<AnimatorState> list;
    /// Set by the animator; null for a free-standing value.
    Animator* owner = nullptr;
};

/// `"states": [{"name": ..., "loop": ..., "curves": [...], "events": [...]}, ...]`.
template <>
struct ValueCodec<AnimatorStates> {
    static std::string describe() { return "a list of states"; }
    /// Paths and methods can only be tested once the whole object tree and its components exist.
    static bool refersToObjects() { return true; }
    static nlohmann::json schema() { return valueSchema<std::vector<AnimatorState>>(); }
    static const FieldTable* recordFields() { return valueRecordFields<std::vector<AnimatorState>>(); }
    static void read(const nlohmann::json& j, AnimatorStates& out, ReadContext& ctx);
    static nlohmann::json write(const AnimatorStates& v) {
        return ValueCodec<std::vector<AnimatorState>>::write(v.list);
    }
};

/// Plays keyframed clips on the transforms below its object, one named state at a time.
///
/// The animator advances in the every-frame step (step 3 of doc/frame_order.md): each frame it
/// moves the state's clock on by the frame time, calls the events the clock passed, then sets
/// the pose of the new time. A state played during frame n shows its first pose in frame n (it
/// is set at once) and the pose of one frame time in frame n + 1, wherever in the frame `play`
/// was called. A disabled animator (or one on an inactive object) keeps its pose and its clock.
class Animator : public Component {
  public:
    /// The state played when the animator is created; empty for none.
    std::string defaultState;
    AnimatorStates states;

    Animator() { states.owner = this; }

    static void describe(Fields<Animator>& f) {
        f.field("defaultState", &Animator::defaultState,
                "The state played when the animator is created; empty for none")
            .field("states", &Animator::states, "The clips it can play, each under a name");
    }

    void created() override;
    void everyFrame() override;

    /// Starts `state` from its beginning, also when it is the one playing. An unknown name is
    /// logged (once per name) and changes nothing.
    void play(std::string_view state);
    /// Name of the state playing, or empty.
    [[nodiscard]] std::string_view currentState() const;
    /// Time into the state over its length: 0 at the start, 1 at the end of a pass; a looping
    /// state keeps counting (2.5 is half-way through its third pass), one that does not stops at 1.
    [[nodiscard]] float normalizedTime() const;
    /// Ticks since the state was played (a state that does not loop stops at its end).
    [[nodiscard]] Ticks stateTicks() const { return time_; }
    [[nodiscard]] const AnimatorState* findState(std::string_view name) const;

  private:
    [[nodiscard]] const AnimatorState* current() const;
    void advance(Ticks dt);
    /// Calls one event; false when the call restarted or stopped this animator.
    bool fire(AnimationEvent& event);
    void applyPose();
    /// Finds the transform each curve of the current state drives.
    void bindCurves(AnimatorState& state);

    int current_ = -1;
    Ticks length_ = 0;
    Ticks time_ = 0;
    /// The next advance is the state's first, so an event at time 0 still comes round.
    bool freshPass_ = false;
    /// The frame in which the state was played; that frame shows the first pose without advancing.
    std::int64_t playFrame_ = -1;
    /// Counts plays, so an event can tell that it restarted the animator.
    std::uint32_t plays_ = 0;
    std::vector<std::string> unknownStatesReported_;

    /// A curve of the current state with the transform it drives (null: none by its path).
    struct BoundCurve {
        std::string path;
        Transform* target = nullptr;
        RotationKeysMemo rotation;
    };
    /// Found again when another state plays or the objects below change (a child destroyed,
    /// renamed or moved away), not every pose: the search by path was most of a pose's cost.
    std::vector<BoundCurve> bound_;
    int boundState_ = -1;
    std::uint64_t boundStructure_ = 0;
};

}  // namespace ys
