#include "platform/data/Store.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace ys {
namespace {

// "YRSH": tells our files apart from other SQLite databases that happen to sit at the same path.
constexpr std::int64_t kApplicationId = 0x59525348;
constexpr std::int64_t kSchemaVersion = 1;

// The schema of the whole file lives here, outbox included, so that the damage check on open
// covers every table the game relies on.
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
PRAGMA user_version = 1;            -- kSchemaVersion
)sql";

constexpr std::string_view kSelect = "SELECT type, value FROM store WHERE key = ?1";
constexpr std::string_view kUpsert = "INSERT OR REPLACE INTO store (key, type, value) VALUES (?1, ?2, ?3)";
constexpr std::string_view kSelectAll = "SELECT key, type, value FROM store ORDER BY key";
// Compiling these proves that the tables have the columns the code reads.
constexpr std::string_view kSchemaProbes[] = {
    kSelect,
    kUpsert,
    kSelectAll,
    "SELECT id, time, service, name, params FROM outbox LIMIT 0",
};

// Indexed by the alternative of Store::Value, so the order must follow it.
constexpr const char* kTypeNames[] = {"int", "float", "string"};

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

Store::Statement prepareRaw(sqlite3* db, std::string_view sql, int& rc) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                            &statement, nullptr);
    return Store::Statement(statement);
}

/// Runs a query that yields one integer (a pragma or a count).
bool queryInt(sqlite3* db, std::string_view sql, std::int64_t& out, int& rc) {
    Store::Statement statement = prepareRaw(db, sql, rc);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return false;
    out = sqlite3_column_int64(statement.get(), 0);
    rc = SQLITE_OK;
    return true;
}

Check quickCheck(sqlite3* db) {
    int rc = SQLITE_OK;
    Store::Statement statement = prepareRaw(db, "PRAGMA quick_check(1)", rc);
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
    if (version != kSchemaVersion) {
        return {Verdict::Damaged,
                "schema version " + std::to_string(version) + ", expected " + std::to_string(kSchemaVersion)};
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

/// Resets a cached statement when the scope ends, so no read lock outlives the call.
class InUse {
  public:
    explicit InUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~InUse() {
        if (statement_) sqlite3_reset(statement_);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

  private:
    sqlite3_stmt* statement_;
};

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, so an empty view must still point somewhere; a null
    // destructor tells SQLite the text outlives the statement's use (it is reset before return).
    return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), nullptr,
                               SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* statement, int index, int value) {
    return sqlite3_bind_int(statement, index, value);
}

int bindValue(sqlite3_stmt* statement, int index, float value) {
    // A float widens to double exactly, so the same float comes back on reading.
    return sqlite3_bind_double(statement, index, static_cast<double>(value));
}

int bindValue(sqlite3_stmt* statement, int index, std::string_view value) {
    return bindText(statement, index, value);
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

std::string floatText(float value) {
    char text[32] = {};
    const auto result = std::to_chars(text, text + sizeof text, value);
    return {text, result.ptr};
}

/// Looks `key` up and, when it holds a value of type `want` in the right storage class, passes
/// the statement positioned on it to `read`.
template <typename Read>
void lookUp(sqlite3_stmt* statement, std::string_view key, std::string_view want, int storageClass,
            Read read) {
    if (!statement) return;
    InUse inUse(statement);
    if (bindText(statement, 1, key) != SQLITE_OK || sqlite3_step(statement) != SQLITE_ROW) return;
    if (columnText(statement, 0) != want) return;
    const int actual = sqlite3_column_type(statement, 1);
    // A float written as a whole number by an outside tool is still a float.
    if (actual == storageClass || (storageClass == SQLITE_FLOAT && actual == SQLITE_INTEGER)) read(statement);
}

}  // namespace

void Store::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<Store> Store::open(const std::filesystem::path& file) {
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
    if (first.verdict == Verdict::Usable) return std::unique_ptr<Store>(new Store(db, name));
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
    return std::unique_ptr<Store>(new Store(db, name));
}

std::unique_ptr<Store> Store::openInMemory() {
    sqlite3* db = nullptr;
    const Check check = openChecked(":memory:", db);
    if (check.verdict != Verdict::Usable) {
        // Only an out-of-memory condition gets here; the store then works as if always empty.
        log::line("Store: cannot create an in-memory database (" + check.reason + ")");
    }
    return std::unique_ptr<Store>(new Store(db, ":memory:"));
}

Store::Store(sqlite3* db, std::string name) : db_(db), name_(std::move(name)) {
    if (!db_) return;
    select_ = prepare(kSelect);
    upsert_ = prepare(kUpsert);
    selectAll_ = prepare(kSelectAll);
}

Store::~Store() {
    select_.reset();
    upsert_.reset();
    selectAll_.reset();
    // close_v2 waits for statements other objects (the outbox) may still hold.
    sqlite3_close_v2(db_);
}

Store::Statement Store::prepare(std::string_view sql) const {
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

int Store::getInt(std::string_view key) const {
    return getInt(key, 0);
}

int Store::getInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    int result = defaultValue;
    lookUp(select_.get(), key, "int", SQLITE_INTEGER, [&](sqlite3_stmt* statement) {
        const std::int64_t value = sqlite3_column_int64(statement, 1);
        // Only an outside tool can put a wider integer here; it is not an int, so it reads as absent.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            result = static_cast<int>(value);
        }
    });
    return result;
}

