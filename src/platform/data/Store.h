#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ys {

/// The game's persistent key/value store (coins, level, upgrades...), kept in one SQLite file.
///
/// Each key holds one typed value: a 32-bit int, a 32-bit float or a text. Reading a key as
/// another type than it holds gives the absent value of that read, as player preferences do
/// in game engines, so a renamed or retyped setting degrades to its default instead of failing.
/// Every write is committed at once, so nothing is lost when the game is killed.
///
/// The store never throws and never crashes on a bad file: see `open`.
/// Its methods may be called from any thread.
class Store {
  public:
    /// One row of `all()`.
    struct Entry {
        std::string key;
        /// "int", "float" or "string".
        std::string type;
        /// The value as text: decimal for ints, the shortest text that reads back as the
        /// same float for floats, the text itself for strings.
        std::string value;

        bool operator==(const Entry&) const = default;
    };

    /// Finalises a prepared statement.
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    /// A prepared statement owned by its user; it must not outlive the store that prepared it.
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    /// Opens the store kept in `file`, creating the file and its parent directories if needed.
    ///
    /// A file that is not a usable store (not a database, corrupt, or a database with another
    /// schema) is renamed aside to `<file>.damaged-<YYYYmmdd-HHMMSS>` (UTC, with `-2`, `-3`...
    /// when that name is taken) and an empty store is opened in its place; one log line names
    /// both paths. If the file cannot be opened at all (no permission, locked, a directory),
    /// the store lives in memory only and a log line says so. Never returns null.
    [[nodiscard]] static std::unique_ptr<Store> open(const std::filesystem::path& file);

    /// An empty store that lives in memory only.
    [[nodiscard]] static std::unique_ptr<Store> openInMemory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&&) = delete;
    Store& operator=(Store&&) = delete;

    /// The int stored at `key`, or 0 when it is absent or holds another type.
    [[nodiscard]] int getInt(std::string_view key) const;
    /// The int stored at `key`, or `defaultValue` when it is absent or holds another type.
    [[nodiscard]] int getInt(std::string_view key, int defaultValue) const;
    /// The float stored at `key`, or 0.0f when it is absent or holds another type.
    [[nodiscard]] float getFloat(std::string_view key) const;
    /// The text stored at `key`, or "" when it is absent or holds another type.
    [[nodiscard]] std::string getString(std::string_view key) const;

    /// Stores an int at `key`, replacing whatever value and type it held.
    void setInt(std::string_view key, int value);
    /// Stores a float at `key`, replacing whatever it held. The exact float comes back on
    /// reading. NaN cannot be stored (SQLite turns it into NULL): it is refused with a log line.
    void setFloat(std::string_view key, float value);
    /// Stores a text at `key`, replacing whatever it held.
    void setString(std::string_view key, std::string_view value);

    /// Every entry, ordered by key (for `yearshot store dump`).
    [[nodiscard]] std::vector<Entry> all() const;

    /// Stores `valueText` parsed as `type` ("int", "float" or "string") at `key`, as
    /// `yearshot store set KEY TYPE VALUE` does. On a bad type, a malformed or out-of-range
    /// number, or a failed write, stores nothing, sets `error` to a sentence for the user and
    /// returns false.
    bool setFromText(std::string_view key, std::string_view type, std::string_view valueText,
                     std::string& error);

    /// The database connection, shared by other tables of the same file (the event outbox).
    /// The connection is opened in serialised mode, so it may be used from several threads.
    [[nodiscard]] sqlite3* handle() const { return db_; }

    /// False when the values live in memory only (openInMemory, or a file that could not be
    /// opened at all): what is written then is gone when the store closes.
    [[nodiscard]] bool persistent() const { return name_ != ":memory:"; }

    /// Prepares `sql` on this store's connection; null (with a log line) if it does not compile.
    [[nodiscard]] Statement prepare(std::string_view sql) const;

  private:
    using Value = std::variant<int, float, std::string_view>;

    Store(sqlite3* db, std::string name);
    /// Replaces the value at `key`; on failure logs and returns false with the reason.
    bool write(std::string_view key, Value value, std::string& error);

    sqlite3* db_;
    /// The file name, or ":memory:", for log lines.
    std::string name_;
    /// Guards the cached statements, which cannot be stepped by two threads at once.
    mutable std::mutex mutex_;
    Statement select_;
    Statement upsert_;
    Statement selectAll_;
};

}  // namespace ys
