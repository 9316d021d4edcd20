/*
 * Exercises Store, a typed key-value store kept in an SQLite file or in memory. Tests write
 * through one store, then check what the same store, a reopened one or a raw SQLite connection
 * reads back. Files that cannot be used are produced by a table of makers and run through one
 * parameterized test, which follows the file from damage to set-aside copy to fresh store. Log
 * captures check that ordinary use stays silent and that a fault gives a single line. Where a file
 * is reopened or rewritten, the earlier store has to be closed first, hence the inner scopes and
 * one-statement stores.
 */
#include "platform/data/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Lists the set-aside copies beside `file`, one per damage incident: "store.db.damaged-1" counts,
// while "store.db.damaged-1.txt" and SQLite's "-wal", "-shm" and "-journal" companions do not. The
// order is whatever the directory iterator gives, so callers that compare several copies must
// sort. The parent folder must exist, or the iterator throws.
std::vector<std::filesystem::path> damagedStoreCopies(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with(prefix) && !companion && !name.ends_with(".txt")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The output of mt19937 is fixed by the standard, so the same size and seed give the same bytes on
// each platform. Tests rely on this to regenerate the expected contents instead of keeping them.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xffu);
    return bytes;
}

/// Builds a valid SQLite file by running `sql` on it, bypassing the store.
void makeDatabase(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file and opens an existing one, so this helper can also edit
    // a store made earlier. A failing ASSERT returns only from this helper; the calling test
    // carries on.
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(Store, ValuesSurviveReopeningAndParentFoldersAreCreated) {
    TempDir dir;
    const auto file = dir / "nested/deeper/store.db";
    // The explicit length keeps the NUL and the "b" after it; built from the bare literal, the
    // string would end at "a".
    const std::string withNul("a\0b", 3);
    {
        auto store = Store::open(file);
        store->setInt("coins", 1250);
        store->setInt("negative", std::numeric_limits<int>::min());
        store->setFloat("speed", 4.25f);
        store->setString("name", "Yëarshot ✓");
        // The quote in the key would break a statement assembled by pasting text, and the NUL in
        // the value would cut a string handled as a C string.
        store->setString("'; DROP TABLE store; --", withNul);
        store->setString("empty", "");
        store->setInt("coins", 1300);  // a rewrite replaces, it does not add a row
    }
    // Capturing starts after the writes, so the final check covers only the reopening and the
    // reads.
    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->getInt("coins"), 1300);
    EXPECT_EQ(store->getInt("negative"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->getFloat("speed"), 4.25f);
    EXPECT_EQ(store->getString("name"), "Yëarshot ✓");
    EXPECT_EQ(store->getString("'; DROP TABLE store; --"), withNul);
    // The comparison depends on order: all() lists entries sorted by key, and the apostrophe sorts
    // before the letters. Each value appears as text, whatever its type.
    const std::vector<Store::Entry> expected = {
        {"'; DROP TABLE store; --", "string", withNul},
        {"coins", "int", "1300"},
        {"empty", "string", ""},
        {"name", "string", "Yëarshot ✓"},
        {"negative", "int", "-2147483648"},
        {"speed", "float", "4.25"},
    };
    EXPECT_EQ(store->all(), expected);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(Store, AbsentKeysGiveTheAbsentValueOfEachRead) {
    auto store = Store::openInMemory();
    EXPECT_EQ(store->getInt("missing"), 0);
    EXPECT_EQ(store->getInt("missing", 7), 7);
    EXPECT_EQ(store->getFloat("missing"), 0.0f);
    EXPECT_EQ(store->getString("missing"), "");
    EXPECT_TRUE(store->all().empty());
}

TEST(Store, AStoredZeroBeatsTheDefault) {
    auto store = Store::openInMemory();
    // Zero is also what getInt gives for a missing key without a default, so the read passes 7 to
    // tell the two apart.
    store->setInt("level", 0);
    EXPECT_EQ(store->getInt("level", 7), 0);
}

TEST(Store, ReadingAsAnotherTypeGivesTheAbsentValue) {
    auto store = Store::openInMemory();
    store->setInt("int", 5);
    store->setFloat("float", 2.5f);
    store->setString("string", "12");

    EXPECT_EQ(store->getFloat("int"), 0.0f);
    EXPECT_EQ(store->getString("int"), "");
    EXPECT_EQ(store->getInt("float"), 0);
    // The default of 9 shows that the stored 2.5 is not truncated to 2: a type mismatch is treated
    // like a missing key.
    EXPECT_EQ(store->getInt("float", 9), 9);
    EXPECT_EQ(store->getString("float"), "");
    EXPECT_EQ(store->getInt("string", 9), 9);  // text that looks like a number is still text
    EXPECT_EQ(store->getFloat("string"), 0.0f);
}

TEST(Store, FloatsWrittenByAnotherToolReadBackWhateverTheirStorageClass) {
    // sqlite3 and other editors store a literal 2 as an INTEGER, not as a REAL.
    struct Case {
        const char* key;
        // Pasted into the SQL without quotes, so SQLite itself chooses the literal's type: 2 is an
        // integer, 2.0 a real.
        const char* literal;
        float value;
        // The text all() should give, which drops a zero fraction: the literal 2.0 is dumped as
        // "2".
        const char* dumped;
    };
    const Case cases[] = {
        {"LootMultiplier", "2", 2.0f, "2"}, {"Negative", "-3", -3.0f, "-3"}, {"Zero", "0", 0.0f, "0"},
        {"WholeReal", "2.0", 2.0f, "2"},    {"Half", "2.5", 2.5f, "2.5"},
    };
    TempDir dir;
    const auto file = dir / "store.db";
    // The temporary store closes at the end of this statement, leaving a file whose store table
    // the INSERTs below can use.
    Store::open(file)->setInt("Coin", 1);  // a real store file, then edited from outside
    {
        std::string sql;
        for (const Case& c : cases)
            sql += std::string("INSERT INTO store VALUES ('") + c.key + "', 'float', " + c.literal + ");";
        makeDatabase(file, sql.c_str());
    }
    log::Capture capture;
    auto store = Store::open(file);
    const auto entries = store->all();
    for (const Case& c : cases) {
        EXPECT_EQ(store->getFloat(c.key), c.value) << c.key << " = " << c.literal;
        // No case holds -7, so getting it back can only mean the int read found nothing.
        EXPECT_EQ(store->getInt(c.key, -7), -7) << c.key << " is a float, not an int";
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == c.key; });
        ASSERT_NE(entry, entries.end()) << c.key;
        EXPECT_EQ(*entry, (Store::Entry{c.key, "float", c.dumped}));
    }
    EXPECT_EQ(store->getFloat("Missing"), 0.0f);
    EXPECT_TRUE(capture.lines().empty()) << joinedLines(capture.lines());
}

