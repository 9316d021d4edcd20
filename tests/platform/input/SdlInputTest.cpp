/*
 * Feeds hand-made SDL events to SdlInput and reads the result back through InputSystem. Each test
 * passes events to handle(), runs a world frame and then asks about the pointer, touches or keys,
 * so what is checked is the state of that frame. SDL can report one touch or click twice, as a
 * finger and as a mouse, and the tests require that it counts once.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#include "platform/services/Device.h"
#include "platform/world/World.h"

namespace ys {
namespace {

// A which of 0 stands for a real mouse here; SDL_TOUCH_MOUSEID marks a mouse event that SDL made
// from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// x and y are fractions of the screen from 0 to 1, as SDL reports fingers, while mouse events
// carry pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event keyDown(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

struct SdlScene {
    World world;
    // Members are initialised in the order they are declared, so world must stay first and input
    // must come before sdl.
    InputSystem& input = InputSystem::of(world);
    SdlInput& sdl = input.addSource<SdlInput>();
    SdlScene() { Device::of(world).setScreenSize(1080, 1920); }
};

TEST(SdlInput, AFingerCountsOnceAndLandsOnScreenPixels) {
    SdlScene s;
    s.sdl.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f));
    // SDL's copy of the touch as a mouse press must not count a second time.
    s.sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 999, 999, SDL_TOUCH_MOUSEID));
    s.world.runFrame();
    EXPECT_TRUE(s.input.pointerWentDown());
    // 0.5 * 1080 = 540 and 0.25 * 1920 = 480. Had the mouse copy counted, it could have moved the
    // pointer to 999, 999.
    EXPECT_EQ(s.input.pointerPosition(), Vec2(540.0f, 480.0f));
    EXPECT_EQ(s.input.touchCount(), 1);

    s.sdl.handle(finger(SDL_FINGERMOTION, 3, 0.75f, 0.25f));
    // Motion and release arrive in the same frame; the release must still be seen at the moved
    // place, 0.75 * 1080 = 810.
    s.sdl.handle(finger(SDL_FINGERUP, 3, 0.75f, 0.25f));
    s.world.runFrame();
    EXPECT_TRUE(s.input.pointerWentUp());
    EXPECT_EQ(s.input.pointerPosition(), Vec2(810.0f, 480.0f));
}

TEST(SdlInput, TheLeftMouseButtonIsThePointerAndMouseMadeTouchesAreDropped) {
    SdlScene s;
    // SDL_MOUSE_TOUCHID marks a finger that SDL made from the mouse. Taken as a touch it would
    // land at 108, 192 and raise the count to 2.
    s.sdl.handle(finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
    s.sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    s.world.runFrame();
    EXPECT_TRUE(s.input.pointerWentDown());
    EXPECT_EQ(s.input.pointerPosition(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(s.input.touchCount(), 1);

    SDL_Event right = mouseButton(SDL_MOUSEBUTTONUP, 10, 20);
    right.button.button = SDL_BUTTON_RIGHT;
    s.sdl.handle(right);
    s.world.runFrame();
    // Letting go of the right button must not end the press of the left one.
    EXPECT_TRUE(s.input.pointerHeld());
}

TEST(SdlInput, KeysGoDownOnceWithoutRepeats) {
    SdlScene s;
    s.sdl.handle(keyDown(SDLK_l));
    s.sdl.handle(keyDown(SDLK_7));
    s.world.runFrame();
    EXPECT_TRUE(s.input.keyWentDown(Key::L));
    EXPECT_TRUE(s.input.keyWentDown(Key::Digit7));
    // A held key sends further key-down events with repeat set; these are not new presses.
    s.sdl.handle(keyDown(SDLK_l, 1));
    s.world.runFrame();
    EXPECT_FALSE(s.input.keyWentDown(Key::L));
}

}  // namespace
}  // namespace ys
