/*
 * Drives the World from SDL's event queue and performance counter, one runOnce() per turn. A turn
 * first drains the pending events, which may set quit_ or change the pause, and then either quits,
 * waits for an event while paused, or runs one frame. lastFrameStart_ links the turns: the
 * distance between two frame starts, clamped, is the length of the later frame.
 */
#include "platform/window/RealTimeLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/render/Renderer.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"

namespace ys {

Ticks realFrameTicks(double seconds, double maxSeconds) {
    // The inner max turns a negative limit into 0, since std::clamp needs its low bound no higher
    // than its high one. With a limit of 0.1, 2.5 s counts as 0.1 and -0.01 s as 0.
    return ticksFromSeconds(std::clamp(seconds, 0.0, std::max(maxSeconds, 0.0)));
}

double frameSleepSeconds(double busySeconds, int framesPerSecond) {
    if (framesPerSecond <= 0) return 0.0;
    return std::max(1.0 / framesPerSecond - busySeconds, 0.0);
}

RealTimeLoop::RealTimeLoop(World& world, Window& window, Renderer* renderer)
    : world_(&world), window_(&window), renderer_(renderer) {}

void RealTimeLoop::run() {
    while (runOnce()) {
    }
}

bool RealTimeLoop::runOnce() {
    SDL_Event event;
    while (window_->poll(event)) {
        if (onEvent) onEvent(event);
        handle(event);
    }
    if (quit_) {
        // A caller may go on calling runOnce() after it returned false; quitSent_ keeps appQuit()
        // to one call.
        if (!quitSent_) {
            quitSent_ = true;
            world_->appQuit();
        }
        return false;
    }
    if (paused_) {
        // Nothing to draw while away; sleep until an event comes (SDL loses events pushed
        // after a wait without an event to fill, so the event is taken and handled here).
        if (SDL_WaitEventTimeout(&event, 100) != 0) {
            if (onEvent) onEvent(event);
            handle(event);
        }
        return true;
    }

    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Ticks dt = world_->fixedFrameTicks();
    // With no earlier start to measure from, as on the first frame or the first after a pause, dt
    // stays at the fixed length.
    if (!fixedStep_ && lastFrameStart_ != 0)
        dt = realFrameTicks(static_cast<double>(start - lastFrameStart_) / frequency, maxFrameSeconds_);
    lastFrameStart_ = start;

    if (renderer_ != nullptr) renderer_->setViewportSize(window_->drawableWidth(), window_->drawableHeight());
    world_->runFrame(dt);
    if (afterDraw) afterDraw();
    window_->swap();

    // Only sets the flag; the next runOnce() calls appQuit() and returns false.
    if (shouldStop && shouldStop()) quit_ = true;
    if (!fixedStep_) {
        // Busy time includes the swap, so a wait for the display there shortens the sleep.
        const double busy = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        const double sleep = frameSleepSeconds(busy, world_->targetFrameRate());
        if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    }
    return true;
}

void RealTimeLoop::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) setPaused(true);
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) setPaused(false);
            break;
        default:
            break;
    }
}

void RealTimeLoop::setPaused(bool paused) {
    // Repeated events for the same state stop here, so the World hears of each change once.
    if (paused == paused_) return;
    paused_ = paused;
    // The time away is not game time: the next frame starts the clock afresh.
    lastFrameStart_ = 0;
    world_->appPaused(paused);
}

}  // namespace ys
