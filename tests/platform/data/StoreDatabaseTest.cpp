/*
 * Checks how a Store opens, recovers and backs up its SQLite file. Most tests build a save with
 * playUntilALevelEnd, damage or lock it, open it again and compare four things: the values, the
 * Opening state, the single log line and the files left in the folder. The backup holds 336 coins
 * and the live file 999, so the coin count tells which one was loaded. Tests close the store with
 * reset() before comparing bytes or reopening, and take snapshots of files before opening, because
 * opening may move or replace them.
 */
#include "platform/data/StoreDatabase.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/Ledger.h"
#include "platform/data/Store.h"
#include "support/TempDir.h"

namespace ys {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Opening = StoreDatabase::Opening;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare the result with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

/// The copies `open` moved aside (not their journals, not the check's details).
std::vector<fs::path> damagedCopies(const fs::path& file) {
    std::vector<fs::path> found;
    for (const std::string& name : filesIn(file.parent_path())) {
        // SQLite's companion files keep the database name as their prefix, so a journal moved
        // aside with its database would otherwise count as a second copy.
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with(file.filename().string() + ".damaged-") && !companion && !name.ends_with(".txt"))
            found.push_back(file.parent_path() / name);
    }
    return found;
}

/// Runs `sql` on a database file directly, bypassing the store.
void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which lets tests make a database from nothing but SQL.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

/// The first row of a check pragma run on `file` directly.
std::string checkResult(const fs::path& file, const char* pragma) {
    // Opened read-only so that looking at a file cannot alter the state a test is about to
    // compare.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // This text stays when the statement cannot be prepared or gives no row, so a file that is not
    // a database yields a plain mismatch rather than a crash.
    std::string result = "cannot run";
    if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // The result was copied into a string first, since the column text dies with the statement.
    // Finalizing comes before closing because sqlite3_close refuses while a statement is still
    // open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

/// A player's store: progress kept at a level end, then a write that came after it; each with
/// the coin ledger's row that explains it.
void playUntilALevelEnd(const fs::path& file) {
    auto store = Store::open(file);
    store->setInt("Coin", 336);
    Ledger(*store).record("Coin", 2, 336, "claim");
    store->setInt("Level", 3);
    store->setString("yuklenenLevel", "Level3");
    // Everything up to here is in the backup; the two writes after it exist just in the live file.
    store->keepBackup();
    store->setInt("Coin", 999);
    // 336 + 663 = 999, so the ledger row accounts for the coins added after the backup. The store
    // closes at the end of this function, leaving the file free to be damaged.
    Ledger(*store).record("Coin", 3, 663, "development key V");
}

void expectTheLevelEndsProgress(Store& store) {
    EXPECT_EQ(store.getInt("Coin"), 336);
    EXPECT_EQ(store.getInt("Level"), 3);
    EXPECT_EQ(store.getString("yuklenenLevel"), "Level3");
    // Comparing the full list also proves that the second row, of 663 coins, is gone: balance and
    // ledger go back together.
    EXPECT_EQ(Ledger(store).all(), (std::vector<Ledger::Entry>{{1, "Coin", 2, 336, "claim"}}));
}

/// Flips one bit of the file at the first `text`, `bit` of its byte `at`.
void flipBit(const fs::path& file, std::string_view text, std::size_t at, unsigned bit) {
    std::string bytes = readFile(file);
    const std::size_t found = bytes.find(text);
    ASSERT_NE(found, std::string::npos) << text;
    // Exclusive or changes just the chosen bit: C is 0x43, and flipping bit 4 gives 0x53, which is
    // S. The casts keep a negative char from being sign-extended.
    bytes[found + at] = static_cast<char>(static_cast<unsigned char>(bytes[found + at]) ^ (1u << bit));
    writeFile(file, bytes);
}

// ---- The damaged-save table of doc/saves.md -----------------------------------------------------

struct DamagedRow {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing. They
    // return void, which the ASSERT macros inside them require.
    void (*damage)(const fs::path& file);
    /// What the one log line tells the player happened to the file.
    const char* says;
    /// Whether there was anything of the file to keep aside.
    bool keptAside;
};

// Each row leads to the same restored progress. They differ in the phrase the log uses and in
// whether a damaged copy remains: an empty or missing file leaves nothing worth keeping.
const DamagedRow kRestoredRows[] = {
    {"Truncated", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
     "is damaged (", true},
    {"Garbage",
     [](const fs::path& file) {
         std::string bytes = readFile(file);
         // Every seventh byte is overwritten, beginning with byte 0, which breaks the SQLite
         // header as well as the pages after it. Byte 7, for example, becomes 217.
         for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
         writeFile(file, bytes);
     },
     "is damaged (", true},
    {"BitFlipThatPassesTheQuickCheck",
     [](const fs::path& file) {
         // "Coin" becomes "Soin": every byte of the page still parses, only the key order is broken.
         flipBit(file, "Coinint", 0, 4);
         // Both checks guard the premise of the row: if quick_check found the damage too, the test
         // would no longer show that opening needs the full integrity check.
         ASSERT_EQ(checkResult(file, "PRAGMA quick_check"), "ok");
         ASSERT_NE(checkResult(file, "PRAGMA integrity_check"), "ok");
     },
     "is damaged (integrity check: row not in PRIMARY KEY order for store (and ", true},
    {"ZeroBytes", [](const fs::path& file) { fs::resize_file(file, 0); }, "is empty", false},
    {"Missing", [](const fs::path& file) { fs::remove(file); }, "is missing", false},
};

// GoogleTest finds this overload by argument lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const DamagedRow& row, std::ostream* out) {
    *out << row.name;
}

