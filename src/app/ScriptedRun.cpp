#include "app/ScriptedRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <typeindex>
#include <utility>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/data/Store.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/world/World.h"

namespace ys::app {
namespace {

/// One watched value: where it lives and how to read it.
struct Watch {
    enum class Kind : std::uint8_t { Field, Transform, Active, Store, Log, Scene };

    /// The path as given on the command line, and as printed.
    std::string path;
    Kind kind = Kind::Field;
    std::string objectPath;
    /// Set for a component field.
    const ComponentType* type = nullptr;
    /// The field name, "transform.<value>", or the store key.
    std::string field;
    nlohmann::json last;
    /// For the scene watch: a reload prints the same name again.
    int scenesLoaded = 0;
};

constexpr const char* kTransformValues[] = {"position", "localPosition", "rotation", "localRotation",
                                            "localScale"};

/// A path of names from a scene root, or a single name found anywhere (active objects first).
/// Inactive objects count: a hidden screen is worth watching too.
SceneObject* findObject(World& world, std::string_view path) {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const auto& root : world.roots()) {
        if (root->name() != first) continue;
        if (rest.empty()) return root.get();
        if (SceneObject* o = root->findChild(rest)) return o;
    }
    if (slash != std::string_view::npos) return nullptr;
    if (SceneObject* active = world.find(path)) return active;
    SceneObject* found = nullptr;
    world.forEachObject([&](SceneObject& o) {
        if (found == nullptr && o.name() == path) found = &o;
    });
    return found;
}

Component* findComponent(SceneObject& object, const ComponentType& type) {
    for (const auto& c : object.components())
        if (std::type_index(typeid(*c)) == type.type) return c.get();
    return nullptr;
}

nlohmann::json vec3(const Vec3& v) {
    return {v.x, v.y, v.z};
}

/// A stored value as JSON: an int, a float or a string; null while the key is absent.
nlohmann::json storedValue(const std::vector<Store::Entry>& entries, const std::string& key) {
    for (const Store::Entry& e : entries) {
        if (e.key != key) continue;
        // The store writes the shortest text that reads back as the same value, so reading it as
        // a double prints 1.1, not 1.100000023841858.
        if (e.type == "int") return std::stoll(e.value);
        if (e.type == "float") return std::stod(e.value);
        return e.value;
    }
    return nullptr;
}

nlohmann::json readWatch(World& world, const Watch& w, const std::vector<Store::Entry>& stored) {
    if (w.kind == Watch::Kind::Store) return storedValue(stored, w.field);
    if (w.kind == Watch::Kind::Scene) return world.scenes().activeSceneName();
    SceneObject* object = findObject(world, w.objectPath);
    if (object == nullptr) return nullptr;
    if (w.kind == Watch::Kind::Active) return object->activeSelf();
    if (w.kind == Watch::Kind::Transform) {
        const Transform& t = object->transform();
        if (w.field == "transform.position") return vec3(t.position());
        if (w.field == "transform.localPosition") return vec3(t.localPosition());
        if (w.field == "transform.rotation") return vec3(t.eulerAngles());
        if (w.field == "transform.localRotation") return vec3(t.localEulerAngles());
        return vec3(t.localScale());
    }
    const Component* component = findComponent(*object, *w.type);
    return component != nullptr ? fieldToJson(*component, w.field, world.registry()) : nlohmann::json();
}

std::optional<Watch> parseWatch(const std::string& text, const ComponentRegistry& registry,
                                std::string& error) {
    Watch w;
    w.path = text;
    if (text == "log") {
        w.kind = Watch::Kind::Log;
        return w;
    }
    if (text == "scene") {
        w.kind = Watch::Kind::Scene;
        return w;
    }
    if (text.starts_with("store:")) {
        w.kind = Watch::Kind::Store;
        w.field = text.substr(6);
        if (w.field.empty()) {
            error = "\"" + text + "\": expected a store key after \"store:\"";
            return std::nullopt;
        }
        return w;
    }
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error =
            "expected OBJECT:Component.field, OBJECT:transform.position, OBJECT:active, store:KEY, scene or "
            "log, "
            "got \"" +
            text + "\"";
        return std::nullopt;
    }
    w.objectPath = text.substr(0, colon);
    const std::string what = text.substr(colon + 1);
    if (what == "active") {
        w.kind = Watch::Kind::Active;
        return w;
    }
    const auto dot = what.find('.');
    if (dot == std::string::npos) {
        error = "\"" + text + "\": expected Component.field after the colon";
        return std::nullopt;
    }
    const std::string typeName = what.substr(0, dot);
    const std::string field = what.substr(dot + 1);
    if (typeName == "transform") {
        for (const char* v : kTransformValues) {
            if (field != v) continue;
            w.kind = Watch::Kind::Transform;
            w.field = what;
            return w;
        }
        error = "\"" + text +
                "\": a transform has position, localPosition, rotation, localRotation and localScale";
        return std::nullopt;
    }
    w.type = registry.find(typeName);
    if (w.type == nullptr) {
        error = "\"" + text + "\": no component type \"" + typeName + "\"";
        return std::nullopt;
    }
    if (w.type->fields->find(field) == nullptr) {
        const std::string near = w.type->fields->nearestName(field);
        error = "\"" + text + "\": " + typeName + " has no field \"" + field + "\"" +
                (near.empty() ? std::string() : " (did you mean \"" + near + "\"?)");
        return std::nullopt;
    }
    w.field = field;
    return w;
}

