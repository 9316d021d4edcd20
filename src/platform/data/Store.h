#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/data/StoreDatabase.h"

namespace ys {

/// The game's persistent key/value store (coins, level, upgrades...), kept in one SQLite file.
///
/// Each key holds one typed value: a 32-bit int, a 32-bit float or a text. Reading a key as
/// another type than it holds gives the absent value of that read, as player preferences do
/// in game engines, so a renamed or retyped setting degrades to its default instead of failing.
/// Every write is committed at once, so nothing is lost when the game is killed; writes that
/// belong together are made inside a `Moment`, which commits them as one.
///
/// The file itself (opening, damage recovery, schema) is the StoreDatabase's job.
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

    /// One typed value, as `set` takes it: the alternatives are the three types a key can hold.
    using Value = std::variant<int, float, std::string_view>;

    /// Opens the store kept in `file`, creating the file and its parent directories if needed.
    /// A damaged file is moved aside and the backup of the last level end restored in its place
    /// (an empty store when there is none); a newer build's file, or one in a folder that cannot
    /// be written, is read into memory and left untouched; a file that cannot be read at all
    /// leaves the store in memory only. StoreDatabase::open tells how. Never returns null.
    [[nodiscard]] static std::unique_ptr<Store> open(const std::filesystem::path& file);

    /// An empty store that lives in memory only.
    [[nodiscard]] static std::unique_ptr<Store> openInMemory();

    /// The writes of one moment of the game that belong together, such as a level end's or a
    /// purchase's: they reach the file together or not at all, so a kill between two of them
    /// cannot pay a claim twice, sell an upgrade for nothing or leave the level ahead of its
    /// scene name. When the outermost moment ends its writes are committed and the backup of
    /// the last level end is made (`keepBackup`). Moments nest: an inner one joins the outer.
    /// Reads inside a moment see its writes. Made on the main thread; another thread's write
    /// while one is open (an analytics event) joins it.
    class Moment {
      public:
        explicit Moment(Store& store);
        ~Moment();
        Moment(const Moment&) = delete;
        Moment& operator=(const Moment&) = delete;
        Moment(Moment&&) = delete;
        Moment& operator=(Moment&&) = delete;

      private:
        Store& store_;
    };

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

    /// Stores `value` at `key`, replacing whatever it held, for callers that must know whether
    /// it was written (`yearshot store set`). On failure (NaN, or the database refused the write)
    /// logs, sets `error` to the reason and returns false.
    bool set(std::string_view key, Value value, std::string& error);

    /// Copies the store to its backup beside the file (StoreDatabase::keepBackup), which `open`
    /// restores when the file is found damaged. The game calls it at every level end, after that
    /// moment's writes. Does nothing for a store that is not persistent.
    void keepBackup() { database_->keepBackup(); }

    /// False when the values live in memory only (openInMemory, a file only read, or one that
    /// could not be opened at all): what is written then is gone when the store closes.
    [[nodiscard]] bool persistent() const { return database_->persistent(); }

    /// How `open` came by the values, and the one line it logged about that ("" when the file
    /// opened as it was), for callers that tell the player.
    [[nodiscard]] StoreDatabase::Opening opening() const { return database_->opening(); }
    [[nodiscard]] const std::string& openNotice() const { return database_->notice(); }

    /// The database the values live in, shared by other tables of the same file (the event outbox).
    [[nodiscard]] StoreDatabase& database() const { return *database_; }

  private:
    explicit Store(std::unique_ptr<StoreDatabase> database);

    void beginMoment();
    void endMoment();

    std::unique_ptr<StoreDatabase> database_;
    /// How many moments are open; only the outermost begins and commits the transaction.
    int momentDepth_ = 0;
    /// Guards momentDepth_ and the cached statements, which cannot be stepped by two threads at once.
    mutable std::mutex mutex_;
    StoreDatabase::Statement select_;
    StoreDatabase::Statement upsert_;
    StoreDatabase::Statement selectAll_;
};

}  // namespace ys
