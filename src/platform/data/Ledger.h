#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Store.h"

namespace ys {

/// The local account of a counted value of the store (the player's coins): every change, with
/// the level it happened on and why, so that a report can say where coins came from and went.
///
/// Rows live in the `ledger` table of the store's file: they are restored, backed up and kept
/// read-only together with the values they explain, and never sent to any outside service (what
/// services are sent is the event outbox). Written inside the Store::Moment of the change it
/// explains, a row reaches the file with that change or not at all.
/// `record` may be called from any thread.
class Ledger {
  public:
    /// One recorded change.
    struct Entry {
        /// Increases with every row.
        std::int64_t id = 0;
        /// The store key that changed ("Coin").
        std::string key;
        /// The player-facing level number it happened on.
        int level = 0;
        /// The change made: positive when earned, negative when spent.
        std::int64_t amount = 0;
        /// What made it: "claim", "claim x5", "upgrade power"...
        std::string reason;

        bool operator==(const Entry&) const = default;
    };

    /// Records into `store`'s database, which must outlive the ledger.
    explicit Ledger(Store& store);

    /// Appends one change; a failed write is logged, never thrown.
    void record(std::string_view key, int level, std::int64_t amount, std::string_view reason);

    /// Every row, oldest first.
    [[nodiscard]] std::vector<Entry> all() const;

  private:
    /// Guards the statements, which cannot be stepped by two threads at once.
    mutable std::mutex mutex_;
    StoreDatabase::Statement insert_;
    StoreDatabase::Statement selectAll_;
};

}  // namespace ys
