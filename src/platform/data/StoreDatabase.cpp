#include "platform/data/StoreDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace ys {
namespace {

// "YRSH": tells our files apart from other SQLite databases that happen to sit at the same path.
constexpr std::int64_t kApplicationId = 0x59525348;

constexpr const char* kCreateSchema = R"sql(
CREATE TABLE store (
    key   TEXT PRIMARY KEY NOT NULL,
    type  TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),
    value NOT NULL
) WITHOUT ROWID;
CREATE TABLE outbox (
    id      INTEGER PRIMARY KEY,
    time    TEXT NOT NULL,
    service TEXT NOT NULL,
    name    TEXT NOT NULL,
    params  TEXT NOT NULL
);
PRAGMA application_id = 1498567496; -- kApplicationId
PRAGMA user_version = 1;            -- StoreDatabase::kSchemaVersion
)sql";

// Came after the first files of this version were written, so it is added where it is missing
// (addLedger) rather than counted as part of the version: builds before it read these files as
// they always did, and ignore the table.
constexpr const char* kCreateLedger = R"sql(
CREATE TABLE IF NOT EXISTS ledger (
    id     INTEGER PRIMARY KEY,
    key    TEXT NOT NULL,
    level  INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    reason TEXT NOT NULL
);
)sql";

// Compiling these proves that the tables have the columns the store and the outbox read and write.
constexpr std::string_view kSchemaProbes[] = {
    StoreDatabase::StoreTable::kSelect,
    StoreDatabase::StoreTable::kUpsert,
    StoreDatabase::StoreTable::kSelectAll,
    "SELECT id, time, service, name, params FROM outbox LIMIT 0",
};

constexpr std::string_view kLedgerProbes[] = {
    StoreDatabase::LedgerTable::kInsert,
    StoreDatabase::LedgerTable::kSelectAll,
};

enum class Verdict {
    Usable,
    Damaged,
    /// Our file, from a build with a later schema: readable perhaps, never to be written here.
    Newer,
    Unavailable,
};

struct Check {
    Verdict verdict = Verdict::Usable;
    /// One line, for the log.
    std::string reason;
    /// Everything the check found, for the file beside a damaged copy.
    std::string details;
};

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Check failure(sqlite3* db, int rc, std::string_view what) {
    return {isDamage(rc) ? Verdict::Damaged : Verdict::Unavailable,
            std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
            {}};
}

/// A check that could not read the file says why without naming the check: the file may be
/// fine, only out of reach ("attempt to write a readonly database" in a read-only folder).
Check checkFailure(sqlite3* db, int rc) {
    Check check = failure(db, rc, "integrity check");
    if (check.verdict == Verdict::Unavailable) check.reason = sqlite3_errmsg(db);
    return check;
}

StoreDatabase::Statement prepareRaw(sqlite3* db, std::string_view sql, int& rc) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                            &statement, nullptr);
    return StoreDatabase::Statement(statement);
}

/// Runs a query that yields one integer (a pragma or a count).
bool queryInt(sqlite3* db, std::string_view sql, std::int64_t& out, int& rc) {
    StoreDatabase::Statement statement = prepareRaw(db, sql, rc);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return false;
    out = sqlite3_column_int64(statement.get(), 0);
    rc = SQLITE_OK;
    return true;
}

/// The full check, not quick_check: a flipped bit that only puts rows out of key order passes
/// the quick one, and every later lookup would then miss keys that are there.
Check integrityCheck(sqlite3* db) {
    int rc = SQLITE_OK;
    StoreDatabase::Statement statement = prepareRaw(db, "PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) return checkFailure(db, rc);
    std::vector<std::string> problems;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        problems.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) return checkFailure(db, rc);
    if (problems.size() == 1 && problems.front() == "ok") return {};
    Check check{Verdict::Damaged, "integrity check: ", {}};
    check.reason += problems.empty() ? "no result" : problems.front();
    if (problems.size() > 1) check.reason += " (and " + std::to_string(problems.size() - 1) + " more)";
    for (const std::string& problem : problems) check.details += problem + "\n";
    return check;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

/// Creates the schema in a file that has no tables and no version yet. Two processes may start
/// at once, so the emptiness is checked again under the write lock. A file with a version but no
/// tables is left for checkSchema: it may be a newer build's.
Check initialiseIfEmpty(sqlite3* db) {
    constexpr std::string_view kIsBlank =
        "SELECT (SELECT count(*) FROM sqlite_schema) = 0 AND (SELECT user_version FROM pragma_user_version) "
        "= 0";
    int rc = SQLITE_OK;
    std::int64_t blank = 0;
    if (!queryInt(db, kIsBlank, blank, rc)) return failure(db, rc, "reading schema");
    if (!blank) return {};
    rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return failure(db, rc, "starting schema creation");
    if (queryInt(db, kIsBlank, blank, rc) && blank) rc = exec(db, kCreateSchema);
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc == SQLITE_OK) return {};
    Check check = failure(db, rc, "creating schema");
    exec(db, "ROLLBACK");
    return check;
}

