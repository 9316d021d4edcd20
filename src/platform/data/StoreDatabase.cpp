#include "platform/data/StoreDatabase.h"

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <system_error>
#include <utility>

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

// Compiling these proves that the tables have the columns the store and the outbox read and write.
constexpr std::string_view kSchemaProbes[] = {
    StoreDatabase::StoreTable::kSelect,
    StoreDatabase::StoreTable::kUpsert,
    StoreDatabase::StoreTable::kSelectAll,
    "SELECT id, time, service, name, params FROM outbox LIMIT 0",
};

enum class Verdict { Usable, Damaged, Unavailable };

struct Check {
    Verdict verdict = Verdict::Usable;
    std::string reason;
};

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Check failure(sqlite3* db, int rc, std::string_view what) {
    return {isDamage(rc) ? Verdict::Damaged : Verdict::Unavailable,
            std::string(what) + ": " + sqlite3_errmsg(db)};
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

Check quickCheck(sqlite3* db) {
    int rc = SQLITE_OK;
    StoreDatabase::Statement statement = prepareRaw(db, "PRAGMA quick_check(1)", rc);
    if (rc != SQLITE_OK) return failure(db, rc, "integrity check");
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return failure(db, rc, "integrity check");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    const std::string result = text ? text : "";
    if (result != "ok") return {Verdict::Damaged, "integrity check: " + result};
    return {};
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

/// Creates the schema in a file that has no tables yet. Two processes may start at once, so the
/// emptiness is checked again under the write lock.
Check initialiseIfEmpty(sqlite3* db) {
    constexpr std::string_view kCountTables = "SELECT count(*) FROM sqlite_schema";
    int rc = SQLITE_OK;
    std::int64_t tables = 0;
    if (!queryInt(db, kCountTables, tables, rc)) return failure(db, rc, "reading schema");
    if (tables != 0) return {};
    rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return failure(db, rc, "starting schema creation");
    if (queryInt(db, kCountTables, tables, rc) && tables == 0) rc = exec(db, kCreateSchema);
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc == SQLITE_OK) return {};
    Check check = failure(db, rc, "creating schema");
    exec(db, "ROLLBACK");
    return check;
}

Check checkSchema(sqlite3* db) {
    int rc = SQLITE_OK;
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    if (!queryInt(db, "PRAGMA application_id", applicationId, rc) ||
        !queryInt(db, "PRAGMA user_version", version, rc)) {
        return failure(db, rc, "reading header");
    }
    if (applicationId != kApplicationId) return {Verdict::Damaged, "it is some other application's database"};
    if (version != StoreDatabase::kSchemaVersion) {
        return {Verdict::Damaged, "schema version " + std::to_string(version) + ", expected " +
                                      std::to_string(StoreDatabase::kSchemaVersion)};
    }
    for (std::string_view sql : kSchemaProbes) {
        prepareRaw(db, sql, rc);
        if (rc != SQLITE_OK) {
            // A compile error here means the tables exist with other columns.
            const Verdict verdict =
                (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? Verdict::Damaged : Verdict::Unavailable;
            return {verdict, std::string("tables do not match: ") + sqlite3_errmsg(db)};
        }
    }
    return {};
}

/// Proves the file is a usable store by really reading it, creating the schema when it is new.
Check checkAndInitialise(sqlite3* db) {
    // Another process (`yearshot store set` while the game runs) may hold the lock briefly.
    sqlite3_busy_timeout(db, 2000);
    for (Check (*step)(sqlite3*) : {quickCheck, initialiseIfEmpty, checkSchema}) {
        Check check = step(db);
        if (check.verdict != Verdict::Usable) return check;
    }
    return {};
}

/// Opens and checks one database; on failure `db` is closed and null.
Check openChecked(const std::string& name, sqlite3*& db) {
    db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    Check check = rc == SQLITE_OK ? checkAndInitialise(db) : failure(db, rc, "opening");
    if (check.verdict != Verdict::Usable) {
        sqlite3_close_v2(db);
        db = nullptr;
        return check;
    }
    // WAL keeps a commit per write cheap; NORMAL sync in WAL still survives a killed process.
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = NORMAL");
    return check;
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

/// Moves the file aside together with its journal files, which belong to it: a stale journal
/// left behind would be replayed into the fresh database.
std::error_code moveAside(const std::filesystem::path& file, const std::filesystem::path& aside) {
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) return ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::filesystem::path companion = file.string() + suffix;
        std::error_code ignored;
        if (std::filesystem::exists(companion, ignored)) {
            std::filesystem::rename(companion, aside.string() + suffix, ignored);
        }
    }
    return {};
}

}  // namespace

void StoreDatabase::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<StoreDatabase> StoreDatabase::open(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        log::line("Store: cannot create the folder of \"" + name + "\" (" + ec.message() +
                  "); keeping values in memory only this session");
        return openInMemory();
    }

    sqlite3* db = nullptr;
    const Check first = openChecked(name, db);
    if (first.verdict == Verdict::Usable) return std::unique_ptr<StoreDatabase>(new StoreDatabase(db, name));
    if (first.verdict == Verdict::Unavailable) {
        log::line("Store: cannot open \"" + name + "\" (" + first.reason +
                  "); keeping values in memory only this session");
        return openInMemory();
    }

    const std::filesystem::path aside = asideName(file);
    const std::string damaged = "Store: \"" + name + "\" is not a usable database (" + first.reason + "); ";
    if (const std::error_code moveError = moveAside(file, aside)) {
        log::line(damaged + "could not move it to \"" + aside.string() + "\" (" + moveError.message() +
                  "); keeping values in memory only this session");
        return openInMemory();
    }
    const Check fresh = openChecked(name, db);
    if (fresh.verdict != Verdict::Usable) {
        log::line(damaged + "moved it to \"" + aside.string() + "\" but cannot create a new one (" +
                  fresh.reason + "); keeping values in memory only this session");
        return openInMemory();
    }
    log::line(damaged + "moved it to \"" + aside.string() + "\" and started an empty store");
    return std::unique_ptr<StoreDatabase>(new StoreDatabase(db, name));
}

std::unique_ptr<StoreDatabase> StoreDatabase::openInMemory() {
    sqlite3* db = nullptr;
    const std::string name(kInMemory);
    const Check check = openChecked(name, db);
    if (check.verdict != Verdict::Usable) {
        // Only an out-of-memory condition gets here; the store then works as if always empty.
        log::line("Store: cannot create an in-memory database (" + check.reason + ")");
    }
    return std::unique_ptr<StoreDatabase>(new StoreDatabase(db, name));
}

StoreDatabase::StoreDatabase(sqlite3* db, std::string name) : db_(db), name_(std::move(name)) {}

StoreDatabase::~StoreDatabase() {
    // close_v2 waits for statements their users (the store, the outbox) may still hold.
    sqlite3_close_v2(db_);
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
