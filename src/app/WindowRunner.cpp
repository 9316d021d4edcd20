#include "app/WindowRunner.h"

#include <SDL2/SDL.h>
#include <CLI/CLI.hpp>
#include <chrono>
#include <thread>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/AssetWatch.h"
#include "platform/input/InputRecording.h"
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

namespace fs = std::filesystem;

/// Writes the frames that are due as pictures, and remembers whether the one picture of
/// --screenshot has been written, so a run that ends before it can say so.
class PictureWriter {
  public:
    explicit PictureWriter(const WindowRunOptions& options)
        : at_(options.screenshot), atSeconds_(options.at) {
        if (!options.screenshot.empty()) shots_.captureAt(options.screenshot, options.at);
        if (!options.screenshotDir.empty()) shots_.captureEvery(options.screenshotDir, options.every);
    }

    Screenshots& shots() { return shots_; }

    bool writeDue(World& world, Renderer& renderer, bool drawFirst, std::ostream& err) {
        // From the ticks: the float seconds of World::time() fall short of a decimal moment
        // such as 33.6 by more than the shots' slack.
        const auto files = shots_.due(secondsFromTicks(world.now()));
        if (files.empty()) return true;
        if (drawFirst) renderer.draw(world);
        const Image image = renderer.readPixels();
        for (const fs::path& file : files) {
            if (!writePng(image, file)) {
                err << "yearshot: cannot write the picture " << file << "; the run stops\n";
                return false;
            }
            if (!at_.empty() && file == at_) atWritten_ = true;
        }
        return true;
    }

    bool finish(const World& world, std::ostream& err) const {
        if (at_.empty() || atWritten_) return true;
        err << "yearshot: the run ended at " << secondsFromTicks(world.now()) << " s, before --at "
            << atSeconds_ << " s; no picture " << at_ << '\n';
        return false;
    }

  private:
    Screenshots shots_;
    fs::path at_;
    double atSeconds_;
    bool atWritten_ = false;
};

namespace {

/// Waits so that frames start one fixed frame time apart in real time; a machine that falls
/// behind by more than a frame is not made to rush to catch up.
class FramePacer {
  public:
    explicit FramePacer(Ticks frame)
        : frame_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(secondsFromTicks(frame)))) {}

    void wait() {
        const Clock::time_point now = Clock::now();
        next_ = next_ == Clock::time_point() || now - next_ > frame_ ? now + frame_ : next_ + frame_;
        std::this_thread::sleep_until(next_);
    }

  private:
    using Clock = std::chrono::steady_clock;
    Clock::duration frame_;
    Clock::time_point next_;
};

/// Why pictures cannot go into `folder`, made if needed; empty when they can.
std::string unwritableFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(folder, ec)) return "not a folder";
    if (::access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
}

/// YEARSHOT_EXIT_AFTER_FIRST_FRAME set: `play` in a window quits after its first frame, saying
/// when it was presented (bench/cold_start times start-up by it).
bool exitAfterFirstFrame() {
    const char* value = std::getenv("YEARSHOT_EXIT_AFTER_FIRST_FRAME");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

/// After the first swap: a steady-clock stamp, which a program that started this one can set
/// against its own clock.
void reportFirstFrame(Window& window, std::ostream& err) {
    window.waitForGpu();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    err << "first frame presented at " << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()
        << " ns\n"
        << std::flush;
}

}  // namespace

std::optional<double> runSeconds(const WindowRunOptions& options) {
    constexpr double kDefault = 10.0;
    if (options.seconds > 0.0) return options.seconds;
    if (!options.headless) return std::nullopt;
    if (options.screenshot.empty()) return kDefault;
    return options.screenshotDir.empty() ? options.at : std::max(options.at, kDefault);
}

