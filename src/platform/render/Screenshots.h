#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ys {

/// Which frames to save as pictures: one file at a moment of game time, a numbered series
/// at a steady interval, and named shots asked for by code (the bot's key moments). The runner
/// asks after every frame which files are due and writes the frame into each.
///
/// Found by code through `world.service<Screenshots>()` while a run takes pictures.
class Screenshots {
  public:
    /// `file` once the game time reaches `seconds`.
    void captureAt(std::filesystem::path file, double seconds);
    /// `folder`/shot-0001.png, shot-0002.png, ... every `seconds` of game time (from `seconds`).
    void captureEvery(std::filesystem::path folder, double seconds);
    /// `name`.png in the series' folder at the end of this frame; ignored without a series.
    void request(const std::string& name);

    /// Files due at the end of a frame at game time `seconds`, each returned once.
    std::vector<std::filesystem::path> due(double seconds);
    /// Anything asked for at all.
    [[nodiscard]] bool active() const { return at_.has_value() || everyFolder_.has_value(); }
    /// The single shot is taken and no series runs: nothing more will ever be due.
    [[nodiscard]] bool finished() const { return at_.has_value() && atTaken_ && !everyFolder_; }

  private:
    std::optional<std::filesystem::path> at_;
    double atSeconds_ = 0.0;
    bool atTaken_ = false;
    std::optional<std::filesystem::path> everyFolder_;
    double everySeconds_ = 1.0;
    int taken_ = 0;
    std::vector<std::string> requested_;
};

}  // namespace ys