/// Why a watch names nothing in the loaded scene, or empty when it names something.
std::string missingTarget(World& world, const Watch& w, const std::string& scene) {
    if (w.kind == Watch::Kind::Store || w.kind == Watch::Kind::Log || w.kind == Watch::Kind::Scene) return {};
    SceneObject* object = findObject(world, w.objectPath);
    if (object == nullptr)
        return "\"" + w.path + "\": scene \"" + scene + "\" has no object \"" + w.objectPath + "\"";
    if (w.kind == Watch::Kind::Field && findComponent(*object, *w.type) == nullptr)
        return "\"" + w.path + "\": \"" + w.objectPath + "\" has no " + w.type->name + " component";
    return {};
}

/// Float fields reach JSON as the double nearest the float (0.0006666779518127441); this gives
/// them the shortest text that reads back as the same float (0.00066667795), as designers
/// write them. Numbers that are not floats are left alone.
void shortenFloats(nlohmann::json& value) {
    if (value.is_structured()) {
        for (auto& element : value) shortenFloats(element);
        return;
    }
    if (!value.is_number_float()) return;
    const double wide = value.get<double>();
    const auto narrow = static_cast<float>(wide);
    if (!std::isfinite(narrow) || static_cast<double>(narrow) != wide) return;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, narrow).ptr;
    value = std::strtod(std::string(text, end).c_str(), nullptr);
}

/// Clears a pointer when it goes out of scope, before what it points to goes.
struct ForgetOnExit {
    const World*& pointer;
    ~ForgetOnExit() { pointer = nullptr; }
};

constexpr int kSmallestScreen = 16;
constexpr int kLargestScreen = 8192;

/// Fills in what the command line leaves out (the scene, the seed, the screen) from the script's
/// recording header. The exit code: 0 to run on; 1 for a malformed header; 2 when no scene is
/// known. A flag given wins over the header; where they differ, that is one line on `err`, since
/// the replay may then leave the recorded session.
int takeFromHeader(const std::string& script, const std::string& file, CommonOptions& common,
                   RunOptions& options, std::ostream& err) {
    std::string error;
    const std::optional<InputRecording::Replay> replay = InputRecording::readReplay(script, error);
    for (const auto& [key, size] : {std::pair{"width", replay ? replay->width : std::nullopt},
                                    std::pair{"height", replay ? replay->height : std::nullopt}}) {
        if (error.empty() && size && (*size < kSmallestScreen || *size > kLargestScreen))
            error = "the recording header's \"" + std::string(key) + "\" must be from " +
                    std::to_string(kSmallestScreen) + " to " + std::to_string(kLargestScreen) +
                    " pixels, got " + std::to_string(*size);
    }
    if (!error.empty()) {
        err << "yearshot: " << file << ":1: " << error << '\n';
        return 1;
    }
    if (replay) {
        std::string recorded;
        std::string given;
        const auto differs = [&](const std::string& header, const std::string& flag) {
            recorded += (recorded.empty() ? "" : ", ") + header;
            given += (given.empty() ? "" : ", ") + flag;
        };
        if (replay->scene && options.scene.empty()) {
            options.scene = *replay->scene;
        } else if (replay->scene && options.scene != *replay->scene) {
            differs("scene " + *replay->scene, "--scene " + options.scene);
        }
        if (replay->seed && !common.seed) {
            common.seed = replay->seed;
        } else if (replay->seed && *common.seed != *replay->seed) {
            differs("seed " + std::to_string(*replay->seed), "--seed " + std::to_string(*common.seed));
        }
        for (const auto& [name, flag, header] : {std::tuple{"width", &options.width, replay->width},
                                                 std::tuple{"height", &options.height, replay->height}}) {
            if (header && *flag == 0) {
                *flag = *header;
            } else if (header && *flag != *header) {
                differs(std::string(name) + " " + std::to_string(*header),
                        "--" + std::string(name) + " " + std::to_string(*flag));
            }
        }
        if (!recorded.empty())
            err << "yearshot: note: \"" << file << "\" was recorded with " << recorded
                << "; playing with the command line's " << given << '\n';
    }
    if (options.scene.empty()) {
        err << "yearshot: run needs --scene, since \"" << file
            << "\" has no recording header that names one (see yearshot run --help)\n";
        return 2;
    }
    return 0;
}

