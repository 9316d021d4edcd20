#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ys {

/// The SQLite file behind the store and the event outbox: opening it, recovering from a damaged
/// file, its schema and version, and preparing statements on it.
///
/// The schema of the whole file (the `store` and `outbox` tables) is created and checked here,
/// so that the damage check on open covers every table the game relies on.
class StoreDatabase {
  public:
    /// Finalises a prepared statement.
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    /// A prepared statement owned by its user; it must not outlive the database that prepared it.
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    /// The schema version this build writes and reads. A file of any other version is not a
    /// usable store (see `open`).
    static constexpr int kSchemaVersion = 1;

    /// The statements the key-value store runs on the `store` table. Each is compiled when a file
    /// is opened, so a file whose tables have other columns counts as damaged instead of failing
    /// on every read later.
    struct StoreTable {
        static constexpr std::string_view kSelect = "SELECT type, value FROM store WHERE key = ?1";
        static constexpr std::string_view kUpsert =
            "INSERT OR REPLACE INTO store (key, type, value) VALUES (?1, ?2, ?3)";
        static constexpr std::string_view kSelectAll = "SELECT key, type, value FROM store ORDER BY key";
    };

    /// Opens the database kept in `file`, creating the file and its parent directories if needed.
    ///
    /// A file that is not a usable store (not a database, corrupt, or a database with another
    /// schema or schema version) is renamed aside to `<file>.damaged-<YYYYmmdd-HHMMSS>` (UTC,
    /// with `-2`, `-3`... when that name is taken) and an empty database is opened in its place;
    /// one log line names both paths. If the file cannot be opened at all (no permission, locked,
    /// a directory), the database lives in memory only and a log line says so. Never returns null.
    [[nodiscard]] static std::unique_ptr<StoreDatabase> open(const std::filesystem::path& file);

    /// An empty database that lives in memory only.
    [[nodiscard]] static std::unique_ptr<StoreDatabase> openInMemory();

    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;
    StoreDatabase(StoreDatabase&&) = delete;
    StoreDatabase& operator=(StoreDatabase&&) = delete;

    /// Prepares `sql` on this connection; null (with a log line) if it does not compile or there
    /// is no connection at all (out of memory on opening).
    [[nodiscard]] Statement prepare(std::string_view sql) const;

    /// The connection, opened in serialised mode so it may be used from several threads; null
    /// only when not even an in-memory database could be created.
    [[nodiscard]] sqlite3* handle() const { return db_; }

    /// False when the data lives in memory only (openInMemory, or a file that could not be
    /// opened at all): what is written then is gone when the database closes.
    [[nodiscard]] bool persistent() const { return name_ != kInMemory; }

    /// The file name, or ":memory:", for log lines.
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    static constexpr std::string_view kInMemory = ":memory:";

    StoreDatabase(sqlite3* db, std::string name);

    sqlite3* db_;
    std::string name_;
};

}  // namespace ys
