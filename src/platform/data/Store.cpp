#include "platform/data/Store.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/core/Log.h"

namespace ys {
namespace {

// Indexed by the alternative of Store::Value, so the order must follow it.
constexpr const char* kTypeNames[] = {"int", "float", "string"};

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

std::unique_ptr<Store> Store::open(const std::filesystem::path& file) {
    return std::unique_ptr<Store>(new Store(StoreDatabase::open(file)));
}

std::unique_ptr<Store> Store::openInMemory() {
    return std::unique_ptr<Store>(new Store(StoreDatabase::openInMemory()));
}

Store::Store(std::unique_ptr<StoreDatabase> database) : database_(std::move(database)) {
    if (!database_->handle()) return;
    select_ = database_->prepare(StoreDatabase::StoreTable::kSelect);
    upsert_ = database_->prepare(StoreDatabase::StoreTable::kUpsert);
    selectAll_ = database_->prepare(StoreDatabase::StoreTable::kSelectAll);
}

// The statements are finalised before the database closes, as the members are declared.
Store::~Store() = default;

Store::Moment::Moment(Store& store) : store_(store) {
    store_.beginMoment();
}

Store::Moment::~Moment() {
    store_.endMoment();
}

void Store::beginMoment() {
    std::lock_guard lock(mutex_);
    if (momentDepth_++ > 0 || !database_->handle()) return;
    if (const int rc = sqlite3_exec(database_->handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        // The writes still happen, each committed on its own as outside a moment.
        log::line("Store: could not begin writing a moment to \"" + database_->name() +
                  "\": " + sqlite3_errstr(rc));
    }
}

void Store::endMoment() {
    {
        std::lock_guard lock(mutex_);
        if (--momentDepth_ > 0) return;
        sqlite3* db = database_->handle();
        if (!db || sqlite3_get_autocommit(db)) {
            // No transaction was begun; the writes are already in the file.
        } else if (const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            // Left open, the transaction would swallow every later write until the game closes.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            log::line("Store: could not write a moment's values to \"" + database_->name() +
                      "\", so they are lost: " + sqlite3_errstr(rc));
        }
    }
    // The online backup copies committed pages only, so it comes after the commit.
    database_->keepBackup();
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
    set(key, value, error);
}

void Store::setFloat(std::string_view key, float value) {
    std::string error;
    set(key, value, error);
}

void Store::setString(std::string_view key, std::string_view value) {
    std::string error;
    set(key, value, error);
}

bool Store::set(std::string_view key, Value value, std::string& error) {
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
    log::line("Store: could not write \"" + std::string(key) + "\" to \"" + database_->name() +
              "\": " + error);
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

}  // namespace ys
