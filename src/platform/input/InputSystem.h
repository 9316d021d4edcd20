#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/input/InputSource.h"
#include "platform/input/Key.h"

namespace ys {

/// The frame's input, sampled once at the start of every frame (step 1 of doc/frame_order.md)
/// from every source added to it.
///
/// The primary pointer is the mouse's left button or the first finger down, whichever came
/// first while the other was up; it is what the game steers with. A frame in which the pointer
/// both went down and up (a tap shorter than a frame) reports wentDown and wentUp, not held.
/// UI buttons react to the same pointer (on release inside the button they were pressed on) but
/// take nothing away from it: the game's drag code still sees every press.
class InputSystem : public System {
  public:
    /// The World's input; added on first use.
    static InputSystem& of(World& world);

    /// Adds a source, owned by the system; its events are read at every sample, sources in
    /// the order added.
    template <class T, class... Args>
    T& addSource(Args&&... args) {
        auto source = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *source;
        sources_.push_back(std::move(source));
        return ref;
    }
    void removeSource(const InputSource& source);

    void sampleInput(World& world) override;
    /// Applies events as a sample would, without asking the sources (for tools and tests).
    void apply(const std::vector<InputEvent>& events);

    // ---- Primary pointer ---------------------------------------------------------------------
    [[nodiscard]] bool pointerWentDown() const { return wentDown_; }
    [[nodiscard]] bool pointerHeld() const { return primary_.has_value(); }
    [[nodiscard]] bool pointerWentUp() const { return wentUp_; }
    /// Screen pixels, y down; where the pointer last was (the mouse moves without a press).
    [[nodiscard]] Vec2 pointerPosition() const { return position_; }

    // ---- Touches -----------------------------------------------------------------------------
    /// Off: only the first finger counts, later fingers are ignored until it lifts. On: every
    /// finger is tracked (the primary pointer is still the first). On by default.
    void setMultiTouch(bool on);
    [[nodiscard]] bool multiTouch() const { return multiTouch_; }
    /// Fingers (and the pressed mouse) currently down, in the order they went down.
    [[nodiscard]] int touchCount() const { return static_cast<int>(touches_.size()); }
    [[nodiscard]] Vec2 touchPosition(int index) const;

    // ---- Keyboard ----------------------------------------------------------------------------
    /// The key went down during the time this frame covers; true in that one frame only.
    [[nodiscard]] bool keyWentDown(Key key) const { return keysDown_.test(static_cast<std::size_t>(key)); }

  private:
    struct Touch {
        std::int64_t pointer;
        Vec2 position;
    };

    void beginFrame();
    void handle(const InputEvent& event);
    Touch* findTouch(std::int64_t pointer);

    std::vector<std::unique_ptr<InputSource>> sources_;
    std::vector<InputEvent> events_;
    std::vector<Touch> touches_;
    std::optional<std::int64_t> primary_;
    Vec2 position_{0.0f, 0.0f};
    bool wentDown_ = false;
    bool wentUp_ = false;
    bool multiTouch_ = true;
    std::bitset<kKeyCount> keysDown_;
};

}  // namespace ys
