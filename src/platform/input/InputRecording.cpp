/*
 * Writes key and pointer events as one JSON object per line below a header line, and reads that
 * header back. write() stamps a batch with the world's time and flushes it; once the stream fails,
 * good_ stays false and later batches are ignored. Times and coordinates are searched for values
 * that turn back into the same tick and pixel when read. readReplay() explains a malformed header,
 * while readHeader() just returns nothing.
 */
#include "platform/input/InputRecording.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/data/JsonText.h"
#include "platform/input/Key.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// Where the script reader puts coordinate `v` (read as a double, then a float).
float pixelAt(float v, float size, bool flip) {
    // Flipping measures from the opposite edge: 0.25 of 800 is pixel 200, or 600 when flipped.
    return flip ? (1.0f - v) * size : v * size;
}

/// The double with the shortest text whose float is `v`: the reader takes it back to `v`.
double shortestFor(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    // A plain widening of 0.1f would be written as 0.10000000149011612; going through its text
    // gives 0.1. The string supplies the terminator that to_chars leaves out and strtod needs.
    const double shortest = std::strtod(std::string(text, end).c_str(), nullptr);
    // Should the text not lead back to `v`, the widened float is used, which is exact.
    return static_cast<float>(shortest) == v ? shortest : static_cast<double>(v);
}

nlohmann::json point(Vec2 pixel, Vec2 screen) {
    // Only y is flipped, so script coordinates count up from the edge opposite pixel row 0.
    return {shortestFor(viewportCoordinate(pixel.x, screen.x, false)),
            shortestFor(viewportCoordinate(pixel.y, screen.y, true))};
}

}  // namespace

double scriptSeconds(Ticks now) {
    const double seconds = secondsFromTicks(now);
    double scale = 1.0;
    // Tries 0 to 9 decimals and takes the first that gives the same tick. For 1.5 s, no decimals
    // rounds to 2, another tick, so one decimal is tried and 1.5 is returned.
    for (int digits = 0; digits <= 9; ++digits, scale *= 10.0) {
        const double rounded = std::round(seconds * scale) / scale;
        if (ticksFromSeconds(rounded) == now) return rounded;
    }
    // No short form hit the tick, so the full value is written.
    return seconds;
}

float viewportCoordinate(float pixel, float size, bool flip) {
    // Written as a negated test so that a size that is not a number also ends here.
    if (!(size > 0.0f)) return 0.0f;
    // A pixel off the screen is clamped, so it is recorded at the nearest edge.
    const float first = std::clamp(flip ? 1.0f - pixel / size : pixel / size, 0.0f, 1.0f);
    // Division and the reader's multiplication each round: the float next to the quotient may be
    // the one that lands on the pixel. The nearest within a few steps either way is kept.
    float best = first;
    float bestMiss = std::fabs(pixelAt(first, size, flip) - pixel);
    // The targets lie outside 0 to 1, so nextafter walks down in the first pass and up in the
    // second.
    for (const float towards : {-1.0f, 2.0f}) {
        float v = first;
        // Ends at an exact hit, which also skips the second pass. Otherwise only a strictly
        // smaller miss replaces the best, so ties keep the value found earlier.
        for (int step = 0; step < 8 && bestMiss > 0.0f; ++step) {
            v = std::nextafter(v, towards);
            if (v < 0.0f || v > 1.0f) break;
            const float miss = std::fabs(pixelAt(v, size, flip) - pixel);
            if (miss < bestMiss) {
                best = v;
                bestMiss = miss;
            }
        }
    }
    return best;
}

InputRecording::InputRecording(std::filesystem::path file, std::ofstream stream)
    : file_(std::move(file)), stream_(std::move(stream)) {}

std::unique_ptr<InputRecording> InputRecording::open(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        why = "it is a folder";
        return nullptr;
    }
    // Cleared so that an error left by some earlier call is not given as the reason.
    errno = 0;
    // An existing file is emptied here, before any header is written.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        why = errno != 0 ? std::strerror(errno) : "it cannot be opened for writing";
        return nullptr;
    }
    return std::unique_ptr<InputRecording>(new InputRecording(file, std::move(stream)));
}

void InputRecording::writeHeader() {
    stream_ << kHeaderPrefix << about_.dump() << '\n' << std::flush;
    good_ = good_ && stream_.good();
}

