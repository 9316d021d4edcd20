/*
 * Carries out the commands the command line hands over: playing, checking data files, reading and
 * writing the store, listing component types and printing the event outbox. Each command takes
 * parsed options, writes results to one stream and messages to the other, and returns the exit
 * code. Playing and checking build an AppContext, the store and event commands open just the
 * store, and the component list needs neither. A game runs either through runWithWindow or by
 * stepping the world here, and both ways end in the same summary line when they succeed.
 */
#include "app/Commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <optional>

#include "app/AssetWatch.h"
#include "app/RemoteSettingKeys.h"
#include "app/StoreValueText.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/input/InputRecording.h"
#include "platform/physics/LayerTable.h"
#include "platform/render/Material.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/BuildSettings.h"

namespace ys::app {
namespace {

/// The data directory's store, or null (with a message on `err`) when it cannot be opened: a
/// stand-in in memory would read as empty and forget what is written.
std::unique_ptr<Store> openStore(const CommonOptions& common, std::ostream& err) {
    // A failed open shows as a store that is not persistent, not as a null pointer, so
    // persistent() is the test that matters. Callers get null instead and return 1.
    auto store = Store::open(dataDirectory(common) / "store.db");
    if (store->persistent()) return store;
    err << "yearshot: the store in " << dataDirectory(common) << " cannot be opened\n";
    return nullptr;
}

/// The remote settings a run reads: --remote-settings, else the data directory's copy if there
/// is one.
std::optional<std::filesystem::path> remoteSettingsInUse(const CommonOptions& common) {
    // A named file is returned without a look at the disk, so a wrong path reaches the validator
    // instead of silently giving way to the data directory's copy.
    if (!common.remoteSettings.empty()) return common.remoteSettings;
    const std::filesystem::path copy = dataDirectory(common) / "remote-settings.json";
    std::error_code ec;
    // The overload with an error code does not throw: a folder that cannot be read counts as
    // having no copy.
    if (std::filesystem::exists(copy, ec)) return copy;
    return std::nullopt;
}

/// The engine's own data files under the assets root: the layer table, the materials and the
/// build settings.
std::vector<std::string> checkEngineFiles(const Assets& assets) {
    std::vector<std::string> errors;
    // Each of the three files is optional, and a missing one adds no error. LayerTable::load
    // appends to the list itself, and its table is dropped because only the errors are wanted; the
    // other two return lists that are joined on.
    const std::filesystem::path physics = assets.path("physics.json");
    if (std::filesystem::exists(physics)) LayerTable::load(physics, assets.displayName(physics), errors);
    const std::filesystem::path materials = assets.path("materials.json");
    if (std::filesystem::exists(materials)) {
        const auto found = MaterialLibrary::check(materials, assets.displayName(materials));
        errors.insert(errors.end(), found.begin(), found.end());
    }
    const std::filesystem::path settings = assets.path("settings.json");
    if (std::filesystem::exists(settings)) {
        const auto found = BuildSettings::validate(settings, assets.displayName(settings));
        errors.insert(errors.end(), found.begin(), found.end());
    }
    return errors;
}

/// One line per field with its doc text under it, and a record's fields under that one step
/// further in. `values` holds the defaults; a record's fields are listed without them.
void listFields(const FieldTable& table, const void* values, const std::string& indent, std::ostream& out) {
    for (const FieldEntry& field : table.fields()) {
        out << indent << field.name << ": " << field.type;
        // `values` must point at an object of the type this table describes, since each field
        // reads its default through it.
        if (values != nullptr) out << " = " << field.write(values).dump();
        out << '\n';
        if (!field.doc.empty()) out << indent << "    " << field.doc << '\n';
        // A plain field has no recordFields function. For a record, null goes down as `values`,
        // because the pointer here belongs to the outer object and the record's table cannot read
        // through it. Called with two spaces, this puts a field at column 2, its doc text at 6 and
        // a record's fields at 4.
        if (const FieldTable* record = field.recordFields != nullptr ? field.recordFields() : nullptr)
            listFields(*record, nullptr, indent + "  ", out);
    }
}

}  // namespace

int runPlay(const CommonOptions& common, const PlayOptions& play, std::ostream& out, std::ostream& err) {
    // Before anything starts: a bug report that is never written is found out too late.
    std::unique_ptr<InputRecording> recording;
    if (!play.record.empty()) {
        std::string why;
        recording = InputRecording::open(play.record, why);
        if (!recording) {
            err << "yearshot: cannot write the recording \"" << play.record << "\": " << why << '\n';
            return 1;
        }
    }
    // Log lines go to stdout, each stamped with the game time at which it was written.
    const World* clock = nullptr;
    // The lambda holds `clock` by reference, so setting the pointer later is enough to start the
    // stamps. Lines logged while the AppContext is being built come out without one.
    log::ScopedSink toStdout([&out, &clock](std::string_view text) {
        // At 12.5 seconds the stamp reads "[ 12.500 s] "; the number is padded to seven characters
        // so that lines stay aligned.
        char stamp[32] = "";
        if (clock != nullptr)
            std::snprintf(stamp, sizeof stamp, "[%7.3f s] ", static_cast<double>(clock->time()));
        // Flushed line by line: a pipe or a file would otherwise see the log only at exit.
        out << stamp << text << '\n' << std::flush;
    });
    // Built after the sink, so that messages from its start-up reach the output too.
    AppContext app(common);
    World& world = *app.world;
    clock = &world;
    Assets& assets = world.assets();
    // The named scene wins, then the first of the build list. With neither, the name is empty and
    // the test below fails without trying to load anything.
    const std::string scene = !play.scene.empty()          ? play.scene
                              : assets.buildList().empty() ? std::string()
                                                           : assets.buildList().front();
    if (scene.empty() || !world.scenes().loadScene(scene)) {
        // The hint about paths is added only for a name that is not valid as a scene name; a
        // well-formed name that fails to load gets the short message.
        err << "yearshot: cannot open scene \"" << scene << "\""
            << (Assets::validName(scene) ? "" : ": scenes are named by name, such as \"Level1\", not by path")
            << '\n';
        return 1;
    }
    if (!play.headless || play.window.wantsPictures()) {
        // A window, or offscreen pictures: the same SDL and GL ES code either way.
        WindowRunOptions window = play.window;
        // The copy is needed because `play` is const. Its own headless and seconds fields stay
        // unused until they are filled here, which must happen before runSeconds is given the
        // copy.
        window.headless = play.headless;
        window.seconds = play.seconds;
        if (recording) {
            // The notes hold the scene that was really opened and the seed in use, even when
            // neither was given on the command line.
            recording->note("scene", scene);
            recording->note("seed", app.seed);
            // A borrowed pointer: `recording` keeps ownership and outlives the run.
            window.record = recording.get();
        }
        // Asked before the first frame, so that pictures that cannot be made end the command with
        // 1 instead of after a whole run.
        if (!picturesPossible(window, runSeconds(window), err)) return 1;
        if (const int code = runWithWindow(world, window, err); code != 0) return code;
        // Writing can fail at any point of the run, so the stream's state is asked once more at
        // the end. The command then exits with 1 although the game itself ran.
        if (recording && !recording->good()) {
            err << "yearshot: the recording \"" << play.record << "\" could not be written to the end\n";
            return 1;
        }
    } else {
        // Optional so that the cards exist only when asked for, and declared outside the loops so
        // that they last through every frame and the quit.
        std::optional<AdCards> adCards;
        if (play.window.adCards) adCards.emplace(world);
        // Zero stands for "not given". A headless run has no window to close, so it stops after 10
        // seconds of game time.
        const double seconds = play.seconds > 0.0 ? play.seconds : 10.0;
        if (play.window.watchAssets) {
            AssetWatch watch(world);
            // The end is counted from the current time, not from zero. Frames are whole, so the
            // run may pass it: with frames of 3 ticks and 10 ticks to go, the loop stops at 12.
            const Ticks end = world.now() + ticksFromSeconds(seconds);
            while (world.now() < end) {
                world.runFrame();
                // The watcher gets its turn between frames, which is why this branch steps frame
                // by frame instead of calling runFor.
                watch.afterFrame();
            }
        } else {
            world.runFor(seconds);
        }
        world.appQuit();
    }
    char summary[160];
    std::snprintf(summary, sizeof summary, "%s: %lld frames, %.2f s of game time", scene.c_str(),
                  static_cast<long long>(world.frameCount()), static_cast<double>(world.time()));
    out << summary << '\n';
    return 0;
}

int runCheck(const CommonOptions& common, const std::vector<std::string>& paths, std::ostream& out,
             std::ostream& err) {
    AppContext app(common);
    AssetCheck assetCheck(*app.world);
    std::vector<std::string> errors;
    // Without paths the whole assets folder is checked, then the engine's files and the remote
    // settings in use, if there are any.
    if (paths.empty()) {
        errors = assetCheck.checkAll();
        const auto more = checkEngineFiles(app.world->assets());
        errors.insert(errors.end(), more.begin(), more.end());
        if (const auto remote = remoteSettingsInUse(common)) {
            const auto found = RemoteSettings::validate(*remote, kRemoteSettingKeys);
            errors.insert(errors.end(), found.begin(), found.end());
        }
    } else {
        for (const std::string& path : paths) {
            std::vector<std::string> found;
            // The checker is chosen by file name alone, so "old/physics.json" is read as a layer
            // table. Any other name goes to the asset check. Unlike the check without paths, a
            // named file is not skipped when it is missing.
            const std::string name = std::filesystem::path(path).filename().string();
            if (name == "remote-settings.json")
                found = RemoteSettings::validate(path, kRemoteSettingKeys);
            else if (name == "physics.json")
                LayerTable::load(path, path, found);
            else if (name == "materials.json")
                found = MaterialLibrary::check(path, path);
            else if (name == "settings.json")
                found = BuildSettings::validate(path, path);
            else
                found = assetCheck.check(path);
            errors.insert(errors.end(), found.begin(), found.end());
        }
    }
    // Problems are collected first and printed together, so one bad file does not hide those in
    // the next.
    for (const std::string& e : errors) err << e << '\n';
    if (!errors.empty()) return 1;
    out << "ok\n";
    return 0;
}

int runStoreDump(const CommonOptions& common, std::ostream& out, std::ostream& err) {
    const auto store = openStore(common, err);
    if (!store) return 1;
    for (const Store::Entry& e : store->all()) out << e.key << '\t' << e.type << '\t' << e.value << '\n';
    return 0;
}

int runStoreGet(const CommonOptions& common, const std::string& key, std::ostream& out, std::ostream& err) {
    const auto store = openStore(common, err);
    if (!store) return 1;
    // Searches the full list because a key's type is not known here, and an entry carries its
    // value whatever the type.
    for (const Store::Entry& e : store->all()) {
        if (e.key != key) continue;
        out << e.value << '\n';
        return 0;
    }
    err << "yearshot: no key \"" << key << "\" in the store\n";
    return 1;
}

int runStoreSet(const CommonOptions& common, const std::string& key, const std::string& type,
                const std::string& value, std::ostream& out, std::ostream& err) {
    const auto store = openStore(common, err);
    if (!store) return 1;
    std::string error;
    // Parses the text as the given type and writes it. On failure `error` holds the reason and
    // nothing is echoed.
    if (!setFromText(*store, key, type, value, error)) {
        err << "yearshot: " << error << '\n';
        return 1;
    }
    out << key << '\t' << type << '\t' << value << '\n';
    return 0;
}

int runComponents(const std::vector<std::string>& names, std::ostream& out, std::ostream& err) {
    ComponentRegistry registry;
    registerAllComponents(registry);
    const std::vector<std::string> wanted = names.empty() ? registry.names() : names;
    int code = 0;
    // An unknown name does not stop the list: for one bad name between two good ones, both good
    // ones are printed and the exit code is still 1.
    for (const std::string& name : wanted) {
        const ComponentType* type = registry.find(name);
        if (type == nullptr) {
            err << "yearshot: no component type \"" << name << "\"\n";
            code = 1;
            continue;
        }
        // A fresh instance gives the values a field has when a scene file leaves it out.
        const std::unique_ptr<Component> fresh = type->create();
        // Points into `fresh`, which must stay alive until the fields are listed.
        const void* fields = type->constFieldsOf(*fresh);
        out << type->name << '\n';
        listFields(*type->fields, fields, "  ", out);
        for (const MethodEntry& method : type->fields->methods()) out << "  " << method.name << "()\n";
    }
    return code;
}

int runEvents(const CommonOptions& common, const std::string& service, std::ostream& out, std::ostream& err) {
    // Tested before the store is opened, so a misspelt service is reported with the list of known
    // names and not as an empty result. An empty name means all services.
    if (!service.empty() && std::find(std::begin(kOutboxServices), std::end(kOutboxServices), service) ==
                                std::end(kOutboxServices)) {
        err << "yearshot: no service \"" << service << "\"; the services are";
        const char* separator = " ";
        for (const std::string_view known : kOutboxServices) {
            err << separator << known;
            separator = ", ";
        }
        err << '\n';
        return 1;
    }
    const auto store = openStore(common, err);
    if (!store) return 1;
    EventOutbox outbox(*store);
    const auto events = service.empty() ? outbox.all() : outbox.byService(service);
    // The parameters are dumped as compact JSON, which escapes line breaks, so an event's
    // parameters never spread over several lines.
    for (const EventOutbox::Event& e : events)
        out << e.time << '\t' << e.service << '\t' << e.name << '\t' << e.params.dump() << '\n';
    return 0;
}

}  // namespace ys::app
