/*
 * Appends service calls as rows of the outbox table and reads them back as events. The constructor
 * prepares one insert and two selects that are then reused, so record, all and byService take the
 * same mutex before touching them. Params travel as compact JSON text: record dumps them and read
 * parses them again. Each run ends with a reset, which readies the statement for the next one.
 */
#include "platform/data/EventOutbox.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/core/Log.h"

namespace ys {
namespace {

// The column order matters: read takes id, time, service, name and params by index 0 to 4.
constexpr std::string_view kColumns = "SELECT id, time, service, name, params FROM outbox ";

int bindUtf8(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; the null destructor is safe because the statement is
    // reset before the text goes away.
    return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), nullptr,
                               SQLITE_UTF8);
}

std::string columnString(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

}  // namespace

EventOutbox::EventOutbox(Store& store, Clock clock)
    : clock_(clock ? std::move(clock) : Clock(&EventOutbox::utcNow)),
      insert_(store.database().prepare(
          "INSERT INTO outbox (time, service, name, params) VALUES (?1, ?2, ?3, ?4)")),
      selectAll_(store.database().prepare(std::string(kColumns) + "ORDER BY id")),
      selectService_(store.database().prepare(std::string(kColumns) + "WHERE service = ?1 ORDER BY id")) {}

std::string EventOutbox::utcNow() {
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading, so they cannot disagree across a
    // second boundary: 1500 ms after the epoch gives 1970-01-01T00:00:01.500Z.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40] = {};
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

void EventOutbox::record(std::string_view service, std::string_view name, const nlohmann::json& params) {
    // Vendor payloads may carry invalid UTF-8; replacing it keeps the call on record instead of throwing.
    const std::string paramsText = params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Runs before the lock is taken, so a slow clock holds up no other caller; with several
    // threads, id order may therefore differ from time order.
    const std::string time = clock_();
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = insert_.get();
    // Keeps this value when there is no statement, so that case reaches the log line below like a
    // failed bind or step.
    int rc = SQLITE_MISUSE;
    if (statement) {
        rc = bindUtf8(statement, 1, time);
        if (rc == SQLITE_OK) rc = bindUtf8(statement, 2, service);
        if (rc == SQLITE_OK) rc = bindUtf8(statement, 3, name);
        if (rc == SQLITE_OK) rc = bindUtf8(statement, 4, paramsText);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    if (rc != SQLITE_DONE) {
        log::line("EventOutbox: could not record " + std::string(service) + "." + std::string(name) + ": " +
                  sqlite3_errstr(rc));
    }
}

std::vector<EventOutbox::Event> EventOutbox::all() const {
    std::lock_guard lock(mutex_);
    return read(selectAll_.get());
}

std::vector<EventOutbox::Event> EventOutbox::byService(std::string_view service) const {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = selectService_.get();
    if (!statement || bindUtf8(statement, 1, service) != SQLITE_OK) return {};
    return read(statement);
}

// The caller holds the mutex and has bound any parameter; the bound text must live until the reset
// at the end.
std::vector<EventOutbox::Event> EventOutbox::read(sqlite3_stmt* statement) const {
    std::vector<Event> events;
    if (!statement) return events;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Event event{sqlite3_column_int64(statement, 0),
                    columnString(statement, 1),
                    columnString(statement, 2),
                    columnString(statement, 3),
                    {}};
        std::string paramsText = columnString(statement, 4);
        // With exceptions off, unreadable text gives a discarded value instead of a throw, so one
        // bad row does not cost the others.
        event.params = nlohmann::json::parse(paramsText, nullptr, false);
        if (event.params.is_discarded()) event.params = std::move(paramsText);
        events.push_back(std::move(event));
    }
    sqlite3_reset(statement);
    return events;
}

}  // namespace ys