class DamagedSave : public ::testing::TestWithParam<DamagedRow> {};

TEST_P(DamagedSave, RestoresTheLastLevelEndAndKeepsTheDamagedFileAside) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    playUntilALevelEnd(file);
    GetParam().damage(file);
    // Read before opening, since opening moves the file away; a missing file counts as empty text.
    const std::string damaged = fs::exists(file) ? readFile(file) : "";

    log::Capture capture;
    auto store = Store::open(file);
    expectTheLevelEndsProgress(*store);
    EXPECT_EQ(store->opening(), Opening::Restored);
    EXPECT_TRUE(store->persistent());
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    // The notice kept on the store is the same text as the log line, so a caller can show it
    // without reading the log.
    EXPECT_EQ(store->openNotice(), lines[0]);
    EXPECT_NE(lines[0].find("\"" + file.string() + "\" " + GetParam().says), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("progress restored from the last level end (\"" +
                                   StoreDatabase::backupPath(file).string() + "\")"))
        << lines[0];

    const auto copies = damagedCopies(file);
    ASSERT_EQ(copies.size(), GetParam().keptAside ? 1u : 0u);
    if (GetParam().keptAside) {
        // The copy must equal the damaged bytes exactly, so that opening changes nothing in the
        // evidence it sets aside.
        EXPECT_EQ(readFile(copies[0]), damaged);
        const fs::path details = copies[0].string() + ".txt";
        EXPECT_NE(lines[0].find("with the check's details in \"" + details.string() + "\""),
                  std::string::npos);
        const std::string report = readFile(details);
        EXPECT_TRUE(report.starts_with("\"" + file.string() + "\" was set aside at ")) << report;
        // Converting one side to a string compares the characters; two const char pointers would
        // be compared by address.
        if (GetParam().name == std::string("BitFlipThatPassesTheQuickCheck")) {
            EXPECT_NE(report.find("row not in PRIMARY KEY order for store\n"), std::string::npos) << report;
        }
    }

    // The restored file is the store from now on: written to and read back as any other.
    store->setInt("Coin", 400);
    store.reset();
    // Clearing drops the restore line, so the check below sees just what the second opening logs.
    capture.clear();
    auto reopened = Store::open(file);
    EXPECT_EQ(reopened->getInt("Coin"), 400);
    EXPECT_EQ(reopened->opening(), Opening::Opened);
    EXPECT_TRUE(capture.lines().empty()) << joined(capture.lines());
}

