/*
 * Turns described records into JSON and back, and compares the values, error lines and schema
 * texts with what is expected. A type lists its fields once in describe(), and reading, writing,
 * the field table and the schema all work from that list. Reading goes into an existing record and
 * gathers errors in a vector, so the tests check both what was set and what was left alone. The
 * tests on live components also need a FixtureWorld, whose registry and objects supply the names
 * and paths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneTestComponents.h"
#include "platform/scene/Json.h"

namespace ys {
namespace {

using test::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Inner {
    int level = 0;
    static void describe(Fields<Inner>& f) { f.field("level", &Inner::level); }
    friend bool operator==(const Inner&, const Inner&) = default;
};

// Has a field of each plain form, lists of several of them, and a nested record both alone and in
// a list, so one round trip covers them all.
struct Record {
    bool on = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vec2 size{0.0f};
    Vec3 offset{0.0f};
    Color tint{1.0f};
    Kind kind = Kind::Plain;
    std::vector<int> steps;
    std::vector<Kind> kinds;
    std::vector<std::string> tags;
    Inner inner;
    std::vector<Inner> inners;

    // The strings are the JSON keys, and the errors suggest them for misspelt ones. A member added
    // above but not here would be missing from the JSON, and the round trip would only notice if
    // the test gave it a value other than its default.
    static void describe(Fields<Record>& f) {
        f.field("on", &Record::on)
            .field("count", &Record::count)
            .field("speed", &Record::speed)
            .field("label", &Record::label)
            .field("size", &Record::size)
            .field("offset", &Record::offset)
            .field("tint", &Record::tint)
            .field("kind", &Record::kind)
            .field("steps", &Record::steps)
            .field("kinds", &Record::kinds)
            .field("tags", &Record::tags)
            .field("inner", &Record::inner)
            .field("inners", &Record::inners);
    }
    // Compares member by member and floats exactly, so the round trip has no tolerance to hide
    // behind.
    friend bool operator==(const Record&, const Record&) = default;
};

TEST(SceneRecordJson, RoundTripKeepsEveryField) {
    Record r;
    r.on = true;
    // The smallest int, written as a subtraction because 2147483648 on its own doesn't fit an int.
    // It tests the lower end of the accepted range.
    r.count = -2147483647 - 1;
    r.speed = 2.5f;
    r.label = "÷3 Years";
    r.size = Vec2(1, 2);
    r.offset = Vec3(-1, 0.5f, 8);
    // These fractions are exact in binary, so they can be compared for equality after the trip
    // through text.
    r.tint = Color(0.25f, 0.5f, 0.75f, 1.0f);
    r.kind = Kind::Rare;
    r.steps = {3, 1, 2};
    r.kinds = {Kind::Special, Kind::Plain};
    r.tags = {"Enemy", "Door"};
    r.inner.level = 4;
    r.inners = {{1}, {2}};

    const nlohmann::json j = toJson(r);
    // Enums are written by name, so reordering the enum's values doesn't change the meaning of
    // files already saved.
    EXPECT_EQ(j["kind"], "Rare");
    EXPECT_EQ(j["kinds"], nlohmann::json::parse(R"(["Special", "Plain"])"));
    EXPECT_EQ(j["inner"], nlohmann::json::parse(R"({"level": 4})"));

    Record back;
    std::vector<std::string> errors;
    // Goes through dump() and parse() rather than handing over the value itself, so the text form
    // is tested too, including the character outside ASCII in the label.
    EXPECT_TRUE(fromJson(nlohmann::json::parse(j.dump()), back, errors));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(back, r);
}

// Reading changes only the keys that are present. Overrides and defaults can rest on this: the
// record keeps its count of 9 while speed is set, here from an integer, which a float field
// accepts.
TEST(SceneRecordJson, AbsentKeysKeepTheirValues) {
    Record r;
    r.count = 9;
    r.label = "kept";
    std::vector<std::string> errors;
    ASSERT_TRUE(fromJson(nlohmann::json::parse(R"({"speed": 3})"), r, errors));
    EXPECT_EQ(r.count, 9);
    EXPECT_EQ(r.label, "kept");
    EXPECT_EQ(r.speed, 3.0f);
}

struct ColourCase {
    // Only the value of the "tint" key. The test wraps it in an object before parsing, so a colour
    // string needs its own quotes.
    const char* json;
    Color expected;
};

class SceneColourForms : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SceneColourForms, ReadAsRgba) {
    Record r;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        fromJson(nlohmann::json::parse(std::string(R"({"tint": )") + GetParam().json + "}"), r, errors))
        << ::testing::PrintToString(errors);
    // Allows for the rounding of bytes to fractions: 80 in hex is 128, and 128 / 255 is about
    // 0.502. The forms without alpha must come out with an alpha of 1.
    EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(r.tint - GetParam().expected), Color(1e-6f))));
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneColourForms,
                         ::testing::Values(ColourCase{R"("#FF0000")", Color(1, 0, 0, 1)},
                                           ColourCase{R"("#00ff0080")", Color(0, 1, 0, 128.0f / 255.0f)},
                                           ColourCase{"[0.5, 0.5, 0.5]", Color(0.5f, 0.5f, 0.5f, 1)},
                                           ColourCase{"[0, 0, 1, 0.25]", Color(0, 0, 1, 0.25f)}));

struct ErrorCase {
    const char* json;
    std::vector<std::string> errors;
};

class SceneRecordErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SceneRecordErrors, NameThePointerAndWhatWasExpected) {
    Record r;
    // Set to something other than its default, so that a failed read which resets the record is
    // caught as well as one that half fills it.
    r.count = 5;
    std::vector<std::string> errors;
    EXPECT_FALSE(fromJson(nlohmann::json::parse(GetParam().json), r, errors));
    // All errors of one read are expected in order, so a read goes on after the first bad value
    // instead of stopping there.
    EXPECT_EQ(errors, GetParam().errors);
    EXPECT_EQ(r, [] {
        Record untouched;
        untouched.count = 5;
        return untouched;
    }()) << "a failed read leaves the record as it was";
}

// Numbers are refused rather than wrapped or rounded: 3000000000 is beyond 2147483647, and 2.5 is
// no integer. A list gives an error for each bad item under its own index, as /tags/1 and /tags/3
// do. A suggestion comes only for a near miss: "cuont" leads to "count", while "zzz" is like no
// field and gets none. An error about the whole document has no pointer in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneRecordErrors,
    ::testing::Values(
        ErrorCase{R"({"count": "two"})", {R"(/count: expected an integer, got "two")"}},
        ErrorCase{R"({"count": 2.5})", {"/count: expected an integer, got 2.5"}},
        ErrorCase{R"({"count": 3000000000})",
                  {"/count: expected an integer from -2147483648 to 2147483647, got 3000000000"}},
        ErrorCase{R"({"on": 1})", {"/on: expected a boolean, got 1"}},
        ErrorCase{R"({"speed": "fast"})", {R"(/speed: expected a number, got "fast")"}},
        ErrorCase{R"({"speed": 1e300})",
                  {"/speed: expected a number within the range of a float, got 1e+300"}},
        ErrorCase{R"({"size": [1, 2, 3]})", {"/size: expected [x, y], got [1,2,3]"}},
        ErrorCase{R"({"offset": [1, "2", 3]})", {R"(/offset: expected [x, y, z], got [1,"2",3])"}},
        ErrorCase{R"({"tint": "#12345"})",
                  {R"(/tint: expected a colour: [r, g, b, a], [r, g, b] or "#RRGGBB[AA]", got "#12345")"}},
        ErrorCase{R"({"kind": "Epic"})",
                  {R"(/kind: expected one of "Plain", "Special", "Rare", got "Epic")"}},
        ErrorCase{R"({"steps": 3})", {"/steps: expected a list, got 3"}},
        ErrorCase{R"({"tags": ["a", 3, "b", null]})",
                  {"/tags/1: expected a string, got 3", "/tags/3: expected a string, got null"}},
        ErrorCase{R"({"inners": [{"level": 1}, {"levl": 2}]})",
                  {R"(/inners/1/levl: unknown field "levl" (did you mean "level"?))"}},
        ErrorCase{
            R"({"cuont": 1, "zzz": 2})",
            {R"(/cuont: unknown field "cuont" (did you mean "count"?))", R"(/zzz: unknown field "zzz")"}},
        ErrorCase{"[]", {"expected an object, got []"}}));

TEST(SceneFieldJson, DumpsOneFieldOfALiveComponent) {
    test::FixtureWorld fixture;
    SceneObject& hub = fixture.world.createObject("Hub");
    SceneObject& panel = fixture.world.createObject("Panel", &hub);
    auto& door = hub.addComponent<test::Door>();
    door.number = 12;
    door.panel = &panel;
    // The empty entry must stay in the list as null, so that the other items keep their places.
    door.parts = {&panel, nullptr};

    EXPECT_EQ(fieldToJson(door, "number", fixture.world.registry()), 12);
    EXPECT_EQ(fieldToJson(door, "panel", fixture.world.registry()), "Hub/Panel");
    EXPECT_EQ(fieldToJson(door, "parts", fixture.world.registry()),
              nlohmann::json::parse(R"(["Hub/Panel", null])"));
    // A reference that was never set is written as JSON null. An unknown field gives a discarded
    // value instead, so a caller can tell the two apart.
    EXPECT_EQ(fieldToJson(door, "spawn", fixture.world.registry()), nullptr);
    EXPECT_TRUE(fieldToJson(door, "nothing", fixture.world.registry()).is_discarded());
}

TEST(SceneFieldTable, ListsFieldsInDeclarationOrderWithTheirForms) {
    const FieldTable& table = FieldTable::of<test::Door>();
    std::vector<std::string> described;
    for (const FieldEntry& f : table.fields()) described.push_back(f.name + ": " + f.type);
    // The order is that of describe(), not alphabetical, so moving a field there changes this
    // list.
    EXPECT_THAT(
        described,
        ElementsAre("number: an integer", "panel: an object path", "anchor: an object path",
                    "counter: an object path", "parts: a list (each an object path)",
                    "spawn: a template name", "onOpen: {\"target\": object path, \"method\": name}",
                    "material: a material name", "picture: a picture name", "loot: a list (each an object)"));
    ASSERT_NE(FieldTable::of<test::Counter>().findMethod("press"), nullptr);
    EXPECT_EQ(FieldTable::of<test::Counter>().findMethod("startGame"), nullptr);

    std::vector<std::string> errors;
    ReadContext ctx(errors);
    table.find("number")->validate(nlohmann::json("x"), ctx);
    // The context is new and hasn't stepped into any key, so the message comes without a pointer
    // in front. Reading a whole record would put "/number: " before it.
    EXPECT_THAT(errors, ElementsAre("expected an integer, got \"x\""));
}

/// A record whose fields say what they are for, as the game's components do.
struct Rung {
    int level = 0;
    // The third argument is the text for the schema. It is optional, as Ladder shows by leaving it
    // out for two of its fields.
    static void describe(Fields<Rung>& f) { f.field("level", &Rung::level, "How high it sits"); }
};

// Holds Rung both directly and in a list, as the schema nests the two differently.
struct Ladder {
    int coins = 0;
    float speed = 0.0f;
    Rung top;
    std::vector<Rung> rungs;

    static void describe(Fields<Ladder>& f) {
        f.field("coins", &Ladder::coins, "Coins paid at the top")
            .field("speed", &Ladder::speed)
            .field("top", &Ladder::top)
            .field("rungs", &Ladder::rungs, "From the bottom up");
    }
};

TEST(SceneFieldTable, DocTextsDescribeTheirFieldsInTheSchemaDownToNestedRecords) {
    const FieldTable& table = FieldTable::of<Ladder>();
    // A field's text is followed by its form in brackets. Without a text the form stands alone, as
    // for speed.
    EXPECT_EQ(fieldSchema(*table.find("coins"))["description"], "Coins paid at the top (an integer)");
    EXPECT_EQ(fieldSchema(*table.find("speed"))["description"], "a number");
    const nlohmann::json schema = recordSchema(table);
    EXPECT_EQ(schema["properties"]["rungs"]["description"], "From the bottom up (a list (each an object))");
    // For a list the record's fields sit one level further down, under "items". For a single
    // record they hang directly under its own "properties", as with top.
    EXPECT_EQ(schema["properties"]["rungs"]["items"]["properties"]["level"]["description"],
              "How high it sits (an integer)");
    EXPECT_EQ(schema["properties"]["top"]["properties"]["level"]["description"],
              "How high it sits (an integer)");
}

TEST(SceneFieldTable, ARecordFieldLeadsToTheRecordsOwnFields) {
    const FieldTable& table = FieldTable::of<Ladder>();
    // The result of find() is used unchecked, so only names that the table holds may be passed in.
    const auto recordOf = [&table](const char* name) { return table.find(name)->recordFields(); };
    // Compares addresses, not contents: each type has one table, and a record field must lead to
    // that very one. A list of records leads to the table of its items.
    EXPECT_EQ(recordOf("top"), &FieldTable::of<Rung>());
    EXPECT_EQ(recordOf("rungs"), &FieldTable::of<Rung>());
    EXPECT_EQ(recordOf("coins"), nullptr);
    // A list of plain values is no record either.
    EXPECT_EQ(FieldTable::of<Record>().find("tags")->recordFields(), nullptr);
}

TEST(SceneRegistry, NamesTypesAndIgnoresTheSameRegistrationTwice) {
    test::FixtureWorld fixture;
    ComponentRegistry& registry = fixture.world.registry();
    // The fixture has already registered this type under the same name, so the call must change
    // nothing. The name lookups below would show it if it did.
    registry.add<test::Counter>("Counter");
    SceneObject& o = fixture.world.createObject("o");
    auto& counter = o.addComponent<test::Counter>();
    // Local to this test and never registered, so its name must come back empty rather than fail.
    struct Unlisted : Component {};
    auto& unlisted = o.addComponent<Unlisted>();

    EXPECT_EQ(registry.nameOf(counter), "Counter");
    EXPECT_EQ(registry.nameOf(unlisted), "");
    EXPECT_EQ(registry.find("Door")->type, std::type_index(typeid(test::Door)));
    EXPECT_EQ(registry.find("Nope"), nullptr);
    EXPECT_EQ(registry.nameOf<test::Door>(), "Door");
    // The engine's own types are registered too; the test's types must be among the sorted names.
    const std::vector<std::string> names = registry.names();
    // The names are expected in sorted order, whatever the order of registration was.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_THAT(names, ::testing::IsSupersetOf({"Counter", "Door", "Loader"}));
}

}  // namespace
}  // namespace ys
