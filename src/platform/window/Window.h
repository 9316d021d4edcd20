#pragma once

#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace ys {

/// How to open the window.
struct WindowOptions {
    std::string title = "Yearshot";
    /// Portrait phone proportions by default.
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    /// No visible window and no display server: SDL's offscreen video driver with Mesa's
    /// software GL ES, for headless runs, screenshots and tests. The same GL code runs.
    bool offscreen = false;
    /// Wait for the display's refresh when swapping (windows only).
    bool vsync = true;
};

/// An SDL window with a current OpenGL ES 3.0 context, whose framebuffer has colour only, no
/// depth buffer. One at a time per process: SDL's video subsystem is started with the first and
/// stopped with the last.
class Window {
  public:
    /// Opens the window, or returns null (with a log line saying why): no display, no GL ES 3.
    static std::unique_ptr<Window> open(const WindowOptions& options);
    /// The same, but says why in `error` instead of the log, for a caller that tells the user.
    /// A window on no display is a failure too: without one SDL falls back on a driver that
    /// shows nothing, unless SDL_VIDEODRIVER asks for it.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size in pixels of what GL draws into.
    [[nodiscard]] int drawableWidth() const;
    [[nodiscard]] int drawableHeight() const;
    void setFullscreen(bool on);
    void swap();
    /// Waits until the GPU has finished everything asked of it (a software driver may draw only
    /// now), so what follows sees the frame really done.
    void waitForGpu();
    /// Makes this window's GL context current on the calling thread.
    void makeCurrent();
    [[nodiscard]] bool offscreen() const { return offscreen_; }
    [[nodiscard]] SDL_Window* handle() const { return window_; }
    /// Polls the next pending SDL event, as SDL_PollEvent does.
    bool poll(SDL_Event& event);

  private:
    Window(SDL_Window* window, void* context, bool offscreen);

    SDL_Window* window_;
    void* context_;
    bool offscreen_;
};

}  // namespace ys