// The row name becomes part of the test name, so it may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, DamagedSave, ::testing::ValuesIn(kRestoredRows),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(DamagedSave, ABackupDamagedTooOrNoneAtAllStartsAfreshAsTheLastResort) {
    // The percent sign in says stands for the backup path, which is not known until the temporary
    // folder exists.
    const struct {
        const char* name;
        bool backup;
        const char* says;
    } cases[] = {
        {"damaged backup", true, "; the backup \"%\" cannot be restored (integrity check"},
        {"no backup", false, "; there is no backup, so the progress starts afresh"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "store.db";
        const fs::path backup = StoreDatabase::backupPath(file);
        playUntilALevelEnd(file);
        if (c.backup) {
            // The same single-bit change as above shows that a backup has to pass the full
            // integrity check before it is restored.
            flipBit(backup, "Coinint", 0, 4);
        } else {
            fs::remove(backup);
        }
        // This replaces the database with plain text that has no SQLite header, so the main file
        // is unusable in both cases.
        writeFile(file, "coins=100\n");

        log::Capture capture;
        auto store = Store::open(file);
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(store->getInt("Coin", -1), -1) << c.name;
        EXPECT_EQ(store->opening(), Opening::Reset) << c.name;
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << joined(lines);
        std::string says = c.says;
        // Only the first case has the placeholder; for the other the text is used as it is.
        if (const auto at = says.find('%'); at != std::string::npos) says.replace(at, 1, backup.string());
        EXPECT_NE(lines[0].find(says), std::string::npos) << lines[0];
        EXPECT_TRUE(lines[0].ends_with("so the progress starts afresh")) << lines[0];
        ASSERT_EQ(damagedCopies(file).size(), 1u) << c.name;
        EXPECT_EQ(readFile(damagedCopies(file)[0]), "coins=100\n");

        // A store that started afresh must still be a normal file on disk, so a value written now
        // has to survive closing and reopening.
        store->setInt("Coin", 7);
        store.reset();
        EXPECT_EQ(Store::open(file)->getInt("Coin"), 7) << c.name;
    }
}

/// A store file of this build's tables that says a later build wrote it.
void makeNewer(const fs::path& file) {
    playUntilALevelEnd(file);
    // Only the live file gets the higher version. The backup made on the way keeps this build's
    // version and 336 coins, so a wrong fallback to it would show in the coin count.
    runSql(file, "PRAGMA user_version = " + std::to_string(StoreDatabase::kSchemaVersion + 1));
}

TEST(NewerSave, IsReadIntoMemoryAndNeverMovedWrittenOrBackedUpOver) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    makeNewer(file);
    const fs::path backup = StoreDatabase::backupPath(file);
    // Both files are captured before opening and compared byte for byte at the end.
    const std::string newer = readFile(file);
    const std::string backedUp = readFile(backup);

    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->opening(), Opening::ReadOnly);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->getInt("Coin"), 999) << "the newer save's progress, not the backup's";
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    const std::string version = "was written by a newer build (schema version " +
                                std::to_string(StoreDatabase::kSchemaVersion + 1) + ", this build reads " +
                                std::to_string(StoreDatabase::kSchemaVersion) + ")";
    EXPECT_NE(lines[0].find("\"" + file.string() + "\" " + version), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("its progress is used read-only, so nothing is saved this session"),
              std::string::npos)
        << lines[0];

    // The game plays on in memory: a level end writes and backs up nothing on disk.
    store->setInt("Coin", 5);
    EXPECT_EQ(store->getInt("Coin"), 5);
    // This would normally replace the backup with the current state; here it must leave it alone,
    // or 5 coins would overwrite the kept progress.
    store->keepBackup();
    store.reset();
    EXPECT_EQ(readFile(file), newer);
    EXPECT_EQ(readFile(backup), backedUp);
    EXPECT_TRUE(damagedCopies(file).empty());
    // The exact list also rules out leftover journals, partial backups and copies set aside.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"store.db", "store.db.bak"}));
}