float Store::getFloat(std::string_view key) const {
    std::lock_guard lock(mutex_);
    float result = 0.0f;
    lookUp(select_.get(), key, "float", SQLITE_FLOAT, [&](sqlite3_stmt* statement) {
        result = static_cast<float>(sqlite3_column_double(statement, 1));
    });
    return result;
}

std::string Store::getString(std::string_view key) const {
    std::lock_guard lock(mutex_);
    std::string result;
    lookUp(select_.get(), key, "string", SQLITE_TEXT,
           [&](sqlite3_stmt* statement) { result = columnText(statement, 1); });
    return result;
}

void Store::setInt(std::string_view key, int value) {
    std::string error;
    write(key, value, error);
}

void Store::setFloat(std::string_view key, float value) {
    std::string error;
    write(key, value, error);
}

void Store::setString(std::string_view key, std::string_view value) {
    std::string error;
    write(key, value, error);
}

bool Store::write(std::string_view key, Value value, std::string& error) {
    if (std::holds_alternative<float>(value) && std::isnan(std::get<float>(value))) {
        error = "NaN cannot be stored";
    } else if (!upsert_) {
        error = "the store has no database";
    } else {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* statement = upsert_.get();
        InUse inUse(statement);
        int rc = bindText(statement, 1, key);
        if (rc == SQLITE_OK) rc = bindText(statement, 2, kTypeNames[value.index()]);
        if (rc == SQLITE_OK) rc = std::visit([&](auto v) { return bindValue(statement, 3, v); }, value);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) return true;
        error = sqlite3_errstr(rc);
    }
    log::line("Store: could not write \"" + std::string(key) + "\" to \"" + name_ + "\": " + error);
    return false;
}

std::vector<Store::Entry> Store::all() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    sqlite3_stmt* statement = selectAll_.get();
    if (!statement) return entries;
    InUse inUse(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Entry entry{std::string(columnText(statement, 0)), std::string(columnText(statement, 1)), {}};
        if (entry.type == "int") {
            entry.value = std::to_string(sqlite3_column_int64(statement, 2));
        } else if (entry.type == "float") {
            entry.value = floatText(static_cast<float>(sqlite3_column_double(statement, 2)));
        } else {
            entry.value = columnText(statement, 2);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool Store::setFromText(std::string_view key, std::string_view type, std::string_view valueText,
                        std::string& error) {
    const char* begin = valueText.data();
    const char* end = begin + valueText.size();
    const std::string quoted = "\"" + std::string(valueText) + "\"";
    if (type == "int") {
        int value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc::result_out_of_range) {
            error = quoted + " is out of range for an int (" +
                    std::to_string(std::numeric_limits<int>::min()) + " to " +
                    std::to_string(std::numeric_limits<int>::max()) + ")";
            return false;
        }
        if (ec != std::errc() || ptr != end || valueText.empty()) {
            error = quoted + " is not a whole number";
            return false;
        }
        return write(key, value, error);
    }
    if (type == "float") {
        float value = 0.0f;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc::result_out_of_range) {
            error = quoted + " is out of range for a 32-bit float";
            return false;
        }
        if (ec != std::errc() || ptr != end || valueText.empty()) {
            error = quoted + " is not a number";
            return false;
        }
        if (!std::isfinite(value)) {
            error = quoted + " is not a finite number";
            return false;
        }
        return write(key, value, error);
    }
    if (type == "string") return write(key, valueText, error);
    error = "unknown type \"" + std::string(type) + "\" (expected int, float or string)";
    return false;
}

}  // namespace ys