/// Proves that this build can run `probes`: a compile error means a table has other columns.
Check probe(sqlite3* db, std::span<const std::string_view> probes) {
    for (std::string_view sql : probes) {
        int rc = SQLITE_OK;
        prepareRaw(db, sql, rc);
        if (rc != SQLITE_OK) {
            // A compile error here means the tables exist with other columns.
            const Verdict verdict =
                (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? Verdict::Damaged : Verdict::Unavailable;
            return {verdict, std::string("tables do not match: ") + sqlite3_errmsg(db), {}};
        }
    }
    return {};
}

/// Proves that this build can read and write the tables.
Check probeTables(sqlite3* db) {
    return probe(db, kSchemaProbes);
}

/// Adds the ledger to a usable file that has none yet (an older build's), then proves it. Only a
/// file without one is written to, so opening a current file still takes no write lock.
Check addLedger(sqlite3* db) {
    int rc = SQLITE_OK;
    std::int64_t present = 0;
    if (!queryInt(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'ledger'", present,
                  rc))
        return failure(db, rc, "reading schema");
    if (present == 0 && (rc = exec(db, kCreateLedger)) != SQLITE_OK) {
        // In a read-only folder the file is fine, only out of reach: said as the check says it.
        Check check = failure(db, rc, "adding the ledger");
        if (check.verdict == Verdict::Unavailable) check.reason = sqlite3_errmsg(db);
        return check;
    }
    return probe(db, kLedgerProbes);
}

/// Tells our files from other databases and from newer builds' files; then probes the tables.
Check checkSchema(sqlite3* db) {
    int rc = SQLITE_OK;
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    if (!queryInt(db, "PRAGMA application_id", applicationId, rc) ||
        !queryInt(db, "PRAGMA user_version", version, rc)) {
        return failure(db, rc, "reading header");
    }
    if (applicationId != kApplicationId)
        return {Verdict::Damaged, "it is some other application's database", {}};
    if (version > StoreDatabase::kSchemaVersion) {
        return {Verdict::Newer,
                "schema version " + std::to_string(version) + ", this build reads " +
                    std::to_string(StoreDatabase::kSchemaVersion),
                {}};
    }
    if (version != StoreDatabase::kSchemaVersion) {
        return {Verdict::Damaged,
                "schema version " + std::to_string(version) + ", expected " +
                    std::to_string(StoreDatabase::kSchemaVersion),
                {}};
    }
    return probeTables(db);
}

/// Proves the file is a usable store by really reading it, creating the schema when it is new.
Check checkAndInitialise(sqlite3* db) {
    // Another process (`yearshot store set` while the game runs) may hold the lock briefly.
    sqlite3_busy_timeout(db, 2000);
    for (Check (*step)(sqlite3*) : {integrityCheck, initialiseIfEmpty, checkSchema, addLedger}) {
        Check check = step(db);
        if (check.verdict != Verdict::Usable) return check;
    }
    return {};
}

void closeQuietly(sqlite3*& db) {
    sqlite3_close_v2(db);
    db = nullptr;
}

/// Opens and checks one database for reading and writing; unless it is Usable `db` is closed
/// and null.
Check openChecked(const std::string& name, sqlite3*& db) {
    db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    Check check = rc == SQLITE_OK ? Check{} : failure(db, rc, "opening");
    // SQLite opens a write-protected file for reading only, without an error. Said before the
    // first read, which would leave a write-ahead log behind that this connection cannot remove.
    if (check.verdict == Verdict::Usable && sqlite3_db_readonly(db, "main") == 1)
        check = {Verdict::Unavailable, "the file is write-protected", {}};
    if (check.verdict == Verdict::Usable) check = checkAndInitialise(db);
    if (check.verdict != Verdict::Usable) {
        closeQuietly(db);
        return check;
    }
    // WAL keeps a commit per write cheap; NORMAL sync in WAL still survives a killed process.
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = NORMAL");
    return check;
}

/// `path` as the path of an SQLite URI: every byte but the plain ones percent-encoded.
std::string uriPath(const std::string& path) {
    std::string uri;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            constexpr const char* kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    return uri;
}

/// True when no write-ahead log beside `file` holds pages of it.
bool logIsEmpty(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file.string() + "-wal", ec);
    return ec || size == 0;
}