TEST(NewerSave, WhoseTablesThisBuildCannotReadIsLeftUntouchedAndTheSessionRunsInMemory) {
    // Here the live file cannot supply any values, unlike the case above, so the store opens as
    // MemoryOnly instead of ReadOnly.
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"other tables", "CREATE TABLE t (x); PRAGMA application_id = 1498567496; PRAGMA user_version = 9;"},
        // A file with a version but no tables yet must not get this build's tables and version.
        {"no tables", "PRAGMA application_id = 1498567496; PRAGMA user_version = 9;"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "store.db";
        // The file does not exist yet, so this call creates it with nothing but the given SQL.
        runSql(file, c.sql);
        const std::string newer = readFile(file);

        log::Capture capture;
        auto store = Store::open(file);
        EXPECT_EQ(store->opening(), Opening::MemoryOnly) << c.name;
        EXPECT_FALSE(store->persistent());
        store->setInt("Coin", 5);
        EXPECT_EQ(store->getInt("Coin"), 5) << c.name;
        ASSERT_EQ(capture.lines().size(), 1u) << joined(capture.lines());
        EXPECT_NE(capture.lines()[0].find("written by a newer build (schema version 9"), std::string::npos)
            << capture.lines()[0];
        store.reset();
        EXPECT_EQ(readFile(file), newer) << c.name;
        // The folder holds the original file alone: no backup was written and no copy was set
        // aside.
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"store.db"}) << c.name;
    }
}

TEST(NewerSave, ADamagedStoreWithANewerBackupUsesTheBackupReadOnly) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    const fs::path backup = StoreDatabase::backupPath(file);
    // Built under another name because the helper also makes a backup of its own; the live file
    // with 999 coins is then copied to where store.db expects its backup.
    makeNewer(dir / "newer.db");
    fs::copy_file(dir / "newer.db", backup);
    const std::string newer = readFile(backup);
    writeFile(file, "garbage");

    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->opening(), Opening::ReadOnly);
    // 999 shows that the newer backup was read: the main file is garbage, and this build's own
    // backup would have held 336.
    EXPECT_EQ(store->getInt("Coin"), 999);
    ASSERT_EQ(capture.lines().size(), 1u) << joined(capture.lines());
    EXPECT_NE(capture.lines()[0].find("its backup \"" + backup.string() + "\" was written by a newer build"),
              std::string::npos)
        << capture.lines()[0];
    store->keepBackup();
    store.reset();
    // The damaged main file may be moved aside, but the newer backup keeps its bytes even after
    // keepBackup.
    EXPECT_EQ(readFile(backup), newer);
    EXPECT_EQ(damagedCopies(file).size(), 1u);
}

/// Lets the permission bits bind this thread even when it runs as root, as the game's players do.
class WithoutPermissionOverride {
  public:
    WithoutPermissionOverride() {
        // The current sets are saved first. If this call fails, active_ stays false and the
        // destructor has nothing to undo.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Both capabilities let a process ignore permission bits, and both have numbers below 32,
        // so they lie in the first of the two structs. Just the effective set is reduced; the
        // permitted set stays, which is what allows the destructor to raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride() {
        // Restores the saved sets for the rest of the test run, as the reduction would otherwise
        // last as long as the thread.
        if (active_) syscall(SYS_capset, &header_, saved_);
    }
    // A copy would restore the capabilities when it is destroyed, while the original is still
    // meant to hold them back.
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