void InputRecording::write(const World& world, std::span<const InputEvent> events, Vec2 screenSize) {
    if (!good_ || events.empty()) return;
    // All events in the batch share this one time.
    const double t = scriptSeconds(world.now());
    bool wrote = false;
    const auto line = [&](const char* action, nlohmann::json value) {
        // The ordered type keeps "t" first; the plain one sorts its keys and would put "key"
        // before it.
        nlohmann::ordered_json j;
        j["t"] = t;
        j[action] = std::move(value);
        stream_ << j.dump() << '\n';
        wrote = true;
    };
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::KeyDown:
                line("key", std::string(keyName(e.key)));
                break;
            case InputEvent::Kind::PointerDown:
                // One pointer is followed at a time. If a second finger goes down while the first
                // is held, its press, moves and release are all left out.
                if (primary_) break;
                primary_ = e.pointer;
                line("press", point(e.position, screenSize));
                break;
            case InputEvent::Kind::PointerMove:
                // The mouse moves the pointer with no button down too, as long as no finger has it.
                if (primary_ ? *primary_ == e.pointer : e.pointer == InputEvent::kMouse)
                    line("move", point(e.position, screenSize));
                break;
            case InputEvent::Kind::PointerUp:
                // Only the followed pointer's release is written, and it frees the place for the
                // next press.
                if (!primary_ || *primary_ != e.pointer) break;
                primary_.reset();
                line("release", point(e.position, screenSize));
                break;
        }
    }
    // A batch may hold nothing but ignored events, and then there is nothing to flush.
    if (!wrote) return;
    // Flushed per batch, so lines already recorded are in the file even if the program ends
    // abruptly.
    stream_.flush();
    good_ = stream_.good();
}

std::optional<InputRecording::Replay> InputRecording::readReplay(std::string_view script,
                                                                 std::string& error) {
    // An empty result with an empty error means the script has no header; with a message, the
    // header is wrong.
    error.clear();
    // Without a line break, find() gives npos and the whole script is taken as the first line.
    std::string_view first = script.substr(0, script.find('\n'));
    if (first.ends_with('\r')) first.remove_suffix(1);
    // Without its space the marker still means a header: a hand-edited one is checked, not skipped.
    const std::string_view marker = kHeaderPrefix.substr(0, kHeaderPrefix.size() - 1);
    if (!first.starts_with(marker)) return std::nullopt;
    const std::string_view text = first.substr(marker.size());
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    const nlohmann::json about = nlohmann::json::parse(text, nullptr, false);
    if (about.is_discarded() || !about.is_object()) {
        std::string_view got = text;
        while (got.starts_with(' ')) got.remove_prefix(1);
        // As a JSON string: the line's control characters and broken UTF-8 stay out of the message.
        error = "the recording header must be a JSON object after \"# recording:\", got " +
                describeValue(std::string(got));
        return std::nullopt;
    }
    Replay replay;
    const auto bad = [&](const char* key, const char* kind, const nlohmann::json& value) {
        error = "the recording header's \"" + std::string(key) + "\" must be " + kind + ", got " +
                describeValue(value);
        return std::nullopt;
    };
    // Each key is optional: a missing one leaves its field as Replay sets it, but a present one of
    // the wrong kind fails the whole header.
    if (const auto it = about.find("scene"); it != about.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            return bad("scene", "a scene name", *it);
        replay.scene = it->get<std::string>();
    }
    if (const auto it = about.find("seed"); it != about.end()) {
        // The reader keeps every whole number from 0 as unsigned; a negative one or 7.0 is none.
        if (!it->is_number_unsigned()) return bad("seed", "a whole number from 0", *it);
        replay.seed = it->get<std::uint64_t>();
    }
    for (const auto& [key, size] : {std::pair{"width", &replay.width}, std::pair{"height", &replay.height}}) {
        const auto it = about.find(key);
        if (it == about.end()) continue;
        // The upper bound comes before the conversion to int: 3000000000 is a valid unsigned
        // number but would not fit, so it is refused.
        const bool pixels = it->is_number_unsigned() && it->get<std::uint64_t>() >= 1 &&
                            it->get<std::uint64_t>() <= std::numeric_limits<int>::max();
        if (!pixels) return bad(key, "a whole number of pixels from 1", *it);
        *size = it->get<int>();
    }
    return replay;
}

std::optional<nlohmann::json> InputRecording::readHeader(std::string_view script) {
    const std::string_view first = script.substr(0, script.find('\n'));
    // Needs the full prefix with its space, so it is stricter than readReplay(). A carriage return
    // at the end does no harm, as JSON counts it as whitespace.
    if (!first.starts_with(kHeaderPrefix)) return std::nullopt;
    nlohmann::json about = nlohmann::json::parse(first.substr(kHeaderPrefix.size()), nullptr, false);
    if (about.is_discarded() || !about.is_object()) return std::nullopt;
    return about;
}

}  // namespace ys