bool picturesPossible(const WindowRunOptions& options, std::optional<double> endSeconds, std::ostream& err) {
    if (!options.screenshot.empty()) {
        if (endSeconds && ticksFromSeconds(options.at) > ticksFromSeconds(*endSeconds)) {
            err << "yearshot: --at " << options.at << " s is after the run's end at " << *endSeconds
                << " s\n";
            return false;
        }
        const fs::path file = options.screenshot;
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            err << "yearshot: --screenshot " << file << " is a folder; name a .png file\n";
            return false;
        }
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (const std::string why = unwritableFolder(folder); !why.empty()) {
            err << "yearshot: cannot write pictures into " << folder << ": " << why << '\n';
            return false;
        }
    }
    if (!options.screenshotDir.empty()) {
        if (const std::string why = unwritableFolder(options.screenshotDir); !why.empty()) {
            err << "yearshot: cannot write pictures into " << fs::path(options.screenshotDir) << ": " << why
                << '\n';
            return false;
        }
    }
    return true;
}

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
    // A recording is replayed on one screen size; a resized window would leave it.
    windowOptions.resizable = options.record == nullptr;
    std::string why;
    std::unique_ptr<Window> window = Window::open(windowOptions, why);
    if (!window) {
        if (options.headless)
            err << "yearshot: cannot draw offscreen: " << why << '\n';
        else
            err << "yearshot: cannot open a window: " << why << "; try --headless\n";
        return 1;
    }

    PictureWriter pictures(options);
    world.provide<Screenshots>(&pictures.shots());
    bool written = true;
    std::optional<AssetWatch> watch;
    if (options.watchAssets) watch.emplace(world);

    {
        Renderer& renderer = world.system<Renderer>() != nullptr ? *world.system<Renderer>()
                                                                 : world.addSystem<Renderer>(world);
        if (options.quality != RenderQuality::Auto) renderer.setQuality(options.quality);
        renderer.setViewportSize(window->drawableWidth(), window->drawableHeight());
        // The first screen's programs now; the rest in the frames after it.
        renderer.prepare(world);
        SdlInput& input = InputSystem::of(world).addSource<SdlInput>();
        if (options.record != nullptr) {
            // The screen the frames lay out and take input on: the drawable, not the window.
            options.record->note("width", window->drawableWidth());
            options.record->note("height", window->drawableHeight());
            options.record->writeHeader();
            input.recordTo(options.record);
        }

        if (options.headless) {
            std::optional<AdCards> adCards;
            if (options.adCards) adCards.emplace(world);
            renderer.setDrawEveryFrame(false);
            // At least one frame, so that --at 0 is pictured too.
            const Ticks end =
                world.now() + std::max(ticksFromSeconds(*runSeconds(options)), world.fixedFrameTicks());
            while (written && world.now() < end) {
                world.runFrame();
                written = pictures.writeDue(world, renderer, true, err);
                if (watch) watch->afterFrame();
            }
            world.appQuit();
        } else {
            // In a window the player sees the local network's adverts as placeholder cards.
            const AdCards adCards(world);
            RealTimeLoop loop(world, *window, &renderer);
            loop.onEvent = [&input](const SDL_Event& event) { input.handle(event); };
            // A replay runs at the fixed frame time, so a recorded session does too, kept to
            // the game's pace here (the loop itself does not wait in fixed steps).
            loop.setFixedStep(options.record != nullptr);
            FramePacer pacer(world.fixedFrameTicks());
            loop.afterDraw = [&] {
                if (written) written = pictures.writeDue(world, renderer, false, err);
                if (watch) watch->afterFrame();
                if (options.record != nullptr) pacer.wait();
            };
            const std::optional<double> seconds = runSeconds(options);
            const Ticks end =
                seconds ? world.now() + ticksFromSeconds(*seconds) : std::numeric_limits<Ticks>::max();
            const bool firstFrameOnly = exitAfterFirstFrame();
            loop.shouldStop = [&world, &written, end, firstFrameOnly, &window, &err] {
                if (firstFrameOnly) reportFirstFrame(*window, err);
                return firstFrameOnly || !written || world.now() >= end;
            };
            loop.run();
        }
        InputSystem::of(world).removeSource(input);
        // The World outlives the window: its renderer lets go of the GL objects while the
        // context is still there.
        renderer.releaseGpu();
    }
    world.provide<Screenshots>(nullptr);
    return written && pictures.finish(world, err) ? 0 : 1;
}

void addQualityOption(CLI::App& command, WindowRunOptions& options) {
    command
        .add_option_function<std::string>(
            "--quality", [&options](const std::string& name) { options.quality = *parseQuality(name); },
            "Picture quality: low (half-size scene, blob shadows), high (full-size scene, smoothed edges, "
            "shadow map), or auto (by the GPU, dropping to low when frames stay slow)")
        ->check(CLI::IsMember({"low", "high", "auto"}))
        ->option_text("low|high|auto");
}

std::unique_ptr<HeadlessPictures> HeadlessPictures::open(World& world, int width, int height,
                                                         const WindowRunOptions& options, std::ostream& err) {
    WindowOptions windowOptions;
    windowOptions.width = width;
    windowOptions.height = height;
    windowOptions.offscreen = true;
    std::string why;
    std::unique_ptr<Window> window = Window::open(windowOptions, why);
    if (!window) {
        err << "yearshot: cannot draw offscreen pictures: " << why << '\n';
        return nullptr;
    }
    return std::unique_ptr<HeadlessPictures>(new HeadlessPictures(world, std::move(window), options));
}

HeadlessPictures::HeadlessPictures(World& world, std::unique_ptr<Window> window,
                                   const WindowRunOptions& options)
    : world_(&world), window_(std::move(window)), writer_(std::make_unique<PictureWriter>(options)) {
    world.provide<Screenshots>(&writer_->shots());
    renderer_ =
        world.system<Renderer>() != nullptr ? world.system<Renderer>() : &world.addSystem<Renderer>(world);
    if (options.quality != RenderQuality::Auto) renderer_->setQuality(options.quality);
    renderer_->setViewportSize(window_->drawableWidth(), window_->drawableHeight());
    renderer_->setDrawEveryFrame(false);
}

HeadlessPictures::~HeadlessPictures() {
    renderer_->releaseGpu();
    world_->provide<Screenshots>(nullptr);
}

bool HeadlessPictures::afterFrame(std::ostream& err) {
    return writer_->writeDue(*world_, *renderer_, true, err);
}

bool HeadlessPictures::writeFrame(const fs::path& file, std::ostream& err) {
    renderer_->draw(*world_);
    if (writePng(renderer_->readPixels(), file)) return true;
    err << "yearshot: cannot write the picture " << file << "; the run stops\n";
    return false;
}

bool HeadlessPictures::finish(std::ostream& err) const {
    return writer_->finish(*world_, err);
}

}  // namespace ys::app
