#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/input/InputSource.h"

namespace ys {

class World;

/// The input a player gives, written as an input script (doc/scripted_runs.md) that a
/// ScriptedInput replays frame for frame: presses, moves and releases of the primary pointer
/// and key presses, each with the time of the frame that received it, positions in viewport
/// coordinates of the screen they were made on. The file is flushed after every frame that had
/// input, so a crash keeps everything up to it.
///
/// The script has one pointer, so only what moves the primary pointer is kept (the game steers
/// and taps with it alone): a second finger, or the mouse while a finger holds the pointer,
/// is left out, as the input system leaves it out of the primary pointer.
class InputRecording {
  public:
    /// The first line's marker: "# recording: {...}" carries what a replay needs to start as
    /// the session did (scene, seed, screen size), and older readers skip it as a comment.
    static constexpr std::string_view kHeaderPrefix = "# recording: ";

    /// Creates or truncates `file`; null, with the reason in `why`, when it cannot be written.
    static std::unique_ptr<InputRecording> open(const std::filesystem::path& file, std::string& why);

    /// Adds a value to the first line (the scene, the seed, the screen size).
    void note(const std::string& key, nlohmann::json value) { about_[key] = std::move(value); }
    /// Writes the first line: the values noted, after kHeaderPrefix. Once, before any input.
    void writeHeader();

    /// Writes the events a source delivered to the frame being sampled (`world.now()`), on a
    /// screen of `screenSize` pixels.
    void write(const World& world, std::span<const InputEvent> events, Vec2 screenSize);

    /// False once a write has failed (the disk full, the file gone); later input is dropped.
    [[nodiscard]] bool good() const { return good_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    /// The header of a script's first line, if it has one ("# recording: {...}").
    static std::optional<nlohmann::json> readHeader(std::string_view script);

    /// What a header tells a replay, each part absent when the header leaves it out.
    struct Replay {
        std::optional<std::string> scene;
        std::optional<std::uint64_t> seed;
        std::optional<int> width;
        std::optional<int> height;
    };
    /// The scene, seed and screen size of a script's header. Nullopt, with `error` empty, when its
    /// first line is no header; nullopt with `error` set to one line when the line starts as a
    /// header ("# recording:") but is not a JSON object, or one of those values is not of its
    /// kind (a non-empty text, a whole number from 0, a whole number of pixels from 1). Keys it
    /// does not know are left alone: a later build may note more.
    static std::optional<Replay> readReplay(std::string_view script, std::string& error);

  private:
    InputRecording(std::filesystem::path file, std::ofstream stream);

    std::filesystem::path file_;
    std::ofstream stream_;
    nlohmann::ordered_json about_ = nlohmann::ordered_json::object();
    bool good_ = true;
    /// The pointer the input system takes as primary, followed as it does.
    std::optional<std::int64_t> primary_;
};

/// A script time for the frame at `now`: the shortest decimal that reads back as exactly that
/// tick, so the step fires in that frame and not the one after ("0.516667" for frame 31).
double scriptSeconds(Ticks now);

/// The viewport coordinate (0..1) that the script reader turns back into exactly `pixel` on a
/// screen `size` pixels wide (`flip`: y, counted up from the bottom), or the nearest one when
/// none does; clamped to the screen.
float viewportCoordinate(float pixel, float size, bool flip);

}  // namespace ys