/// The file of frame `frame` in the --frames folder.
std::filesystem::path framePicture(const std::string& folder, std::int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    return std::filesystem::path(folder) / name;
}

/// Game time for the output, rounded so lines read 0.5167, not 0.5166666666666667.
double printedSeconds(Ticks now) {
    return std::round(secondsFromTicks(now) * 10000.0) / 10000.0;
}

}  // namespace

int runScripted(const CommonOptions& commonGiven, const RunOptions& given, std::ostream& out,
                std::ostream& err) {
    // Keys in a fixed order (t, path, value), so lines read well and compare as text.
    const World* clock = nullptr;
    Ticks lastTime = 0;
    // Each line is flushed as it is printed, so a pipe sees the run as it goes.
    const auto line = [&](const std::string& path, const nlohmann::json& value) {
        if (clock != nullptr) lastTime = clock->now();
        nlohmann::ordered_json j;
        j["t"] = printedSeconds(lastTime);
        j["path"] = path;
        nlohmann::json shown = value;
        shortenFloats(shown);
        j["value"] = shown;
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    };
    bool printLog = false;
    // Installed first, so even the lines of setting up and tearing down go to the run's streams.
    log::ScopedSink logs([&](std::string_view logLine) {
        if (printLog)
            line("log", std::string(logLine));
        else
            err << logLine << '\n';
    });

    // Before the World: the recording header may name its seed.
    std::ifstream file(given.input, std::ios::binary);
    if (!file) {
        err << "yearshot: cannot read the input script \"" << given.input << "\"\n";
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    CommonOptions common = commonGiven;
    RunOptions options = given;
    if (const int code = takeFromHeader(text.str(), given.input, common, options, err); code != 0)
        return code;

    AppContext app(common, Reproducible::Yes);
    World& world = *app.world;
    clock = &world;
    // Lines logged while the World is torn down keep the time of the last frame.
    const ForgetOnExit forgetClock{clock};

    std::vector<Watch> watches;
    for (const std::string& w : options.watch) {
        std::string error;
        auto watch = parseWatch(w, app.registry, error);
        if (!watch) {
            err << "yearshot: --watch " << error << '\n';
            return 1;
        }
        if (watch->kind == Watch::Kind::Log)
            printLog = true;
        else
            watches.push_back(std::move(*watch));
    }

    Device& device = Device::of(world);
    if (options.width > 0 && options.height > 0) device.setScreenSize(options.width, options.height);
    const Vec2 screen(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    std::vector<std::string> errors;
    if (!script.readJsonLines(text.str(), options.input, screen, errors)) {
        for (const std::string& e : errors) err << e << '\n';
        return 1;
    }
    const Ticks end = options.until > 0.0
                          ? ticksFromSeconds(options.until)
                          : script.lastMoment(world.fixedFrameTicks()) + ticksFromSeconds(1.0);
    if (options.pictures.wantsPictures() && !picturesPossible(options.pictures, secondsFromTicks(end), err))
        return 1;
    const bool framesWanted = !options.frames.empty();
    if (framesWanted) {
        WindowRunOptions frames;
        frames.screenshotDir = options.frames;
        if (!picturesPossible(frames, std::nullopt, err)) return 1;
    }

    // Before the scene, so an advert or banner asked for from its first frame is a card too.
    std::optional<AdCards> adCards;
    if (options.pictures.adCards) adCards.emplace(world);
    if (!world.scenes().loadScene(options.scene)) {
        err << "yearshot: cannot open scene \"" << options.scene << "\""
            << (Assets::validName(options.scene)
                    ? ""
                    : ": scenes are named by name, such as \"Level1\", not by path")
            << '\n';
        return 1;
    }
    // A path that names nothing would print null for the whole run: a typo, said at once.
    for (const Watch& w : watches) {
        if (const std::string problem = missingTarget(world, w, options.scene); !problem.empty()) {
            err << "yearshot: --watch " << problem << '\n';
            return 1;
        }
    }
    const bool readsStore = std::any_of(watches.begin(), watches.end(),
                                        [](const Watch& w) { return w.kind == Watch::Kind::Store; });
    const auto report = [&](bool always) {
        const std::vector<Store::Entry> stored =
            readsStore ? world.store().all() : std::vector<Store::Entry>();
        for (Watch& w : watches) {
            nlohmann::json value = readWatch(world, w, stored);
            const bool reloaded =
                w.kind == Watch::Kind::Scene && world.scenes().scenesLoaded() != w.scenesLoaded;
            w.scenesLoaded = world.scenes().scenesLoaded();
            if (!always && !reloaded && value == w.last) continue;
            w.last = value;
            line(w.path, value);
        }
    };
    report(true);
    std::unique_ptr<HeadlessPictures> pictures;
    if (options.pictures.wantsPictures() || framesWanted) {
        // The same screen the script's positions are converted to.
        pictures =
            HeadlessPictures::open(world, device.screenWidth(), device.screenHeight(), options.pictures, err);
        if (!pictures) return 1;
    }
    while (world.now() < end) {
        world.runFrame();
        report(false);
        if (pictures && !pictures->afterFrame(err)) return 1;
        if (framesWanted && world.frameCount() % options.frameEvery == 0 &&
            !pictures->writeFrame(framePicture(options.frames, world.frameCount()), err))
            return 1;
    }
    if (pictures && !pictures->finish(err)) return 1;
    pictures.reset();
    world.appQuit();
    return 0;
}

void addRunCommand(CLI::App& cli, const CommonOptions& common, std::ostream& out, std::ostream& err,
                   std::function<int()>& action) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* run =
        cli.add_subcommand("run", "Run a scene headless with scripted input, printing watched values");
    run->add_option("--scene", options->scene, "Scene to run (default: the one the recording header names)");
    run->add_option("--input", options->input, "JSON-lines input script (doc/scripted_runs.md)")
        ->required()
        ->type_name("FILE");
    run->add_option(
           "--watch", options->watch,
           "OBJECT:Component.field, OBJECT:transform.position, OBJECT:active, store:KEY, scene or log")
        ->type_name("PATH");
    // Option texts keep the checks and needs out of the left column (see `play`).
    run->add_option("--width", options->width, "Screen width in pixels (default: the recording's, or 1080)")
        ->check(CLI::Range(kSmallestScreen, kLargestScreen))
        ->option_text("PIXELS");
    run->add_option("--height", options->height,
                    "Screen height in pixels (default: the recording's, or 1920)")
        ->check(CLI::Range(kSmallestScreen, kLargestScreen))
        ->option_text("PIXELS");
    run->add_option("--until", options->until,
                    "Game seconds to run (default: one after the script's last step)")
        ->check(CLI::PositiveNumber)
        ->option_text("SECONDS");
    CLI::Option* shot =
        run->add_option("--screenshot", options->pictures.screenshot, "Write a PNG of one frame")
            ->type_name("FILE");
    run->add_option("--at", options->pictures.at, "Game time of the --screenshot frame")
        ->check(CLI::NonNegativeNumber)
        ->needs(shot)
        ->option_text("SECONDS");
    CLI::Option* dir = run->add_option("--screenshot-dir", options->pictures.screenshotDir,
                                       "Write PNGs of frames into this folder")
                           ->type_name("DIR");
    run->add_option("--every", options->pictures.every,
                    "Seconds of game time between --screenshot-dir frames")
        ->check(CLI::PositiveNumber)
        ->needs(dir)
        ->option_text("SECONDS");
    CLI::Option* frames =
        run->add_option("--frames", options->frames,
                        "Write a PNG of every frame (or every --frame-every'th) into this folder")
            ->type_name("DIR");
    run->add_option("--frame-every", options->frameEvery, "Frames between --frames pictures (default 1)")
        ->check(CLI::Range(1, 1000000))
        ->needs(frames)
        ->option_text("N");
    run->add_flag("--ad-cards", options->pictures.adCards,
                  "Show adverts and the banner as placeholder cards, as a window does (they wait for taps)");
    addQualityOption(*run, options->pictures);
    run->callback([options, &common, &out, &err, &action] {
        action = [options, &common, &out, &err] { return runScripted(common, *options, out, err); };
    });
}

}  // namespace ys::app