TEST(Store, WritingAnotherTypeReplacesTheValue) {
    auto store = Store::openInMemory();
    store->setInt("key", 5);
    store->setString("key", "now text");
    EXPECT_EQ(store->getInt("key", -1), -1);
    EXPECT_EQ(store->getString("key"), "now text");
    EXPECT_EQ(store->all(), (std::vector<Store::Entry>{{"key", "string", "now text"}}));
}

TEST(Store, FloatsRoundTripBitExactThroughTheFile) {
    // Values that a lossy path would change: the sign of zero, the smallest subnormal, both ends
    // of the range and infinity. 16777217 is 2^24 + 1, which a float cannot hold, so it is already
    // rounded to 16777216 here.
    const float values[] = {
        1.1f + 0.1f,
        0.1f,
        -0.0f,
        16777217.0f,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::infinity(),
    };
    TempDir dir;
    {
        auto store = Store::open(dir / "store.db");
        for (std::size_t i = 0; i < std::size(values); ++i)
            store->setFloat("f" + std::to_string(i), values[i]);
    }
    auto store = Store::open(dir / "store.db");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::string key = "f" + std::to_string(i);
        // Bits are compared because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat(key)), std::bit_cast<std::uint32_t>(values[i]))
            << key << " = " << values[i];
        // The dump text must read back as the same float too, or `store set` of a dumped value drifts.
        const auto entries = store->all();
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == key; });
        ASSERT_NE(entry, entries.end());
        float reread = 0.0f;
        const char* end = entry->value.data() + entry->value.size();
        const auto [ptr, ec] = std::from_chars(entry->value.data(), end, reread);
        ASSERT_EQ(ec, std::errc()) << entry->value;
        // from_chars stops at the first character it cannot use, so reaching the end proves that
        // the whole text is the number.
        EXPECT_EQ(ptr, end) << entry->value;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reread), std::bit_cast<std::uint32_t>(values[i]))
            << entry->value;
    }
}

TEST(Store, NanIsRefusedAndTheOldValueKept) {
    auto store = Store::openInMemory();
    store->setFloat("speed", 3.0f);
    log::Capture capture;
    store->setFloat("speed", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store->getFloat("speed"), 3.0f);
    // The refusal must be logged once and name the key.
    EXPECT_EQ(capture.countContaining("speed"), 1);
}