/// Opens and checks a database for reading only; a newer build's file passes as Newer. Unless
/// it passes `db` is closed and null.
Check openReadOnlyChecked(const std::filesystem::path& file, sqlite3*& db) {
    // With nothing in a write-ahead log the file on disk is all there is: read as immutable it
    // needs no shared-memory file, which a read-only folder could not hold and a read-only
    // connection could not remove.
    const std::string uri = "file:" + uriPath(file.string()) + (logIsEmpty(file) ? "?immutable=1" : "");
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(uri.c_str(), &db, flags, nullptr);
    Check check = rc == SQLITE_OK ? integrityCheck(db) : failure(db, rc, "opening for reading");
    if (check.verdict == Verdict::Usable) check = checkSchema(db);
    if (check.verdict != Verdict::Usable && check.verdict != Verdict::Newer) closeQuietly(db);
    return check;
}

/// Copies `source` into a new database in memory with the online backup; null (with `problem`
/// set) when that fails or this build cannot use the tables copied.
sqlite3* copyIntoMemory(sqlite3* source, std::string& problem) {
    sqlite3* memory = nullptr;
    int rc = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(memory, "main", source, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(memory);
        sqlite3_backup_finish(backup);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) {
        problem = std::string("copying it into memory: ") + sqlite3_errstr(rc);
        closeQuietly(memory);
        return nullptr;
    }
    // The session writes its ledger rows in memory too, whatever build wrote the file.
    for (Check (*step)(sqlite3*) : {probeTables, addLedger}) {
        if (const Check tables = step(memory); tables.verdict != Verdict::Usable) {
            problem = tables.reason;
            closeQuietly(memory);
            break;
        }
    }
    return memory;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::filesystem::path asideName(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + utcStamp();
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

/// Moves the file aside together with its journal files, which belong to it: a stale journal
/// left behind would be replayed into the fresh database.
std::error_code moveAside(const std::filesystem::path& file, const std::filesystem::path& aside) {
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) return ec;
    for (const char* suffix : kCompanions) {
        const std::filesystem::path companion = file.string() + suffix;
        std::error_code ignored;
        if (std::filesystem::exists(companion, ignored)) {
            std::filesystem::rename(companion, aside.string() + suffix, ignored);
        }
    }
    return {};
}

/// Writes what the check found beside the damaged copy; false when it could not.
bool writeDetails(const std::filesystem::path& detailsFile, const std::filesystem::path& file,
                  const Check& check) {
    std::ofstream out(detailsFile, std::ios::trunc);
    out << "\"" << file.string() << "\" was set aside at " << utcStamp() << " UTC: " << check.reason << "\n";
    if (!check.details.empty()) out << "\nThe check reported:\n" << check.details;
    out.flush();
    return static_cast<bool>(out);
}

/// fsync on a file or a folder; "" or what went wrong.
std::string syncPath(const std::filesystem::path& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return std::string("opening \"") + path.string() + "\" to sync it: " + std::strerror(errno);
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? "" : std::string("syncing \"") + path.string() + "\": " + std::strerror(error);
}

/// Puts `partial` in the place of `target` for good: synced, renamed over it, the rename synced.
std::string commitFile(const std::filesystem::path& partial, const std::filesystem::path& target) {
    if (std::string problem = syncPath(partial, false); !problem.empty()) return problem;
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) return "renaming it into place: " + ec.message();
    // Only a synced folder keeps the rename across a power cut; failing that the copy still stands.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    syncPath(folder, true);
    return {};
}

/// An empty or missing file: nothing of it is lost by putting the backup in its place, as long
/// as no write-ahead log beside it holds its pages.
bool holdsNothing(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const bool missing = ec && !std::filesystem::exists(file, ec) && !ec;
    return (missing || size == 0) && logIsEmpty(file);
}

}  // namespace

void StoreDatabase::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::filesystem::path StoreDatabase::backupPath(const std::filesystem::path& file) {
    return file.string() + ".bak";
}

