#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/Store.h"

namespace ys {

/// The record of every call the game makes to an outside service (adverts, analytics,
/// attribution...). The local stand-ins for vendor SDKs write here instead of talking to a
/// network, so tests and `yearshot events` can see exactly what the game asked for.
///
/// Events live in the `outbox` table of the store's database and survive restarts.
/// `record` may be called from any thread: advert callbacks arrive on vendor threads.
class EventOutbox {
  public:
    /// One recorded call.
    struct Event {
        /// Increases with every record, across outboxes on the same database.
        std::int64_t id = 0;
        /// ISO-8601 UTC, e.g. "2024-05-01T12:34:56.789Z".
        std::string time;
        std::string service;
        std::string name;
        /// Always an object as recorded; text that is no longer JSON comes back as a JSON string.
        nlohmann::json params;
    };

    /// Gives the time text of a new event.
    using Clock = std::function<std::string()>;

    /// Records into `store`'s database, which must outlive the outbox. An empty `clock` means
    /// the current UTC time with milliseconds.
    explicit EventOutbox(Store& store, Clock clock = {});

    /// Appends one call; a failed write is logged, never thrown.
    void record(std::string_view service, std::string_view name,
                const nlohmann::json& params = nlohmann::json::object());

    /// Every recorded event, oldest first.
    [[nodiscard]] std::vector<Event> all() const;
    /// The events of one service, oldest first.
    [[nodiscard]] std::vector<Event> byService(std::string_view service) const;

    /// The current time as ISO-8601 UTC with milliseconds; the default clock.
    [[nodiscard]] static std::string utcNow();

  private:
    std::vector<Event> read(sqlite3_stmt* statement) const;

    Clock clock_;
    /// Guards the statements, which may be used by the main thread and a vendor thread at once.
    mutable std::mutex mutex_;
    StoreDatabase::Statement insert_;
    StoreDatabase::Statement selectAll_;
    StoreDatabase::Statement selectService_;
};

}  // namespace ys
