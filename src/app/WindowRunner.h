#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/render/RenderQuality.h"

namespace CLI {
class App;
}  // namespace CLI

namespace ys {
class InputRecording;
class AdPlaceholderPresenter;
class LocalAdNetwork;
class Renderer;
class Window;
class World;
}  // namespace ys

namespace ys::app {

/// How `yearshot play` shows the game.
struct WindowRunOptions {
    /// Offscreen (no display needed) at the fixed frame time; frames are drawn only when a
    /// picture is due.
    bool headless = false;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    /// Game seconds to run; 0: until the window closes (headless: until the last picture, or
    /// 10 s).
    double seconds = 0.0;
    /// One picture of the frame at `at` seconds of game time.
    std::string screenshot;
    double at = 0.0;
    /// A numbered series of pictures every `every` seconds (and the shots code asks for).
    std::string screenshotDir;
    double every = 1.0;
    /// Headless too, the local network's adverts and banner appear as placeholder cards (a
    /// window always shows them), so pictures show what a player would see.
    bool adCards = false;
    /// Reloads the scene when its files change on disk (AssetWatch).
    bool watchAssets = false;
    /// --quality: what the renderer spends on a frame (auto: by the GPU and the frame rate).
    RenderQuality quality = RenderQuality::Auto;
    /// The player's input goes here as the session runs (a window only). The frames then run
    /// at the fixed frame time, paced to real time, and the window keeps its size, so that
    /// `yearshot run` plays the recording back frame for frame.
    InputRecording* record = nullptr;

    [[nodiscard]] bool wantsPictures() const { return !screenshot.empty() || !screenshotDir.empty(); }
};

/// While it lives, the World's local ad network puts its adverts and its banner in front of
/// the player as placeholder cards, which then wait for the player as they would in a window.
class AdCards {
  public:
    explicit AdCards(World& world);
    ~AdCards();
    AdCards(const AdCards&) = delete;
    AdCards& operator=(const AdCards&) = delete;

  private:
    std::unique_ptr<AdPlaceholderPresenter> presenter_;
    LocalAdNetwork* ads_;
};

/// Adds `--quality low|high|auto` to a command that draws.
void addQualityOption(CLI::App& command, WindowRunOptions& options);

/// Game seconds a run of `options` lasts: --seconds; headless without it, up to the --screenshot
/// moment (at least 10 s with a series, 10 s without pictures); in a window without it, until
/// the window closes (nullopt).
std::optional<double> runSeconds(const WindowRunOptions& options);

/// Whether the pictures asked for can be had, before anything runs: false, with a message on
/// `err`, when the --screenshot moment lies after `endSeconds` (the run's end, when known) or a
/// picture's folder cannot be made or written to.
bool picturesPossible(const WindowRunOptions& options, std::optional<double> endSeconds, std::ostream& err);

/// Runs a World whose scene is loaded: in a window with the real frame time, or offscreen at the
/// fixed one, drawing with the Renderer and writing the pictures asked for. Ends with appQuit.
/// Returns the exit code: 1 (with one line on `err`) when no window or GL ES 3 context can be
/// had, a picture cannot be written or the --screenshot moment never came.
int runWithWindow(World& world, const WindowRunOptions& options, std::ostream& err);

class PictureWriter;

/// Pictures of a headless run that has no window of its own (`yearshot run`): an offscreen GL
/// context, with frames drawn only when a picture is due.
class HeadlessPictures {
  public:
    /// Null, with a message on `err`, when no offscreen GL ES 3 context can be had.
    static std::unique_ptr<HeadlessPictures> open(World& world, int width, int height,
                                                  const WindowRunOptions& options, std::ostream& err);
    ~HeadlessPictures();
    HeadlessPictures(const HeadlessPictures&) = delete;
    HeadlessPictures& operator=(const HeadlessPictures&) = delete;

    /// After each frame: draws it and writes it if a picture is due now. False, with a message
    /// on `err`, when a picture cannot be written.
    bool afterFrame(std::ostream& err);
    /// Draws the frame that has just run into `file`, pictures due or not (a run's --frames).
    /// False, with a message on `err`, when it cannot be written.
    bool writeFrame(const std::filesystem::path& file, std::ostream& err);
    /// After the last frame: false, with a message on `err`, when the --screenshot moment never
    /// came.
    bool finish(std::ostream& err) const;

  private:
    HeadlessPictures(World& world, std::unique_ptr<Window> window, const WindowRunOptions& options);

    World* world_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<PictureWriter> writer_;
    Renderer* renderer_ = nullptr;
};

}  // namespace ys::app
