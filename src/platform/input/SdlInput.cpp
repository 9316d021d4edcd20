/*
 * Turns SDL events into the game's input events in two stages. handle filters and translates each
 * event as it arrives and queues the result in pending_, while poll later moves the whole queue
 * into the caller's list. Positions wait in the queue as fractions of the window, and poll
 * multiplies them by the Device's screen size as it is at that moment, so a resize in between does
 * not misplace them.
 */
#include "platform/input/SdlInput.h"

#include <optional>
#include <span>

#include <SDL2/SDL.h>

#include "platform/input/InputRecording.h"
#include "platform/services/Device.h"

namespace ys {
namespace {

// Letters and digits are mapped by their distance from the first one: SDLK_d is 3 past SDLK_a and
// becomes Key::A + 3. This needs the letters and the digits of Key to stay in unbroken runs, in
// the same order as SDL's. A key without a counterpart gives nullopt, and handle drops it.
std::optional<Key> keyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    switch (code) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return std::nullopt;
    }
}

/// A mouse position as 0..1 of its window, so it lands on the same pixels as the drawing even
/// when the drawable is larger than the window (high-DPI screens); raw when the window is unknown.
void placeMouse(Uint32 windowId, int x, int y, InputEvent& event, bool& normalised) {
    int width = 0;
    int height = 0;
    // An unknown id gives a null window and leaves both sizes 0, which also keeps the division
    // below from running. With a window 800 wide, x = 400 becomes 0.5, and poll makes that 800 on
    // a screen 1600 wide.
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &width, &height);
    normalised = width > 0 && height > 0;
    event.position = normalised ? Vec2(static_cast<float>(x) / static_cast<float>(width),
                                       static_cast<float>(y) / static_cast<float>(height))
                                : Vec2(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

void SdlInput::handle(const SDL_Event& event) {
    Pending p;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Unwanted events return instead of breaking, because whatever leaves the switch by a
            // break is queued below.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            p.event.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                             : InputEvent::Kind::PointerUp;
            placeMouse(event.button.windowID, event.button.x, event.button.y, p.event, p.normalised);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            p.event.kind = InputEvent::Kind::PointerMove;
            placeMouse(event.motion.windowID, event.motion.x, event.motion.y, p.event, p.normalised);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            p.event.kind = event.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                           : event.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                                        : InputEvent::Kind::PointerMove;
            // Finger ids are small non-negative numbers, so they never clash with the mouse's -1.
            p.event.pointer =
                event.tfinger.fingerId < 0 ? -2 - event.tfinger.fingerId : event.tfinger.fingerId;
            // SDL already reports fingers as 0..1 of the window, so no window lookup is needed.
            p.event.position = Vec2(event.tfinger.x, event.tfinger.y);
            p.normalised = true;
            break;
        case SDL_KEYDOWN: {
            if (event.key.repeat != 0) return;
            const auto key = keyFromSdl(event.key.keysym.sym);
            if (!key) return;
            // A key has no position: normalised stays false, so poll passes the event on without
            // scaling.
            p.event.kind = InputEvent::Kind::KeyDown;
            p.event.key = *key;
            break;
        }
        default:
            return;
    }
    // Arrival order is kept, so a press, its moves and its release reach the game in that
    // sequence.
    pending_.push_back(p);
}

void SdlInput::poll(World& world, std::vector<InputEvent>& out) {
    const Device& device = Device::of(world);
    const Vec2 screen(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
    // The list may already hold events when poll is called. With 2 in it and 3 added here, the
    // recording gets the 3 from index 2 on.
    const std::size_t first = out.size();
    for (Pending& p : pending_) {
        // Raw mouse positions, from a window that was not found, go out unscaled.
        if (p.normalised) p.event.position *= screen;
        out.push_back(p.event);
    }
    // Without this the next poll would deliver the same events again, with positions already in
    // pixels scaled a second time.
    pending_.clear();
    // Comes after the scaling, so the recording sees pixels. It is called on frames without events
    // too, with an empty span.
    if (recording_ != nullptr) recording_->write(world, std::span(out).subspan(first), screen);
}

}  // namespace ys
