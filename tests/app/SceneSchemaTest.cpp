/*
 * Holds the checked-in scene schema to three things: the text the schema command prints, the
 * game's own scene and template files, and small hand-written files that must pass or fail. The
 * judging of files is left to a Python validator run as a separate process, whose report is empty
 * when all went as expected. A separate walk over the game files looks up each field they set in
 * the component tables and gathers those without a description.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppContext.h"
#include "app/Cli.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldTable.h"
#include "support/TempDir.h"

namespace ys {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = YEARSHOT_SOURCE_DIR;
// Built from kSource, so it must stay below it: globals of one file are initialised in the order
// they are written.
const fs::path kCheckedIn = kSource / "assets/schema/scene.schema.json";

// Binary mode keeps line endings as they are, so texts can be compared byte for byte. A file that
// cannot be opened reads as empty text.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what out and err held, so the same two strings can serve several calls in a row.
int yearshot(std::vector<std::string> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "yearshot");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream o;
    std::ostringstream e;
    const int code = app::runCli(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return code;
}

TEST(SceneSchema, CheckedInFileIsWhatTheCommandPrints) {
    std::string out;
    std::string err;
    ASSERT_EQ(yearshot({"schema"}, out, err), 0) << err;
    // Compared inside EXPECT_TRUE so that a mismatch prints the advice below and not both whole
    // schemas.
    EXPECT_TRUE(out == readText(kCheckedIn))
        << "assets/schema/scene.schema.json is out of date with the component tables; regenerate it with\n"
           "  tools/yearshot schema --out assets/schema/scene.schema.json";
}

TEST(SceneSchema, OutWritesTheSameTextAndAnUnwritableFileFails) {
    test::TempDir dir;
    std::string printed;
    std::string out;
    std::string err;
    ASSERT_EQ(yearshot({"schema"}, printed, err), 0);
    ASSERT_EQ(yearshot({"schema", "--out", (dir / "s.json").string()}, out, err), 0) << err;
    // With --out the schema goes to the file alone.
    EXPECT_EQ(out, "");
    EXPECT_EQ(readText(dir / "s.json"), printed);

    EXPECT_EQ(yearshot({"schema", "--out", (dir / "no/such/folder/s.json").string()}, out, err), 1);
    EXPECT_THAT(err, ::testing::HasSubstr("cannot write the schema"));
}

/// Runs the validator over the files; its report (empty when every file came out as expected).
std::string validate(const std::vector<fs::path>& accept, const std::vector<fs::path>& reject,
                     const fs::path& scratch) {
    // Debian's Python, where tools/setup.sh installs the validator (python3-jsonschema).
    std::string command = "/usr/bin/python3 " + (kSource / "tests/app/validate_scenes.py").string() + " " +
                          kCheckedIn.string() + " --accept";
    // Each path is quoted for the shell because the small test files have spaces in their names; a
    // path must therefore not hold a single quote itself.
    for (const fs::path& f : accept) command += " '" + f.string() + "'";
    command += " --reject";
    for (const fs::path& f : reject) command += " '" + f.string() + "'";
    const fs::path report = scratch / "report.txt";
    // Standard error joins the report, so a missing interpreter or a Python traceback shows up as
    // the failure text.
    command += " > '" + report.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string text = readText(report);
    // A validator that fails without a word would otherwise leave an empty report, which callers
    // take as success.
    if (status != 0 && text.empty()) text = "validator exited with status " + std::to_string(status);
    return text;
}

TEST(SceneSchema, AcceptsEverySceneAndTemplateOfTheGame) {
    test::TempDir dir;
    std::vector<fs::path> files;
    for (const char* folder : {"assets/scenes", "assets/templates"})
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Guards against a moved or emptied folder: a validator given no files would have nothing to
    // complain about.
    ASSERT_GT(files.size(), 20u);
    EXPECT_EQ(validate(files, {}, dir.path()), "");
}

/// Walks a declaration (an object or a template use) of a game file and notes, as
/// "Type.field" ("Type.field.inner" for a record's fields), each field it sets that has no doc
/// text, so the schema shows an editor only the field's kind.
class UndocumentedFields {
  public:
    // Keeps only a pointer, so the registry must outlive the walk.
    explicit UndocumentedFields(const ComponentRegistry& registry) : registry_(&registry) {}

    // All three keys are optional, and children and overrides lead back here at any depth.
    // Overrides are an object keyed by the path of the changed part; the loop takes only its
    // values, so an entry under "Left" is walked like any declaration.
    void declaration(const nlohmann::json& d) {
        if (d.contains("components"))
            for (const auto& c : d["components"]) component(c);
        if (d.contains("children"))
            for (const auto& child : d["children"]) declaration(child);
        if (d.contains("overrides"))
            for (const auto& change : d["overrides"]) declaration(change);
    }

    // A set, so a field used in a hundred places is reported once, while fieldsSeen counts each
    // use.
    std::set<std::string> found;
    int fieldsSeen = 0;

  private:
    void component(const nlohmann::json& c) {
        const std::string type = c.at("type").get<std::string>();
        const ComponentType* t = registry_->find(type);
        // An unknown type is reported by name and its fields are skipped, since there is no table
        // to look them up in.
        if (t == nullptr) {
            found.insert(type + " (no such type)");
            return;
        }
        fields(c, *t->fields, type);
    }

    // Calls itself for records with the name so far as the owner, so a key inside an animator's
    // state is reported as "Animator.states." and the key.
    void fields(const nlohmann::json& values, const FieldTable& table, const std::string& owner) {
        for (const auto& [key, value] : values.items()) {
            const FieldEntry* f = table.find(key);
            // The component's own switch and its type are not fields.
            if (f == nullptr && (key == "type" || key == "enabled")) continue;
            const std::string name = owner + "." + key;
            if (f == nullptr) {
                found.insert(name + " (no such field)");
                continue;
            }
            // Counted before the doc text is looked at, so the total covers documented fields and
            // undocumented ones alike.
            ++fieldsSeen;
            if (f->doc.empty()) found.insert(name);
            // Null for a field that is not made of records, and then there is nothing further down
            // to walk.
            const FieldTable* record = f->recordFields();
            if (record == nullptr) continue;
            if (value.is_object()) fields(value, *record, name);
            // A list of records is walked item by item under the same name, without an index, so
            // the same gap in two items is one entry.
            if (value.is_array())
                for (const auto& item : value)
                    if (item.is_object()) fields(item, *record, name);
        }
    }

    const ComponentRegistry* registry_;
};

TEST(SceneSchema, EveryFieldTheGameFilesSetSaysWhatItIsFor) {
    ComponentRegistry registry;
    // The lookups need the game's component types in the registry; without this call every
    // component would be reported as an unknown type.
    app::registerAllComponents(registry);
    UndocumentedFields walk(registry);
    for (const char* folder : {"assets/scenes", "assets/templates"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            const nlohmann::json file = nlohmann::json::parse(readText(entry.path()));
            // A scene lists its roots under "objects", while a template file is itself a single
            // declaration.
            if (file.contains("objects"))
                for (const auto& root : file["objects"]) walk.declaration(root);
            else
                walk.declaration(file);
        }
    }
    // Records count too: the pools' own fields, an animator's states down to their keys.
    EXPECT_GT(walk.fieldsSeen, 1000);
    // On failure the matcher prints the set, which is the list of fields still to be described.
    EXPECT_THAT(walk.found, ::testing::IsEmpty());
}

// The text in what also becomes the file's name, so it must be unique within its list and hold no
// slash or single quote.
struct Case {
    const char* what;
    const char* json;
};

// Forms the scene reader accepts or rejects (names and paths aside, which only it can check).
const Case kAccepted[] = {
    {"a template root without a name", R"({"components": [{"type": "Text", "text": "hi"}]})"},
    {"colours as hex and as three numbers",
     R"({"objects": [{"name": "A", "components": [{"type": "Text", "color": "#FF8800"},
                                                  {"type": "UiImage", "color": [1, 0.5, 0]}]}]})"},
    {"a null reference and a method", R"({"objects": [{"name": "A", "components": [
        {"type": "Button", "onClick": {"target": "A", "method": "x"}}, {"type": "CameraScript", "target": null}]}]})"},
    {"a template use with overrides",
     R"({"objects": [{"template": "Track/GatePair", "position": [0, 0, 4], "overrides": {
        "Left": {"active": false, "components": [{"type": "SingleDoor", "doorType": "Add", "yearAddInt": 3}]}}}]})"},
    {"paths from the roots of the scene", R"({"components": [{"type": "CameraScript", "target": "/Player"},
        {"type": "Button", "onClick": {"target": "/GameManager", "method": "startGame"}}]})"},
    {"a component switched off",
     R"({"objects": [{"name": "A", "components": [{"type": "Text", "enabled": false}]}]})"},
};

// Each entry aims at one broken rule, so a failure points at the part of the schema that let it
// through. Limits are tried just past the edge: layer 32 where 31 is the highest, five numbers for
// a colour, two for a position.
const Case kRejected[] = {
    {"a string for an integer field", R"({"objects": [{"name": "A", "components": [
        {"type": "SingleDoor", "yearAddInt": "two"}]}]})"},
    {"a position of two numbers", R"({"objects": [{"name": "A", "position": [0, 1]}]})"},
    {"an enum value that is not one", R"({"objects": [{"name": "A", "components": [
        {"type": "SingleDoor", "doorType": "Triple"}]}]})"},
    {"an unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Text", "txt": "hi"}]}]})"},
    {"an unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})"},
    {"a scene object without a name", R"({"objects": [{"position": [0, 0, 0]}]})"},
    {"a layer above 31", R"({"objects": [{"name": "A", "layer": 32}]})"},
    {"children in an override", R"({"objects": [{"template": "Track/GatePair", "overrides": {
        "Left": {"children": []}}}]})"},
    {"a colour of five numbers", R"({"objects": [{"name": "A", "components": [
        {"type": "Text", "color": [1, 1, 1, 1, 1]}]}]})"},
    {"a method reference without its method", R"({"objects": [{"name": "A", "components": [
        {"type": "Button", "onClick": {"target": "A"}}]}]})"},
    {"an unknown key beside the objects", R"({"objects": [], "camera": 1})"},
    {"an animator state with an unknown key", R"({"objects": [{"name": "A", "components": [
        {"type": "Animator", "states": [{"name": "Idle", "loops": true}]}]}]})"},
};

// Writes one file for each case from begin up to but not including end, and returns the paths in
// the same order. The prefix keeps the two lists apart in their shared folder.
std::vector<fs::path> writeCases(const test::TempDir& dir, const char* prefix, const Case* begin,
                                 const Case* end) {
    std::vector<fs::path> files;
    for (const Case* c = begin; c != end; ++c) {
        // Gives names such as "rejected a layer above 31.json", so the validator's report says
        // which case went wrong.
        std::string name = std::string(prefix) + " " + c->what + ".json";
        test::writeFile(dir / name, c->json);
        files.push_back(dir / name);
    }
    return files;
}

// Both lists go through one run of the validator, so a single report names wrongly refused and
// wrongly accepted files together.
TEST(SceneSchema, AgreesWithTheReaderOnSmallFiles) {
    test::TempDir dir;
    const auto accepted = writeCases(dir, "accepted", std::begin(kAccepted), std::end(kAccepted));
    const auto rejected = writeCases(dir, "rejected", std::begin(kRejected), std::end(kRejected));
    EXPECT_EQ(validate(accepted, rejected, dir.path()), "");
}

}  // namespace
}  // namespace ys
