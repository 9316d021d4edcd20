#include "app/ScriptedRun.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <typeindex>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/scene/SceneManager.h"

namespace ys::app {
namespace {

/// One watched value: where it lives and how to read it.
struct Watch {
    std::string text;
    std::string objectPath;
    /// Set for a component field; null for the object's own values.
    const ComponentType* type = nullptr;
    /// A field name, "transform.<value>" or "active".
    std::string field;
    nlohmann::json last;
};

constexpr const char* kTransformValues[] = {"position", "localPosition", "rotation", "localRotation",
                                            "localScale"};

/// Also finds inactive objects: a hidden screen is worth watching too.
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

nlohmann::json vec3(const Vec3& v) {
    return {v.x, v.y, v.z};
}

nlohmann::json readWatch(World& world, const Watch& w) {
    SceneObject* object = findObject(world, w.objectPath);
    if (object == nullptr) return nullptr;
    if (w.type == nullptr) {
        const Transform& t = object->transform();
        if (w.field == "active") return object->activeSelf();
        if (w.field == "transform.position") return vec3(t.position());
        if (w.field == "transform.localPosition") return vec3(t.localPosition());
        if (w.field == "transform.rotation") return vec3(t.eulerAngles());
        if (w.field == "transform.localRotation") return vec3(t.localEulerAngles());
        return vec3(t.localScale());
    }
    for (const auto& c : object->components())
        if (std::type_index(typeid(*c)) == w.type->type) return fieldToJson(*c, w.field);
    return nullptr;
}

std::optional<Watch> parseWatch(const std::string& text, const ComponentRegistry& registry,
                                std::string& error) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "expected ObjectPath:ComponentType.field (or ObjectPath:transform.position), got \"" + text +
                "\"";
        return std::nullopt;
    }
    Watch w;
    w.text = text;
    w.objectPath = text.substr(0, colon);
    const std::string what = text.substr(colon + 1);
    if (what == "active") {
        w.field = what;
        return w;
    }
    const auto dot = what.find('.');
    if (dot == std::string::npos) {
        error = "\"" + text + "\": expected ComponentType.field after the colon";
        return std::nullopt;
    }
    const std::string typeName = what.substr(0, dot);
    const std::string field = what.substr(dot + 1);
    if (typeName == "transform") {
        for (const char* v : kTransformValues) {
            if (field != v) continue;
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

/// Game time for the output, rounded so lines read 0.5167, not 0.5166666666666667.
double printedSeconds(Ticks now) {
    return std::round(secondsFromTicks(now) * 10000.0) / 10000.0;
}

}  // namespace

int runScripted(const CommonOptions& common, const RunOptions& options, std::ostream& out,
                std::ostream& err) {
    AppContext app(common, Reproducible::Yes);
    World& world = *app.world;
    const ComponentRegistry& registry = app.registry;

    std::ifstream file(options.input, std::ios::binary);
    if (!file) {
        err << "yearshot: cannot read the input script \"" << options.input << "\"\n";
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    std::vector<std::string> errors;
    if (!script.readJsonLines(text.str(), options.input, errors)) {
        for (const std::string& e : errors) err << e << '\n';
        return 1;
    }

    std::vector<Watch> watches;
    for (const std::string& w : options.watch) {
        std::string error;
        auto watch = parseWatch(w, registry, error);
        if (!watch) {
            err << "yearshot: --watch " << error << '\n';
            return 1;
        }
        watches.push_back(std::move(*watch));
    }

    // Keys in a fixed order (time first), so lines read well and compare as text.
    const auto line = [&](const char* key, const nlohmann::json& value,
                          const nlohmann::json* extra = nullptr) {
        nlohmann::ordered_json j;
        j["t"] = printedSeconds(world.now());
        j["frame"] = world.frameCount();
        j[key] = value;
        if (extra != nullptr) j["value"] = *extra;
        out << j.dump() << '\n';
    };
    log::ScopedSink logs([&](std::string_view logLine) { line("log", std::string(logLine)); });

    if (!world.scenes().loadScene(options.scene)) {
        err << "yearshot: cannot open scene \"" << options.scene << "\"\n";
        return 1;
    }
    const auto report = [&](bool always) {
        for (Watch& w : watches) {
            nlohmann::json value = readWatch(world, w);
            if (!always && value == w.last) continue;
            w.last = value;
            line("watch", w.text, &value);
        }
    };
    report(true);
    std::unique_ptr<HeadlessPictures> pictures;
    if (options.pictures.wantsPictures()) {
        // The same 1080 x 1920 screen the script's positions are given on.
        pictures = HeadlessPictures::open(world, 1080, 1920, options.pictures, err);
        if (!pictures) return 1;
    }
    const Ticks end = options.until > 0.0
                          ? ticksFromSeconds(options.until)
                          : script.lastMoment(world.fixedFrameTicks()) + ticksFromSeconds(1.0);
    while (world.now() < end) {
        world.runFrame();
        report(false);
        if (pictures) pictures->afterFrame();
    }
    pictures.reset();
    world.appQuit();
    return 0;
}

void addRunCommand(CLI::App& cli, const CommonOptions& common, std::ostream& out, std::ostream& err,
                   std::function<int()>& action) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* run =
        cli.add_subcommand("run", "Run a scene headless with scripted input, printing watched values");
    run->add_option("--scene", options->scene, "Scene to run")->required();
    run->add_option("--input", options->input, "JSON-lines input script (doc/scripted_runs.md)")
        ->required()
        ->type_name("FILE");
    run->add_option("--watch", options->watch,
                    "ObjectPath:ComponentType.field or ObjectPath:transform.position")
        ->type_name("PATH...");
    run->add_option("--until", options->until,
                    "Game seconds to run (default: one after the script's last step)")
        ->check(CLI::PositiveNumber)
        ->type_name("SECONDS");
    run->add_option("--screenshot", options->pictures.screenshot, "Write a PNG of one frame")
        ->type_name("FILE");
    run->add_option("--at", options->pictures.at, "Game time of the --screenshot frame")
        ->check(CLI::NonNegativeNumber)
        ->type_name("SECONDS");
    run->add_option("--screenshot-dir", options->pictures.screenshotDir,
                    "Write PNGs of frames into this folder")
        ->type_name("DIR");
    run->add_option("--every", options->pictures.every,
                    "Seconds of game time between --screenshot-dir frames")
        ->check(CLI::PositiveNumber)
        ->type_name("SECONDS");
    run->callback([options, &common, &out, &err, &action] {
        action = [options, &common, &out, &err] { return runScripted(common, *options, out, err); };
    });
}

}  // namespace ys::app
