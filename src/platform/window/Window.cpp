#include "platform/window/Window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"

namespace ys {
namespace {

/// SDL's drivers that put nothing on a screen; it picks one of them when it finds no display.
bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

[[maybe_unused]] bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    std::string error;
    std::unique_ptr<Window> window = open(options, error);
    if (!window) log::line("window: " + error);
    return window;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    if (options.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__unix__) && !defined(__ANDROID__)
    // Asked before SDL, whose probing would print its own complaints first; a console without
    // a display server can still be chosen through SDL_VIDEODRIVER (kmsdrm).
    if (!options.offscreen && !isSet("SDL_VIDEODRIVER") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
#endif
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video does not start (") + SDL_GetError() + ")";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!options.offscreen && driver != nullptr && showsNothing(driver) &&
        (asked == nullptr || std::string_view(asked) != driver)) {
        error = std::string("no display SDL can use (it fell back on its \"") + driver + "\" driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The 3D scene is drawn into a target with a depth buffer of its own and copied here;
    // what is drawn into the window itself (the copy, the UI) tests no depth. Without one, a
    // software GL keeps and clears one buffer fewer per frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else {
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (window == nullptr) {
        error = std::string("SDL cannot create the window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = std::string("no OpenGL ES 3.0 context (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    if (!options.offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return std::unique_ptr<Window>(new Window(window, context, options.offscreen));
}

Window::Window(SDL_Window* window, void* context, bool offscreen)
    : window_(window), context_(context), offscreen_(offscreen) {}

Window::~Window() {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::drawableWidth() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::waitForGpu() {
    glFinish();
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

bool Window::poll(SDL_Event& event) {
    return SDL_PollEvent(&event) != 0;
}

}  // namespace ys