  private:
    // Version 3 of the interface uses two data structs per set, hence the arrays of two; process
    // id 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

TEST(ReadOnlyFolder, LoadsTheProgressReadOnlyInsteadOfStartingEmpty) {
    const struct {
        const char* name;
        bool folder;
    } cases[] = {{"read-only folder", true}, {"write-protected file", false}};
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path folder = dir / "data";
        const fs::path file = folder / "store.db";
        playUntilALevelEnd(file);
        const std::string saved = readFile(file);
        const auto before = filesIn(folder);
        const fs::path locked = c.folder ? folder : file;
        // A folder needs the execute bit for files inside it to be reached, so it keeps read and
        // execute while losing write; the file keeps read alone.
        fs::permissions(locked, fs::perms::owner_read | (c.folder ? fs::perms::owner_exec : fs::perms::none));
        // Gives the permissions back on every way out, including a skip or a failed assertion. It
        // is declared after dir and so destroyed before it, which lets the temporary folder be
        // removed.
        struct Unlock {
            fs::path path;
            ~Unlock() { fs::permissions(path, fs::perms::owner_all); }
        } unlock{locked};
        WithoutPermissionOverride asAPlayer;
        // Opening for append tests write access without cutting the existing file. Success means
        // the permission bits do not bind here, so the test could not show anything. The skip
        // returns from the whole test, not just from this case.
        if (std::ofstream(c.folder ? folder / "probe" : file, std::ios::app))
            GTEST_SKIP() << "this system lets the test write where it may not";

        log::Capture capture;
        auto store = Store::open(file);
        EXPECT_EQ(store->opening(), Opening::ReadOnly) << c.name;
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->getInt("Coin"), 999) << c.name << ": the progress as saved";
        EXPECT_EQ(store->getString("yuklenenLevel"), "Level3");
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << joined(lines);
        // The bracket after the file name is left open because the reason inside it can differ
        // between the two cases.
        EXPECT_TRUE(lines[0].starts_with("Store: cannot write \"" + file.string() + "\" (")) << lines[0];
        EXPECT_TRUE(lines[0].ends_with("its progress is used read-only, so nothing is saved this session"))
            << lines[0];

        store->setInt("Level", 4);
        EXPECT_EQ(store->getInt("Level"), 4) << "the session plays on in memory";
        store->keepBackup();
        store.reset();
        EXPECT_EQ(readFile(file), saved) << c.name;
        // Comparing with the list taken before locking also shows that reading left no companion
        // files behind.
        EXPECT_EQ(filesIn(folder), before) << c.name;
    }
}

TEST(ReadOnlyFolder, ADamagedStoreThereIsLeftAndItsBackupReadInstead) {
    TempDir dir;
    const fs::path folder = dir / "data";
    const fs::path file = folder / "store.db";
    playUntilALevelEnd(file);
    // The live file is now unusable, and since the folder will be locked it cannot be renamed out
    // of the way either.
    writeFile(file, "garbage");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    struct Unlock {
        fs::path path;
        ~Unlock() { fs::permissions(path, fs::perms::owner_all); }
    } unlock{folder};
    WithoutPermissionOverride asAPlayer;
    if (std::ofstream(folder / "probe")) GTEST_SKIP() << "this system lets the test write where it may not";

    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->opening(), Opening::ReadOnly);
    // The values are those of the backup, read without being copied over the damaged file.
    expectTheLevelEndsProgress(*store);
    ASSERT_EQ(capture.lines().size(), 1u) << joined(capture.lines());
    EXPECT_NE(capture.lines()[0].find("is damaged ("), std::string::npos) << capture.lines()[0];
    EXPECT_NE(capture.lines()[0].find("read the backup of the last level end"), std::string::npos)
        << capture.lines()[0];
    store.reset();
    // The damaged file is still under its own name with its own bytes, as the folder allows no
    // change.
    EXPECT_EQ(readFile(file), "garbage");
}

// ---- The coin ledger ----------------------------------------------------------------------------