TEST(Store, SetReportsWhyAValueWasNotWritten) {
    auto store = Store::openInMemory();
    std::string error;
    ASSERT_TRUE(store->set("speed", 3.0f, error)) << error;
    log::Capture capture;
    // Unlike setFloat, set also tells the caller: it returns false and puts the reason in `error`,
    // while the log still gets its one line.
    EXPECT_FALSE(store->set("speed", std::numeric_limits<float>::quiet_NaN(), error));
    EXPECT_NE(error.find("NaN"), std::string::npos) << error;
    EXPECT_EQ(capture.countContaining("speed"), 1);
    EXPECT_EQ(store->getFloat("speed"), 3.0f);
}

// One way for a store file to be unusable. `name` becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. `make` must leave the finished, closed file
// at the given path.
struct DamagedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*make)(const std::filesystem::path& file);
};

const DamagedCase kDamagedCases[] = {
    {"RandomBytes", [](const std::filesystem::path& file) { writeFile(file, randomBytes(4096, 7)); }},
    {"TextFile", [](const std::filesystem::path& file) { writeFile(file, "coins=100\nlevel=3\n"); }},
    {"TruncatedDatabase",
     [](const std::filesystem::path& file) {
         {
             // 2000 values of 100 characters are at least 200,000 bytes, so the half that is left
             // still begins like a database but lacks many of its pages. The inner scope closes
             // the store before the file is cut.
             auto store = Store::open(file);
             for (int i = 0; i < 2000; ++i)
                 store->setString("key" + std::to_string(i), std::string(100, 'x'));
         }
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
     }},
    {"WrongColumns",
     [](const std::filesystem::path& file) {
         // The id and version are set, but the store table has no `type` column.
         makeDatabase(file,
                      "CREATE TABLE store (key TEXT PRIMARY KEY, value); PRAGMA application_id = 1498567496;"
                      "PRAGMA user_version = 1;");
     }},
    {"OtherApplication",
     [](const std::filesystem::path& file) { makeDatabase(file, "CREATE TABLE notes (body);"); }},
    {"OtherApplicationWithLookalikeTables",
     [](const std::filesystem::path& file) {
         // Here the tables have their columns and the version is 1, but no application id is set,
         // so it stays at SQLite's default of 0. Matching tables alone must not get a file
         // accepted.
         makeDatabase(file,
                      "CREATE TABLE store (key TEXT PRIMARY KEY, type TEXT, value);"
                      "CREATE TABLE outbox (id INTEGER PRIMARY KEY, time, service, name, params);"
                      "PRAGMA user_version = 1;");
     }},
    {"OlderSchemaVersion",
     [](const std::filesystem::path& file) {
         // Same id as in WrongColumns, but version 0: an older file is set aside, not upgraded.
         // The table keeps the database from being empty.
         makeDatabase(file,
                      "CREATE TABLE t (x); PRAGMA application_id = 1498567496; PRAGMA user_version = 0;");
     }},
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// DamagedCase; otherwise failures print the struct's raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

class StoreDamage : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(StoreDamage, DamagedFileIsMovedAsideWithOneLineAndAFreshStoreWorks) {
    TempDir dir;
    const auto file = dir / "store.db";
    GetParam().make(file);
    // Read before the store opens, because opening moves the file away and puts a new one at the
    // same path.
    const std::string original = readFile(file);

    log::Capture capture;
    {
        auto store = Store::open(file);
        store->setInt("coins", 42);
        EXPECT_EQ(store->getInt("coins"), 42);
    }
    const auto copies = damagedStoreCopies(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), original);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u) << joinedLines(lines);
    EXPECT_NE(lines[0].find("\"" + file.string() + "\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"" + copies[0].string() + "\""), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("there is no backup, so the progress starts afresh")) << lines[0];
    EXPECT_TRUE(std::filesystem::exists(copies[0].string() + ".txt"))
        << "the check's details beside the copy";

    // Clearing leaves only the second open to be judged: the fresh store must be accepted silently
    // and must not produce another copy.
    capture.clear();
    auto reopened = Store::open(file);
    EXPECT_EQ(reopened->getInt("coins"), 42);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(damagedStoreCopies(file).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, StoreDamage, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Store, EachDamagedFileGetsItsOwnCopy) {
    TempDir dir;
    const auto file = dir / "store.db";
    log::Capture capture;
    writeFile(file, randomBytes(4096, 1));
    ASSERT_NE(Store::open(file), nullptr);
    // Overwrites the fresh store that the first open left at this path. A different seed makes the
    // two copies distinguishable, so a second copy replacing the first would show.
    writeFile(file, randomBytes(4096, 2));
    ASSERT_NE(Store::open(file), nullptr);

    const auto copies = damagedStoreCopies(file);
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents = {readFile(copies[0]), readFile(copies[1])};
    // Directory order is unspecified, so both sides are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {randomBytes(4096, 1), randomBytes(4096, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
}

