// Input scripts of scripted runs: read, then played for a few frames of a fresh world.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/input/InputRecording.h"
#include "platform/input/ScriptedInput.h"
#include "platform/world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ys::fuzz::quietLog();
    const std::string_view text = ys::fuzz::textOf(data, size);
    // A replay reads the recording header first, whatever its first line holds.
    std::string headerError;
    const auto replay = ys::InputRecording::readReplay(text, headerError);
    if (replay && !headerError.empty()) ys::fuzz::fault("input script", "a header read with an error");
    if (!headerError.empty()) ys::fuzz::expectOneLineErrors({headerError});

    ys::ScriptedInput script;
    std::vector<std::string> errors;
    const bool read = script.readJsonLines(text, "taps.jsonl", ys::Vec2(1080.0f, 1920.0f), errors);
    ys::fuzz::expectOneLineErrors(errors);
    if (read != errors.empty()) ys::fuzz::fault("input script", "the result disagrees with the errors");
    if (!read) {
        if (script.pendingCount() != 0) ys::fuzz::fault("input script", "a bad script added steps");
        return 0;
    }

    ys::World world;
    const ys::Ticks frame = world.fixedFrameTicks();
    if (script.lastMoment(frame) < 0) ys::fuzz::fault("input script", "its last moment is before the start");
    // The first frame, then halfway to the last step, then past it: drags are sampled mid-way
    // and at their end, however far off a script puts them.
    std::vector<ys::InputEvent> events;
    world.runFrame();
    script.poll(world, events);
    const ys::Ticks last = script.lastMoment(frame);
    world.runFrame(std::max<ys::Ticks>(1, (last - world.now()) / 2));
    script.poll(world, events);
    world.runFrame(std::max<ys::Ticks>(1, last - world.now() + 1));
    script.poll(world, events);
    return 0;
}
