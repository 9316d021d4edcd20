#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace ys {
class AdPlaceholderPresenter;
class LocalAdNetwork;
class Renderer;
class Screenshots;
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

/// Runs a World whose scene is loaded: in a window with the real frame time, or offscreen at the
/// fixed one, drawing with the Renderer and writing the pictures asked for. Ends with appQuit.
/// Returns the exit code: 1 (with a message on `err`) when no window or GL ES 3 context can be
/// had.
int runWithWindow(World& world, const WindowRunOptions& options, std::ostream& err);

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

    /// After each frame: draws it and writes it if a picture is due now.
    void afterFrame();

  private:
    HeadlessPictures(World& world, std::unique_ptr<Window> window);

    World* world_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Screenshots> shots_;
    Renderer* renderer_ = nullptr;
};

}  // namespace ys::app