TEST(Store, ZeroLengthFileIsAnEmptyStore) {
    TempDir dir;
    const auto file = dir / "store.db";
    // SQLite treats a zero-length file as a new, empty database, so this must not count as damage.
    writeFile(file, "");
    log::Capture capture;
    Store::open(file)->setString("name", "kept");
    EXPECT_EQ(Store::open(file)->getString("name"), "kept");
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(damagedStoreCopies(file).empty());
}

TEST(Store, UnopenablePathFallsBackToMemoryWithoutMovingAnything) {
    TempDir dir;
    const auto file = dir / "store.db";
    std::filesystem::create_directories(file);  // a folder where the file should be
    log::Capture capture;
    auto store = Store::open(file);
    // The store must still work after the failed open, with its values held in memory only.
    store->setInt("coins", 3);
    EXPECT_EQ(store->getInt("coins"), 3);
    EXPECT_EQ(capture.countContaining(file.string()), 1);
    EXPECT_EQ(capture.lines().size(), 1u) << joinedLines(capture.lines());
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_TRUE(damagedStoreCopies(file).empty());
}

}  // namespace
}  // namespace ys

namespace ys {
namespace {

/// The value at `key` as another connection to `file` sees it: what a kill would leave.
std::string committedValue(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    // Also the answer when the file cannot be opened or has no store table, so "absent" does not
    // prove that the file exists.
    std::string value = "absent";
    // Read-only, so that a missing file is not created by looking at it. Being a separate
    // connection, it cannot see changes the store has not yet committed.
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM store WHERE key = ?1", -1, &statement, nullptr);
        // SQLITE_STATIC means SQLite does not copy the key, which must stay alive until the
        // statement is finalized.
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Must come before the close, which refuses while a statement is still open. Column text
        // was copied into `value` above, as its buffer dies here.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST(StoreMoment, ItsWritesReachTheFileTogetherWhenTheOutermostMomentEnds) {
    TempDir dir;
    const auto file = dir / "store.db";
    auto store = Store::open(file);
    store->setInt("Coin", 10);
    {
        // Writes are held back while this object lives and are committed when it goes out of
        // scope. Until then the file keeps Coin at 10 while the store itself reads 346.
        Store::Moment claim(*store);
        store->setInt("Coin", 346);
        EXPECT_EQ(store->getInt("Coin"), 346) << "the moment reads its own writes";
        {
            Store::Moment inner(*store);
            store->setInt("LevelPref", 3);
        }
        EXPECT_EQ(committedValue(file, "LevelPref"), "absent") << "an inner moment only joins";
        EXPECT_EQ(committedValue(file, "Coin"), "10") << "a kill here keeps the moment before";
    }
    EXPECT_EQ(committedValue(file, "Coin"), "346");
    EXPECT_EQ(committedValue(file, "LevelPref"), "3");
    store->setInt("Level", 2);
    EXPECT_EQ(committedValue(file, "Level"), "2") << "after a moment, writes commit at once again";
}

TEST(StoreMoment, TheBackupIsMadeWhenTheOutermostMomentEnds) {
    TempDir dir;
    const auto file = dir / "store.db";
    const auto backup = StoreDatabase::backupPath(file);
    auto store = Store::open(file);
    {
        Store::Moment levelEnd(*store);
        // Neither this write nor the end of the inner moment below may create the backup; only the
        // end of `levelEnd` does.
        store->setInt("Level", 2);
        { Store::Moment inner(*store); }
        EXPECT_FALSE(std::filesystem::exists(backup));
    }
    // The backup is itself a readable database, and it already holds the write made inside the
    // moment.
    EXPECT_EQ(committedValue(backup, "Level"), "2");
}

TEST(StoreMoment, AnInMemoryStoreKeepsAMomentsWrites) {
    auto store = Store::openInMemory();
    log::Capture capture;
    {
        Store::Moment purchase(*store);
        store->setInt("Coin", 5);
    }
    EXPECT_EQ(store->getInt("Coin"), 5);
    // With no file to commit to or back up, ending the moment must not log a failure.
    EXPECT_TRUE(capture.lines().empty()) << joinedLines(capture.lines());
}

TEST(StorePersistence, OnlyAStoreOnDiskIsPersistent) {
    test::TempDir dir;
    EXPECT_TRUE(Store::open(dir / "store.db")->persistent());
    EXPECT_FALSE(Store::openInMemory()->persistent());
    // A folder at the store's path forces the fallback to memory, where open still returns a
    // usable store, so persistent() is how a caller can tell.
    std::filesystem::create_directories(dir / "folder.db");
    EXPECT_FALSE(Store::open(dir / "folder.db")->persistent()) << "the in-memory stand-in says so";
}

}  // namespace
}  // namespace ys
