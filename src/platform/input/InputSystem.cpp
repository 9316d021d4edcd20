/*
 * Turns the events polled from the sources into the input state of one frame. Both sampleInput and
 * apply first clear the one-frame flags and keys, then hand the events in order to handle, which
 * updates the pressed pointers and the primary one. Those, and the last position, carry over
 * between frames, so a press stays held until its release arrives.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/world/World.h"

namespace ys {

InputSystem& InputSystem::of(World& world) {
    if (auto* input = world.system<InputSystem>()) return *input;
    return world.addSystem<InputSystem>();
}

void InputSystem::removeSource(const InputSource& source) {
    // Matches by address and destroys the source, which the list owns, so a reference kept from
    // addSource ends here.
    std::erase_if(sources_, [&source](const auto& s) { return s.get() == &source; });
}

void InputSystem::sampleInput(World& world) {
    events_.clear();
    // Index loop: a source may add another (the bot starting a script).
    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->poll(world, events_);
    // Cleared after polling, so a source still reads the previous frame's flags and keys inside
    // poll.
    beginFrame();
    for (const InputEvent& e : events_) handle(e);
}

void InputSystem::apply(const std::vector<InputEvent>& events) {
    beginFrame();
    for (const InputEvent& e : events) handle(e);
}

void InputSystem::beginFrame() {
    wentDown_ = false;
    wentUp_ = false;
    keysDown_.reset();
}

void InputSystem::setMultiTouch(bool on) {
    multiTouch_ = on;
    if (on) return;
    // Fingers other than the primary one stop counting at once.
    std::erase_if(touches_, [this](const Touch& t) { return !primary_ || t.pointer != *primary_; });
}

Vec2 InputSystem::touchPosition(int index) const {
    // A negative or too large index gives the primary position instead of reading outside the
    // list.
    if (index < 0 || index >= touchCount()) return position_;
    return touches_[static_cast<std::size_t>(index)].position;
}

InputSystem::Touch* InputSystem::findTouch(std::int64_t pointer) {
    for (Touch& t : touches_)
        if (t.pointer == pointer) return &t;
    return nullptr;
}

void InputSystem::handle(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
            keysDown_.set(static_cast<std::size_t>(event.key));
            return;
        case InputEvent::Kind::PointerDown:
            // A repeated press of a tracked pointer is dropped, which keeps each id in the list
            // once.
            if (findTouch(event.pointer) != nullptr) return;
            if (!primary_) {
                primary_ = event.pointer;
                wentDown_ = true;
                position_ = event.position;
            } else if (!multiTouch_) {
                return;
            }
            touches_.push_back({event.pointer, event.position});
            return;
        case InputEvent::Kind::PointerMove:
            if (Touch* t = findTouch(event.pointer)) t->position = event.position;
            // The mouse moves the pointer even with no button down, as long as no finger holds it.
            if ((primary_ && *primary_ == event.pointer) ||
                (!primary_ && event.pointer == InputEvent::kMouse))
                position_ = event.position;
            return;
        case InputEvent::Kind::PointerUp:
            if (findTouch(event.pointer) == nullptr) return;
            std::erase_if(touches_, [&event](const Touch& t) { return t.pointer == event.pointer; });
            if (primary_ && *primary_ == event.pointer) {
                // Fingers still down are not promoted; the next new press becomes primary.
                primary_.reset();
                wentUp_ = true;
                position_ = event.position;
            }
            return;
    }
}

}  // namespace ys
