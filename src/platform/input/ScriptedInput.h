#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/input/InputSource.h"
#include "platform/input/Key.h"

namespace ys {

/// When a scripted step happens: at a game time (the first frame whose time is at least that,
/// so 0.5 s at 60 fps is frame 30) or in a frame by number (World::frameCount()).
struct When {
    static When seconds(double s) { return When{ticksFromSeconds(s), -1}; }
    static When frame(std::int64_t n) { return When{0, n}; }
    /// The next frame sampled (how the bot acts on what it sees).
    static When nextFrame() { return frame(0); }

    Ticks at = 0;
    /// -1: by time.
    std::int64_t frameNumber = -1;
};

/// The screen pixel (x right, y down) at viewport point `viewport` (x right, y up, both 0..1)
/// of a screen of `screenSize` pixels.
Vec2 screenFromViewport(Vec2 viewport, Vec2 screenSize);

/// Timed presses, drags, releases and key presses for tests, the bot and scripted runs, given
/// in screen pixels (x right, y down). Every step fires in the first frame sampled at or after
/// its moment; steps due in the same frame fire in the order they were added.
class ScriptedInput : public InputSource {
  public:
    /// The latest "t" and the longest "drag/duration" a script may give, in seconds (11.5 days of
    /// game time), and its latest "frame" (19 days at 60 fps): far beyond any run, and small
    /// enough that every moment a script names, summed, stays well inside the tick range.
    static constexpr double kLatestSeconds = 1'000'000.0;
    static constexpr std::int64_t kLatestFrame = 100'000'000;

    /// Press, then release one frame later at the same place (a tap any button sees).
    void tap(When when, Vec2 position);
    void press(When when, Vec2 position);
    void move(When when, Vec2 position);
    void release(When when, Vec2 position);
    /// Press at `from`, move a step along the straight line every frame, release at `to` in the
    /// first frame at least `seconds` after the press.
    void drag(When when, Vec2 from, Vec2 to, double seconds);
    void key(When when, Key key);

    /// Reads a script of JSON lines (doc/scripted_runs.md), one step per line, positions in
    /// viewport coordinates (x 0 at the left to 1 at the right, y 0 at the bottom to 1 at the
    /// top) converted to pixels of a screen of `screenSize`:
    /// {"t":0.5,"tap":[0.5,0.5]}, {"frame":3,"press":[x,y]}, {"t":1,"move":[x,y]},
    /// {"t":1.2,"release":[x,y]}, {"t":2,"drag":{"from":[x,y],"to":[x,y],"duration":0.5}},
    /// {"t":3,"key":"L"}. Blank lines and lines starting with "#" are skipped. Times, durations
    /// and frames beyond kLatestSeconds and kLatestFrame are bad lines. On a bad line nothing is
    /// added and `errors` gets "<name>:<line>: <what is wrong>" for every bad line.
    bool readJsonLines(std::string_view text, std::string_view name, Vec2 screenSize,
                       std::vector<std::string>& errors);

    /// When the last step not yet fired is over (a drag's release included), taking frame
    /// numbers at `frameLength` each; 0 when nothing is left. Steps added in code beyond the
    /// tick range make it the largest tick, never an early one.
    [[nodiscard]] Ticks lastMoment(Ticks frameLength) const;

    /// Steps not yet fired (a drag counts until it releases).
    [[nodiscard]] std::size_t pendingCount() const { return steps_.size() + drags_.size() + taps_.size(); }

    void poll(World& world, std::vector<InputEvent>& out) override;

  private:
    enum class Action : std::uint8_t { Tap, Press, Move, Release, Drag, Key };
    struct Step {
        When when;
        Action action;
        Vec2 position{0.0f};
        Vec2 to{0.0f};
        double seconds = 0.0;
        Key key = Key::A;
    };
    struct ActiveDrag {
        Ticks start;
        Ticks end;
        Vec2 from;
        Vec2 to;
    };

    /// One script line's step; what is wrong with it goes to `problems`.
    static Step readStep(const nlohmann::json& line, Vec2 screenSize, std::vector<std::string>& problems);
    static void readDrag(const nlohmann::json& drag, Vec2 screenSize, Step& step,
                         std::vector<std::string>& problems);

    void add(Step step) { steps_.push_back(step); }
    void fire(const Step& step, Ticks now, std::vector<InputEvent>& out);

    std::vector<Step> steps_;
    std::vector<ActiveDrag> drags_;
    /// Releases of taps pressed in the previous sample.
    std::vector<Vec2> taps_;
};

}  // namespace ys
