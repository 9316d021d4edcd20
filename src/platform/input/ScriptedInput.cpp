/*
 * Plays timed steps as mouse and key events, with steps coming from code or from a script of JSON
 * lines. Reading parses each line into a step with pixel positions and adds them to the waiting
 * list only when the whole script is good. Each poll then releases the taps of the previous
 * sample, advances the running drags and last fires the steps that are due, which may start new
 * taps and drags. That order keeps a release ahead of a new press in the same frame.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/data/JsonFile.h"
#include "platform/data/JsonText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/world/World.h"

namespace ys {
namespace {

// Scripted pointer events all carry the mouse's id, so they act as one pointer: InputSystem drops
// a press that arrives while an earlier one is still held.
InputEvent pointerEvent(InputEvent::Kind kind, Vec2 position) {
    InputEvent e;
    e.kind = kind;
    e.pointer = InputEvent::kMouse;
    e.position = position;
    return e;
}

// Both stop at the end of the tick range: a step added in code far enough ahead then waits for
// ever instead of wrapping round to the first frame.
Ticks laterBy(Ticks at, Ticks length) {
    // On overflow the sum is replaced by the largest tick, so a drag's end can't land before its
    // start.
    Ticks sum = 0;
    return __builtin_add_overflow(at, length, &sum) ? std::numeric_limits<Ticks>::max() : sum;
}

Ticks frameStart(std::int64_t frame, Ticks frameLength) {
    Ticks product = 0;
    return __builtin_mul_overflow(frame, frameLength, &product) ? std::numeric_limits<Ticks>::max() : product;
}

// A frame number of 0 or more takes precedence over the time. Comparing with >= rather than ==
// lets a step whose frame has passed still fire at the next sample, which is how When::nextFrame,
// being frame 0, works.
bool due(const When& when, const World& world) {
    return when.frameNumber >= 0 ? world.frameCount() >= when.frameNumber : world.now() >= when.at;
}

/// A viewport point [x, y] with both in 0..1, as pixels of `screen`.
bool readPoint(const nlohmann::json& j, Vec2 screen, Vec2& out) {
    // The types are checked first because get<double>() throws on a value that is not a number.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    const double x = j[0].get<double>();
    const double y = j[1].get<double>();
    // Also refuses NaN, and the pixel positions an older script would give.
    if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0)) return false;
    out = screenFromViewport(Vec2(static_cast<float>(x), static_cast<float>(y)), screen);
    return true;
}

// Cast to an integer so that messages say 1000000 and not 1000000.000000.
const std::string kLatestText = std::to_string(static_cast<std::int64_t>(ScriptedInput::kLatestSeconds));

/// A time or duration of a script line: a number of seconds within the script's reach (this also
/// refuses NaN and infinities).
bool isSeconds(const nlohmann::json& value) {
    if (!value.is_number()) return false;
    const double seconds = value.get<double>();
    return seconds >= 0.0 && seconds <= ScriptedInput::kLatestSeconds;
}

/// A frame number of a script line. Integers past the int64 range arrive unsigned, and 1e18 as
/// a float: neither is a frame.
bool isFrame(const nlohmann::json& value) {
    // The JSON library's parser stores non-negative integers as unsigned, so 3 is judged here, -1
    // by the signed test below, and 3.0 is refused as a float. The limit is compared before any
    // narrowing to int64.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(ScriptedInput::kLatestFrame);
    if (!value.is_number_integer()) return false;
    const std::int64_t frame = value.get<std::int64_t>();
    return frame >= 0 && frame <= ScriptedInput::kLatestFrame;
}

std::string pointProblem(const std::string& key, const nlohmann::json& value) {
    return "\"" + key + "\" must be a viewport point [x, y] with x and y from 0 to 1, got " +
           describeValue(value);
}

}  // namespace

void ScriptedInput::tap(When when, Vec2 position) {
    add({when, Action::Tap, position});
}
void ScriptedInput::press(When when, Vec2 position) {
    add({when, Action::Press, position});
}
void ScriptedInput::move(When when, Vec2 position) {
    add({when, Action::Move, position});
}
void ScriptedInput::release(When when, Vec2 position) {
    add({when, Action::Release, position});
}
void ScriptedInput::drag(When when, Vec2 from, Vec2 to, double seconds) {
    // A negative duration counts as 0, which fire later stretches to one tick.
    add({when, Action::Drag, from, to, std::max(seconds, 0.0)});
}
void ScriptedInput::key(When when, Key key) {
    Step step{when, Action::Key};
    step.key = key;
    add(step);
}

Ticks ScriptedInput::lastMoment(Ticks frameLength) const {
    Ticks last = 0;
    for (const Step& s : steps_) {
        // Frame steps are converted to time so both kinds compare: with frames of length L, a tap
        // in frame 3 starts at 3L and, held for one frame, is over at 4L. Steps other than taps
        // and drags take no time.
        const Ticks at = s.when.frameNumber >= 0 ? frameStart(s.when.frameNumber, frameLength) : s.when.at;
        const Ticks length = s.action == Action::Drag  ? ticksFromSeconds(s.seconds)
                             : s.action == Action::Tap ? frameLength
                                                       : 0;
        last = std::max(last, laterBy(at, length));
    }
    // Drags already running have left the step list, so their ends are counted separately.
    for (const ActiveDrag& d : drags_) last = std::max(last, d.end);
    return last;
}

void ScriptedInput::poll(World& world, std::vector<InputEvent>& out) {
    const Ticks now = world.now();
    // Releases first: they belong to presses of an earlier frame.
    for (Vec2 p : taps_) out.push_back(pointerEvent(InputEvent::Kind::PointerUp, p));
    // Emptied before the steps fire, so a tap fired in this call stays in the list and is released
    // by the next one.
    taps_.clear();
    for (auto it = drags_.begin(); it != drags_.end();) {
        // A finished drag sends only its release, at the exact end point, however far past the end
        // this sample falls.
        if (now >= it->end) {
            out.push_back(pointerEvent(InputEvent::Kind::PointerUp, it->to));
            it = drags_.erase(it);
            continue;
        }
        // The share of the drag's time that has passed: from 2 s to 2.5 s, a sample at 2.125 s
        // gives 0.25, a quarter of the way. The divisor is never zero, since fire makes a drag
        // last at least one tick.
        const double f = static_cast<double>(now - it->start) / static_cast<double>(it->end - it->start);
        out.push_back(pointerEvent(InputEvent::Kind::PointerMove,
                                   it->from + (it->to - it->from) * static_cast<float>(f)));
        ++it;
    }
    // Runs after the drag loop, so a drag started here gets its first move or its release in the
    // next sample, not in the frame of its press.
    for (auto it = steps_.begin(); it != steps_.end();) {
        if (!due(it->when, world)) {
            ++it;
            continue;
        }
        fire(*it, now, out);
        // Erasing in place keeps the order of the remaining steps, and fire doesn't touch this
        // list, so the iterator stays valid until here.
        it = steps_.erase(it);
    }
}

void ScriptedInput::fire(const Step& step, Ticks now, std::vector<InputEvent>& out) {
    switch (step.action) {
        case Action::Tap:
            out.push_back(pointerEvent(InputEvent::Kind::PointerDown, step.position));
            taps_.push_back(step.position);
            return;
        case Action::Press:
            out.push_back(pointerEvent(InputEvent::Kind::PointerDown, step.position));
            return;
        case Action::Move:
            out.push_back(pointerEvent(InputEvent::Kind::PointerMove, step.position));
            return;
        case Action::Release:
            out.push_back(pointerEvent(InputEvent::Kind::PointerUp, step.position));
            return;
        case Action::Drag:
            out.push_back(pointerEvent(InputEvent::Kind::PointerDown, step.position));
            // Timed from the sample that fires it, not from the step's nominal moment, so a drag
            // that starts late still lasts its full duration. The minimum of one tick keeps the
            // end after the start.
            drags_.push_back({now, laterBy(now, std::max<Ticks>(ticksFromSeconds(step.seconds), 1)),
                              step.position, step.to});
            return;
        case Action::Key: {
            InputEvent e;
            e.kind = InputEvent::Kind::KeyDown;
            e.key = step.key;
            out.push_back(e);
            return;
        }
    }
}

Vec2 screenFromViewport(Vec2 viewport, Vec2 screenSize) {
    // Viewport y counts up and pixel y counts down, hence the flip: on an 800 by 600 screen,
    // (0.25, 0.75) becomes (200, 150).
    return Vec2(viewport.x * screenSize.x, (1.0f - viewport.y) * screenSize.y);
}

bool ScriptedInput::readJsonLines(std::string_view text, std::string_view name, Vec2 screenSize,
                                  std::vector<std::string>& errors) {
    // The caller's list may already hold errors, so success is judged by whether this call added
    // more.
    const std::size_t errorsBefore = errors.size();
    std::vector<Step> read;
    int lineNumber = 0;
    std::size_t start = 0;
    // The <= gives the text after the last newline a pass of its own, even when empty. Such a pass
    // sets the start one past the size, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Trimming comes before the test for "#", so indented comments are skipped too, and files
        // with CRLF line ends read the same. Skipped lines still count in the line number.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;

        std::vector<std::string> problems;
        JsonProblem problem;
        const nlohmann::json j = parseJson(line, problem);
        if (j.is_discarded() && problem.length > 0) {
            // A number no double holds: say which.
            problems.push_back(problem.pointer + ": " + problem.message);
        } else if (j.is_discarded() || !j.is_object()) {
            problems.emplace_back("expected a JSON object such as {\"t\":0.5,\"tap\":[0.5,0.5]}");
        } else {
            const Step step = readStep(j, screenSize, problems);
            // A step with problems is not kept, but reading goes on so that later bad lines are
            // reported as well.
            if (problems.empty()) read.push_back(step);
        }
        for (const std::string& p : problems)
            errors.push_back(oneLine(std::string(name) + ":" + std::to_string(lineNumber) + ": " + p));
    }
    if (errors.size() != errorsBefore) return false;
    // Appended behind the steps already waiting, so those due in the same frame fire first and the
    // script's own steps keep their line order.
    steps_.insert(steps_.end(), read.begin(), read.end());
    return true;
}

ScriptedInput::Step ScriptedInput::readStep(const nlohmann::json& line, Vec2 screenSize,
                                            std::vector<std::string>& problems) {
    Step step{};
    bool timed = false;
    std::size_t actions = 0;
    for (const auto& [key, value] : line.items()) {
        if (key == "t" || key == "frame") {
            if (timed) problems.emplace_back("give either \"t\" or \"frame\", not both");
            // Set even when the value is bad, so a wrong time isn't also reported as a missing
            // one.
            timed = true;
            if (key == "t") {
                if (!isSeconds(value))
                    problems.push_back("\"t\" must be a number of seconds from 0 to " + kLatestText +
                                       ", got " + describeValue(value));
                else
                    step.when = When::seconds(value.get<double>());
            } else if (!isFrame(value)) {
                problems.push_back("\"frame\" must be a frame number from 0 to " +
                                   std::to_string(kLatestFrame) + ", got " + describeValue(value));
            } else {
                step.when = When::frame(value.get<std::int64_t>());
            }
        } else if (key == "tap" || key == "press" || key == "move" || key == "release") {
            // Counted before the value is checked, for the same reason. With two actions on a line
            // the later one overwrites the step, but the count then refuses the line.
            ++actions;
            step.action = key == "tap"     ? Action::Tap
                          : key == "press" ? Action::Press
                          : key == "move"  ? Action::Move
                                           : Action::Release;
            if (!readPoint(value, screenSize, step.position)) problems.push_back(pointProblem(key, value));
        } else if (key == "drag") {
            ++actions;
            step.action = Action::Drag;
            readDrag(value, screenSize, step, problems);
        } else if (key == "key") {
            ++actions;
            step.action = Action::Key;
            // A value that is not a string is treated like an unknown name, since
            // get<std::string>() would throw on it.
            const auto k = value.is_string() ? keyFromName(value.get<std::string>()) : std::nullopt;
            if (k)
                step.key = *k;
            else
                problems.push_back(
                    "\"key\" must name a key (\"A\"..\"Z\", \"0\"..\"9\", \"Space\", \"Enter\", \"Escape\", "
                    "\"Backspace\", \"Tab\", \"Left\", \"Right\", \"Up\", \"Down\"), got " +
                    describeValue(value));
        } else {
            // Refusing unknown keys makes a misspelt one an error instead of a silently ignored
            // part of the step.
            problems.push_back("unknown key \"" + key + "\"");
        }
    }
    if (!timed) problems.emplace_back("every line needs a time \"t\" (seconds) or a \"frame\" number");
    if (actions != 1)
        problems.emplace_back(
            "every line needs exactly one of \"tap\", \"press\", \"move\", \"release\", \"drag\", \"key\"");
    return step;
}

void ScriptedInput::readDrag(const nlohmann::json& drag, Vec2 screenSize, Step& step,
                             std::vector<std::string>& problems) {
    if (!drag.is_object()) {
        problems.push_back("\"drag\" must be {\"from\":[x,y],\"to\":[x,y],\"duration\":seconds}, got " +
                           describeValue(drag));
        return;
    }
    // Absent parts are reported here and bad values in the loop below, so each part gets one
    // complaint at most.
    for (const char* part : {"from", "to", "duration"})
        if (!drag.contains(part)) problems.push_back(std::string("\"drag\" needs \"") + part + "\"");
    for (const auto& [key, value] : drag.items()) {
        if (key == "from" || key == "to") {
            // The start goes into the step's position, where fire takes both the press point and
            // the drag's origin from.
            if (!readPoint(value, screenSize, key == "from" ? step.position : step.to))
                problems.push_back(pointProblem("drag/" + key, value));
        } else if (key == "duration") {
            if (!isSeconds(value))
                problems.push_back("\"drag/duration\" must be a number of seconds from 0 to " + kLatestText +
                                   ", got " + describeValue(value));
            else
                step.seconds = value.get<double>();
        } else {
            problems.push_back("unknown key \"drag/" + key +
                               "\" (a drag has \"from\", \"to\" and \"duration\")");
        }
    }
}

}  // namespace ys
