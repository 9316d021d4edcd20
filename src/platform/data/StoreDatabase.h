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
/// The schema of the whole file (the `store`, `outbox` and `ledger` tables) is created and checked here,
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

    /// The statements of the coin ledger (Ledger) on the `ledger` table, compiled on opening as
    /// the store's are. A file of an older build of this schema version has no ledger yet: it is
    /// added on opening, so such a file is a usable store and not a damaged one.
    struct LedgerTable {
        static constexpr std::string_view kInsert =
            "INSERT INTO ledger (key, level, amount, reason) VALUES (?1, ?2, ?3, ?4)";
        static constexpr std::string_view kSelectAll =
            "SELECT id, key, level, amount, reason FROM ledger ORDER BY id";
    };

    /// How `open` came by the data it holds. The one log line `open` wrote says the same.
    enum class Opening {
        /// The file as it was, or a new empty one where there was none; every in-memory database.
        Opened,
        /// The file was damaged, empty or missing: the backup of the last level end replaced it.
        Restored,
        /// The file was damaged and no usable backup was there: a new empty store replaced it.
        Reset,
        /// The file can be read but not written (a newer build's, or in a read-only folder): its
        /// values were copied into memory and the file is left untouched; nothing is saved.
        ReadOnly,
        /// Nothing usable could be read or written: an empty store in memory.
        MemoryOnly,
    };

    /// Opens the database kept in `file`, creating the file and its parent directories if needed.
    ///
    /// A damaged file (not a database, failing SQLite's integrity check, or a database with
    /// another schema) is renamed aside to `<file>.damaged-<YYYYmmdd-HHMMSS>` (UTC, with `-2`,
    /// `-3`... when that name is taken), the check's details are written beside it to
    /// `<aside>.txt`, and the backup of the last level end (`keepBackup`) is restored in its
    /// place; only when the backup is missing or damaged too does an empty store start. An empty
    /// or missing file beside a backup is restored the same way. A file of a newer schema version
    /// is never moved: like a file in a folder that cannot be written, it is read into memory and
    /// left as it is. A file that cannot be read at all leaves the database in memory only. Each
    /// of these writes one log line naming the paths and what was kept. Never returns null.
    [[nodiscard]] static std::unique_ptr<StoreDatabase> open(const std::filesystem::path& file);

    /// Where `open` and `keepBackup` keep the backup of the store kept in `file`.
    [[nodiscard]] static std::filesystem::path backupPath(const std::filesystem::path& file);

    /// An empty database that lives in memory only.
    [[nodiscard]] static std::unique_ptr<StoreDatabase> openInMemory();

    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;
    StoreDatabase(StoreDatabase&&) = delete;
    StoreDatabase& operator=(StoreDatabase&&) = delete;

    /// Copies the whole database to backupPath() with SQLite's online backup, atomically: the copy
    /// is written beside it, synced and renamed over the old one, so a crash leaves the previous
    /// backup. Does nothing for a database that is not persistent. On failure logs one line and
    /// returns false; the store itself is untouched.
    bool keepBackup();

    /// Prepares `sql` on this connection; null (with a log line) if it does not compile or there
    /// is no connection at all (out of memory on opening).
    [[nodiscard]] Statement prepare(std::string_view sql) const;

    /// The connection, opened in serialised mode so it may be used from several threads; null
    /// only when not even an in-memory database could be created.
    [[nodiscard]] sqlite3* handle() const { return db_; }

    /// False when the data lives in memory only (openInMemory, a file only read, or one that
    /// could not be opened at all): what is written then is gone when the database closes.
    [[nodiscard]] bool persistent() const { return !file_.empty(); }

    /// The file name, or ":memory:", for log lines.
    [[nodiscard]] const std::string& name() const { return name_; }

    /// How `open` came by the data; Opened for openInMemory.
    [[nodiscard]] Opening opening() const { return opening_; }
    /// The line `open` logged about the file, or "" when it opened as it was.
    [[nodiscard]] const std::string& notice() const { return notice_; }

  private:
    StoreDatabase(sqlite3* db, std::string name, std::filesystem::path file, Opening opening,
                  std::string notice);
    /// A database in memory that stands in for `file`, logging `notice`.
    static std::unique_ptr<StoreDatabase> inMemory(sqlite3* db, const std::filesystem::path& file,
                                                   Opening opening, std::string notice);

    sqlite3* db_;
    std::string name_;
    /// The file written to; empty when the data lives in memory.
    std::filesystem::path file_;
    Opening opening_;
    std::string notice_;
};

}  // namespace ys