/// A store as a build before the coin ledger left it: this build's file without that table.
void makeOlder(const fs::path& file) {
    playUntilALevelEnd(file);
    // The backup is not touched, and neither is the version number in the file, so the absent
    // table is the one sign of an older build.
    runSql(file, "DROP TABLE ledger");
}

TEST(LedgerOfAnOlderBuild, IsAddedOnOpeningAndTheFileIsNoDamagedStore) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    makeOlder(file);

    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->opening(), Opening::Opened);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(capture.lines().empty()) << joined(capture.lines());
    EXPECT_EQ(store->getInt("Coin"), 999) << "the progress as it was, not the backup's";
    EXPECT_TRUE(Ledger(*store).all().empty());

    // The new table is empty, so this row gets number 1, as the list read after reopening expects.
    Ledger(*store).record("Coin", 3, -150, "upgrade power");
    store.reset();
    EXPECT_EQ(checkResult(file, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(damagedCopies(file).empty());
    auto reopened = Store::open(file);
    // Reading the row back from a reopened file proves that the added table was saved and not just
    // held in memory.
    EXPECT_EQ(Ledger(*reopened).all(), (std::vector<Ledger::Entry>{{1, "Coin", 3, -150, "upgrade power"}}));
}

TEST(LedgerOfAnOlderBuild, InAReadOnlyFolderIsKeptInMemoryAndTheFileLeftAsItWas) {
    TempDir dir;
    const fs::path folder = dir / "data";
    const fs::path file = folder / "store.db";
    // The older file must be made before the folder is locked, since making it writes to the
    // folder.
    makeOlder(file);
    const std::string saved = readFile(file);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    struct Unlock {
        fs::path path;
        ~Unlock() { fs::permissions(path, fs::perms::owner_all); }
    } unlock{folder};
    WithoutPermissionOverride asAPlayer;
    if (std::ofstream(folder / "probe")) GTEST_SKIP() << "this system lets the test write where it may not";

    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->opening(), Opening::ReadOnly);
    ASSERT_EQ(capture.lines().size(), 1u) << joined(capture.lines());
    // The whole line is compared, including the reason in brackets, which is SQLite's own message
    // for a refused write.
    EXPECT_EQ(capture.lines()[0], "Store: cannot write \"" + file.string() +
                                      "\" (attempt to write a readonly database); its progress is used "
                                      "read-only, so nothing is saved this session");
    EXPECT_EQ(store->getInt("Coin"), 999);
    // The file has no ledger table and cannot get one, so this works just because the session runs
    // on a copy in memory that has it.
    Ledger(*store).record("Coin", 3, 9, "claim");
    EXPECT_EQ(Ledger(*store).all().size(), 1u) << "the session's rows are kept in memory";
    store.reset();
    EXPECT_EQ(readFile(file), saved);
}

TEST(LedgerOfOtherColumns, MakesTheFileADamagedStoreAndTheLastLevelEndIsRestored) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    playUntilALevelEnd(file);
    // A ledger table exists, but with other columns. That must not be treated like a missing
    // table, which is simply added: rows could not be written to this one.
    runSql(file, "DROP TABLE ledger; CREATE TABLE ledger (coins INTEGER)");

    log::Capture capture;
    auto store = Store::open(file);
    EXPECT_EQ(store->opening(), Opening::Restored);
    expectTheLevelEndsProgress(*store);
    ASSERT_EQ(capture.lines().size(), 1u) << joined(capture.lines());
    EXPECT_NE(capture.lines()[0].find("is damaged (tables do not match: "), std::string::npos)
        << capture.lines()[0];
    EXPECT_EQ(damagedCopies(file).size(), 1u);
}

// ---- The backup ---------------------------------------------------------------------------------