std::unique_ptr<StoreDatabase> StoreDatabase::inMemory(sqlite3* db, const std::filesystem::path& file,
                                                       Opening opening, std::string notice) {
    log::line(notice);
    if (db == nullptr) {
        auto empty = openInMemory();
        empty->name_ = file.string();
        empty->opening_ = opening;
        empty->notice_ = std::move(notice);
        return empty;
    }
    return std::unique_ptr<StoreDatabase>(
        new StoreDatabase(db, file.string(), {}, opening, std::move(notice)));
}

std::unique_ptr<StoreDatabase> StoreDatabase::open(const std::filesystem::path& file) {
    const std::string name = file.string();
    const std::string quoted = "\"" + name + "\"";
    constexpr std::string_view kMemoryOnly = "keeping values in memory only this session";
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        return inMemory(nullptr, file, Opening::MemoryOnly,
                        "Store: cannot create the folder of " + quoted + " (" + ec.message() + "); " +
                            std::string(kMemoryOnly));
    }
    const std::filesystem::path backup = backupPath(file);

    // Reads a file that must not be written into memory, leaving it as it is.
    const auto readOnly = [&](const std::filesystem::path& source, const std::string& why) {
        sqlite3* db = nullptr;
        const Check check = openReadOnlyChecked(source, db);
        std::string problem = check.reason;
        sqlite3* memory = db != nullptr ? copyIntoMemory(db, problem) : nullptr;
        closeQuietly(db);
        if (memory != nullptr) {
            return inMemory(memory, file, Opening::ReadOnly,
                            why + "; its progress is used read-only, so nothing is saved this session");
        }
        return inMemory(nullptr, file, Opening::MemoryOnly,
                        why + "; this build cannot use it (" + problem + "), so it is left untouched, " +
                            std::string(kMemoryOnly));
    };

    // Puts the backup of the last level end in the place of a file that holds nothing usable.
    const auto restore = [&](const std::string& what) -> std::unique_ptr<StoreDatabase> {
        std::string why;
        sqlite3* db = nullptr;
        if (std::filesystem::is_regular_file(backup, ec)) {
            const Check check = openReadOnlyChecked(backup, db);
            closeQuietly(db);
            if (check.verdict == Verdict::Newer) {
                return readOnly(backup, what + "; its backup \"" + backup.string() +
                                            "\" was written by a newer build (" + check.reason + ")");
            }
            if (check.verdict == Verdict::Usable) {
                // Stale journal files of an empty file would be replayed into the restored one.
                for (const char* suffix : kCompanions) std::filesystem::remove(name + suffix, ec);
                const std::filesystem::path partial = name + ".restoring";
                std::filesystem::copy_file(backup, partial, std::filesystem::copy_options::overwrite_existing,
                                           ec);
                why = ec ? "copying it: " + ec.message() : commitFile(partial, file);
                if (!why.empty()) std::filesystem::remove(partial, ec);
            } else {
                why = check.reason;
            }
            why =
                why.empty() ? "" : "the backup \"" + backup.string() + "\" cannot be restored (" + why + ")";
        } else {
            why = "there is no backup";
        }
        if (why.empty()) {
            const Check restored = openChecked(name, db);
            if (restored.verdict == Verdict::Usable) {
                std::string notice =
                    what + "; progress restored from the last level end (\"" + backup.string() + "\")";
                log::line(notice);
                return std::unique_ptr<StoreDatabase>(
                    new StoreDatabase(db, name, file, Opening::Restored, std::move(notice)));
            }
            why = "the restored copy cannot be opened (" + restored.reason + ")";
        }
        const Check fresh = openChecked(name, db);
        if (fresh.verdict != Verdict::Usable) {
            return inMemory(nullptr, file, Opening::MemoryOnly,
                            what + "; " + why + ", and a new store cannot be created (" + fresh.reason +
                                "); " + std::string(kMemoryOnly));
        }
        std::string notice = what + "; " + why + ", so the progress starts afresh";
        log::line(notice);
        return std::unique_ptr<StoreDatabase>(
            new StoreDatabase(db, name, file, Opening::Reset, std::move(notice)));
    };

    // A restore cut short, or a file emptied by the system, leaves nothing to lose but the backup.
    if (holdsNothing(file) && std::filesystem::is_regular_file(backup, ec)) {
        return restore("Store: " + quoted +
                       (std::filesystem::exists(file, ec) ? " is empty" : " is missing"));
    }

    sqlite3* db = nullptr;
    const Check first = openChecked(name, db);
    switch (first.verdict) {
        case Verdict::Usable:
            return std::unique_ptr<StoreDatabase>(new StoreDatabase(db, name, file, Opening::Opened, {}));
        case Verdict::Newer:
            // A downgrade must never destroy a newer build's save.
            return readOnly(file,
                            "Store: " + quoted + " was written by a newer build (" + first.reason + ")");
        case Verdict::Unavailable:
            if (std::filesystem::is_regular_file(file, ec))
                return readOnly(file, "Store: cannot write " + quoted + " (" + first.reason + ")");
            return inMemory(
                nullptr, file, Opening::MemoryOnly,
                "Store: cannot open " + quoted + " (" + first.reason + "); " + std::string(kMemoryOnly));
        case Verdict::Damaged:
            break;
    }

    const std::filesystem::path aside = asideName(file);
    const std::string damaged = "Store: " + quoted + " is damaged (" + first.reason + "); ";
    if (const std::error_code moveError = moveAside(file, aside)) {
        const std::string stuck =
            damaged + "could not move it to \"" + aside.string() + "\" (" + moveError.message() + ")";
        // In a read-only folder the backup cannot take its place, but it can still be played.
        if (std::filesystem::is_regular_file(backup, ec))
            return readOnly(backup, stuck + "; read the backup of the last level end (\"" + backup.string() +
                                        "\") instead");
        return inMemory(nullptr, file, Opening::MemoryOnly, stuck + "; " + std::string(kMemoryOnly));
    }
    const std::filesystem::path details = aside.string() + ".txt";
    std::string kept = damaged + "kept it as \"" + aside.string() + "\"";
    if (writeDetails(details, file, first))
        kept += " with the check's details in \"" + details.string() + "\"";
    return restore(kept);
}

