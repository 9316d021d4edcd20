/*
 * Writes ledger entries through one prepared insert and reads them all back through one prepared
 * select. Both statements are made in the constructor from SQL kept with the table in
 * StoreDatabase, so the parameter order in record and the column order in all must match that SQL.
 * A mutex lets one caller at a time use the statements, and a failed write is logged rather than
 * reported to the caller.
 */
#include "platform/data/Ledger.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace ys {
namespace {

int bindLedgerText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; the null destructor is safe because the statement is
    // reset before the text goes away.
    return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), nullptr,
                               SQLITE_UTF8);
}

std::string ledgerColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    // The byte count is asked for after the text, because fetching the text may convert the value
    // and change its length.
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

}  // namespace

Ledger::Ledger(Store& store)
    : insert_(store.database().prepare(StoreDatabase::LedgerTable::kInsert)),
      selectAll_(store.database().prepare(StoreDatabase::LedgerTable::kSelectAll)) {}

void Ledger::record(std::string_view key, int level, std::int64_t amount, std::string_view reason) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = insert_.get();
    int rc = SQLITE_MISUSE;
    if (statement) {
        rc = bindLedgerText(statement, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, level);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(statement, 3, amount);
        if (rc == SQLITE_OK) rc = bindLedgerText(statement, 4, reason);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        // Runs after a failed step too: SQLite refuses new bindings on a stepped statement until
        // it is reset.
        sqlite3_reset(statement);
    }
    if (rc != SQLITE_DONE) {
        log::line("Ledger: could not record " + std::string(reason) + " (" + std::to_string(amount) + " " +
                  std::string(key) + "): " + sqlite3_errstr(rc));
    }
}

std::vector<Ledger::Entry> Ledger::all() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    sqlite3_stmt* statement = selectAll_.get();
    if (!statement) return entries;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        entries.push_back({sqlite3_column_int64(statement, 0), ledgerColumnText(statement, 1),
                           sqlite3_column_int(statement, 2), sqlite3_column_int64(statement, 3),
                           ledgerColumnText(statement, 4)});
    }
    sqlite3_reset(statement);
    return entries;
}

}  // namespace ys
