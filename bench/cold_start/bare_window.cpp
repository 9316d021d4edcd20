// The smallest program that puts a frame on the screen the way the game does: SDL's video, a
// window and a GL ES 3.0 context with the game's flags and attributes, one cleared frame, gone.
// cold_start measures the game's start against it, so the figure separates our start-up from
// what SDL, the GL driver and the loader cost anyway.

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_window: SDL video does not start (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("Yearshot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        std::fprintf(stderr, "bare_window: no window (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::fprintf(stderr, "bare_window: no OpenGL ES 3.0 context (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    // Through SDL rather than the GL headers: this program links nothing the game's window
    // does not.
    using GlClearColor = void (*)(float, float, float, float);
    using GlClear = void (*)(unsigned);
    using GlFinish = void (*)();
    constexpr unsigned kColorBufferBit = 0x4000;
    const auto clearColor = reinterpret_cast<GlClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
    const auto finish = reinterpret_cast<GlFinish>(SDL_GL_GetProcAddress("glFinish"));
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    clearColor(0.36f, 0.31f, 0.84f, 1.0f);
    clear(kColorBufferBit);
    SDL_GL_SwapWindow(window);
    finish();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "first frame presented at %lld ns\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