std::unique_ptr<StoreDatabase> StoreDatabase::openInMemory() {
    sqlite3* db = nullptr;
    const std::string name = ":memory:";
    const Check check = openChecked(name, db);
    if (check.verdict != Verdict::Usable) {
        // Only an out-of-memory condition gets here; the store then works as if always empty.
        log::line("Store: cannot create an in-memory database (" + check.reason + ")");
    }
    return std::unique_ptr<StoreDatabase>(new StoreDatabase(db, name, {}, Opening::Opened, {}));
}

StoreDatabase::StoreDatabase(sqlite3* db, std::string name, std::filesystem::path file, Opening opening,
                             std::string notice)
    : db_(db),
      name_(std::move(name)),
      file_(std::move(file)),
      opening_(opening),
      notice_(std::move(notice)) {}

StoreDatabase::~StoreDatabase() {
    // close_v2 waits for statements their users (the store, the outbox) may still hold.
    sqlite3_close_v2(db_);
}

bool StoreDatabase::keepBackup() {
    if (db_ == nullptr || file_.empty()) return true;
    const std::filesystem::path backup = backupPath(file_);
    const std::filesystem::path partial = backup.string() + ".partial";
    std::error_code ec;
    for (const char* suffix : {"", "-journal"}) std::filesystem::remove(partial.string() + suffix, ec);

    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* step = sqlite3_backup_init(copy, "main", db_, "main");
        rc = step ? sqlite3_backup_step(step, -1) : sqlite3_errcode(copy);
        sqlite3_backup_finish(step);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    // The pages copied say "write-ahead log"; a plain file needs no companions to be read, in a
    // read-only folder too.
    if (rc == SQLITE_OK) rc = exec(copy, "PRAGMA journal_mode = DELETE");
    std::string problem = rc == SQLITE_OK ? "" : std::string("copying: ") + sqlite3_errstr(rc);
    if (sqlite3_close(copy) != SQLITE_OK && problem.empty()) problem = "closing the copy";
    if (problem.empty()) problem = commitFile(partial, backup);
    if (problem.empty()) return true;
    std::filesystem::remove(partial, ec);
    log::line("Store: could not keep a backup of \"" + name_ + "\" in \"" + backup.string() + "\" (" +
              problem + ")");
    return false;
}

StoreDatabase::Statement StoreDatabase::prepare(std::string_view sql) const {
    if (!db_) return {};
    int rc = SQLITE_OK;
    Statement statement = prepareRaw(db_, sql, rc);
    if (rc != SQLITE_OK) {
        log::line("Store: cannot prepare \"" + std::string(sql) + "\" on \"" + name_ +
                  "\": " + sqlite3_errmsg(db_));
        return {};
    }
    return statement;
}

}  // namespace ys