TEST(KeepBackup, CopiesTheStoreAsItIsIntoAPlainFileAndLeavesNothingElseBehind) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    const fs::path backup = StoreDatabase::backupPath(file);
    auto store = Store::open(file);
    store->setInt("Coin", 336);
    store->keepBackup();
    store->setInt("Coin", 400);
    store->keepBackup();  // the second replaces the first
    // Written after the second backup, so 999 must not show up in the file checked below.
    store->setInt("Coin", 999);

    EXPECT_EQ(backup, dir / "store.db.bak");
    // Plain, not write-ahead-logged: it reads without companion files, in a read-only folder too.
    const std::string header = readFile(backup).substr(18, 2);
    // In an SQLite header, bytes 18 and 19 are the write and read format versions; 1 stands for
    // the rollback journal and 2 for write-ahead logging.
    EXPECT_EQ(header, std::string("\x01\x01", 2));
    EXPECT_EQ(checkResult(backup, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(checkResult(backup, "SELECT value FROM store WHERE key = 'Coin'"), "400");
    // The store is still open, so its own companion files may exist; just names that begin with
    // the backup's name are examined.
    const auto files = filesIn(dir.path());
    EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string& name) {
        return name.starts_with("store.db.bak") && name != "store.db.bak";
    })) << ::testing::PrintToString(files);
}

TEST(KeepBackup, AStaleCopyOfABackupCutShortIsReplaced) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    // Both leftovers are planted before the store opens. A journal that does not belong to the new
    // copy must not be applied to it, so it has to go as well.
    writeFile(dir / "store.db.bak.partial", "half a copy");
    writeFile(dir / "store.db.bak.partial-journal", "its journal");
    auto store = Store::open(file);
    store->setInt("Coin", 12);
    log::Capture capture;
    store->keepBackup();
    EXPECT_TRUE(capture.lines().empty()) << joined(capture.lines());
    EXPECT_EQ(checkResult(StoreDatabase::backupPath(file), "SELECT value FROM store WHERE key = 'Coin'"),
              "12");
    const auto files = filesIn(dir.path());
    // Exactly one match means the finished backup remains, with neither the partial copy nor its
    // journal beside it.
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const auto& f) { return f.starts_with("store.db.bak"); }),
              1)
        << ::testing::PrintToString(files);
}

TEST(KeepBackup, AFailureSaysSoInOneLineAndTheStoreGoesOn) {
    TempDir dir;
    const fs::path file = dir / "store.db";
    // A folder that is not empty takes the backup's place, so a file can neither be renamed over
    // it nor can it be removed like an empty one.
    fs::create_directories(StoreDatabase::backupPath(file) / "in-the-way");
    auto store = Store::open(file);
    store->setInt("Coin", 12);
    log::Capture capture;
    // Called on the database directly, because its result tells whether the backup was kept.
    EXPECT_FALSE(store->database().keepBackup());
    ASSERT_EQ(capture.lines().size(), 1u) << joined(capture.lines());
    EXPECT_NE(capture.lines()[0].find("could not keep a backup of \"" + file.string() + "\""),
              std::string::npos)
        << capture.lines()[0];
    store->setInt("Coin", 13);
    EXPECT_EQ(store->getInt("Coin"), 13);
    // A failed attempt must also remove its own partial copy.
    EXPECT_FALSE(fs::exists(dir / "store.db.bak.partial"));
}

TEST(KeepBackup, AStoreInMemoryWritesNoFile) {
    TempDir dir;
    const fs::path cwd = fs::current_path();
    // A file created under a relative path would land in the working directory, so that is moved
    // to the empty temporary folder, where any stray file would show.
    fs::current_path(dir.path());
    auto store = Store::openInMemory();
    store->setInt("Coin", 1);
    log::Capture capture;
    // Having nothing to back up counts as success, so an in-memory session logs no failure at a
    // level end.
    EXPECT_TRUE(store->database().keepBackup());
    // Restored before the temporary folder is deleted, so that later tests do not run in a
    // directory that is gone.
    fs::current_path(cwd);
    EXPECT_TRUE(filesIn(dir.path()).empty());
    EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace ys
