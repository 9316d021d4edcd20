#include "app/WindowRunner.h"

#include <SDL2/SDL.h>

#include <memory>
#include <optional>

#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshots.h"
#include "platform/services/Adverts.h"
#include "platform/ui/AdPlaceholder.h"
#include "platform/window/RealTimeLoop.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"

namespace ys::app {
namespace {

void writeDue(World& world, Renderer& renderer, Screenshots& shots, bool drawFirst) {
    const auto files = shots.due(static_cast<double>(world.time()));
    if (files.empty()) return;
    if (drawFirst) renderer.draw(world);
    const Image image = renderer.readPixels();
    for (const auto& file : files) writePng(image, file);
}

}  // namespace

AdCards::AdCards(World& world)
    : presenter_(std::make_unique<AdPlaceholderPresenter>(world)), ads_(&LocalAdNetwork::of(world)) {
    ads_->setPresenter(presenter_.get());
}

AdCards::~AdCards() {
    ads_->setPresenter(nullptr);
}

int runWithWindow(World& world, const WindowRunOptions& options, std::ostream& err) {
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.offscreen = options.headless;
    std::unique_ptr<Window> window = Window::open(windowOptions);
    if (!window) {
        err << "yearshot: cannot open a window with OpenGL ES 3.0 (see the log); try --headless\n";
        return 1;
    }

    Screenshots shots;
    if (!options.screenshot.empty()) shots.captureAt(options.screenshot, options.at);
    if (!options.screenshotDir.empty()) shots.captureEvery(options.screenshotDir, options.every);
    world.provide<Screenshots>(&shots);

    {
        Renderer& renderer = world.system<Renderer>() != nullptr ? *world.system<Renderer>()
                                                                 : world.addSystem<Renderer>(world);
        renderer.setViewportSize(window->drawableWidth(), window->drawableHeight());
        SdlInput& input = InputSystem::of(world).addSource<SdlInput>();

        if (options.headless) {
            std::optional<AdCards> adCards;
            if (options.adCards) adCards.emplace(world);
            renderer.setDrawEveryFrame(false);
            const double seconds = options.seconds > 0.0            ? options.seconds
                                   : !options.screenshotDir.empty() ? 10.0
                                   : !options.screenshot.empty()    ? options.at
                                                                    : 10.0;
            const Ticks end = world.now() + ticksFromSeconds(seconds);
            while (world.now() < end) {
                world.runFrame();
                writeDue(world, renderer, shots, true);
            }
            world.appQuit();
        } else {
            // In a window the player sees the local network's adverts as placeholder cards.
            const AdCards adCards(world);
            RealTimeLoop loop(world, *window, &renderer);
            loop.onEvent = [&input](const SDL_Event& event) { input.handle(event); };
            loop.afterDraw = [&] { writeDue(world, renderer, shots, false); };
            if (options.seconds > 0.0) {
                const Ticks end = world.now() + ticksFromSeconds(options.seconds);
                loop.shouldStop = [&world, end] { return world.now() >= end; };
            }
            loop.run();
        }
        InputSystem::of(world).removeSource(input);
        // The World outlives the window: its renderer lets go of the GL objects while the
        // context is still there.
        renderer.releaseGpu();
    }
    world.provide<Screenshots>(nullptr);
    return 0;
}

std::unique_ptr<HeadlessPictures> HeadlessPictures::open(World& world, int width, int height,
                                                         const WindowRunOptions& options, std::ostream& err) {
    WindowOptions windowOptions;
    windowOptions.width = width;
    windowOptions.height = height;
    windowOptions.offscreen = true;
    std::unique_ptr<Window> window = Window::open(windowOptions);
    if (!window) {
        err << "yearshot: cannot open an offscreen OpenGL ES 3.0 context for pictures (see the log)\n";
        return nullptr;
    }
    std::unique_ptr<HeadlessPictures> pictures(new HeadlessPictures(world, std::move(window)));
    if (!options.screenshot.empty()) pictures->shots_->captureAt(options.screenshot, options.at);
    if (!options.screenshotDir.empty()) pictures->shots_->captureEvery(options.screenshotDir, options.every);
    return pictures;
}

HeadlessPictures::HeadlessPictures(World& world, std::unique_ptr<Window> window)
    : world_(&world), window_(std::move(window)), shots_(std::make_unique<Screenshots>()) {
    world.provide<Screenshots>(shots_.get());
    renderer_ =
        world.system<Renderer>() != nullptr ? world.system<Renderer>() : &world.addSystem<Renderer>(world);
    renderer_->setViewportSize(window_->drawableWidth(), window_->drawableHeight());
    renderer_->setDrawEveryFrame(false);
}

HeadlessPictures::~HeadlessPictures() {
    renderer_->releaseGpu();
    world_->provide<Screenshots>(nullptr);
}

void HeadlessPictures::afterFrame() {
    writeDue(*world_, *renderer_, *shots_, true);
}

}  // namespace ys::app
