#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/Store.h"

namespace ys::test {

/// What a kill after each commit of a store would leave of some keys: after every commit of
/// `store` (kept in `file`) it reads `keys` through a connection of its own and records them as
/// one line, "Level=4 LevelNames=2", when they differ from the line before. The key "ledger"
/// stands for the coin ledger's rows, their amounts in order: "ledger=+336,-150" ("-" when none).
class CommitWatch {
  public:
    CommitWatch(Store& store, std::filesystem::path file, std::vector<std::string> keys)
        : db_(store.database().handle()), file_(std::move(file)), keys_(std::move(keys)) {
        record();
        sqlite3_wal_hook(db_, &CommitWatch::committed, this);
    }
    ~CommitWatch() { sqlite3_wal_hook(db_, nullptr, nullptr); }
    CommitWatch(const CommitWatch&) = delete;
    CommitWatch& operator=(const CommitWatch&) = delete;

    /// The distinct states the file went through, the first one as it was when watching began.
    [[nodiscard]] const std::vector<std::string>& states() const { return states_; }

  private:
    static int committed(void* self, sqlite3*, const char*, int) {
        static_cast<CommitWatch*>(self)->record();
        return SQLITE_OK;
    }

    void record() {
        std::string line;
        sqlite3* reader = nullptr;
        sqlite3_open_v2(file_.string().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(reader, "SELECT value FROM store WHERE key = ?1", -1, &select, nullptr);
        for (const std::string& key : keys_) {
            if (key == "ledger") {
                line += (line.empty() ? "" : " ") + key + "=" + ledgerRows(reader);
                continue;
            }
            sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_STATIC);
            const bool found = sqlite3_step(select) == SQLITE_ROW;
            line += (line.empty() ? "" : " ") + key + "=" +
                    (found ? reinterpret_cast<const char*>(sqlite3_column_text(select, 0)) : "-");
            sqlite3_reset(select);
        }
        sqlite3_finalize(select);
        sqlite3_close(reader);
        if (states_.empty() || states_.back() != line) states_.push_back(line);
    }

    static std::string ledgerRows(sqlite3* reader) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(reader,
                           "SELECT group_concat(printf('%+d', amount), ',') FROM (SELECT amount FROM ledger "
                           "ORDER BY id)",
                           -1, &select, nullptr);
        const auto* rows = sqlite3_step(select) == SQLITE_ROW
                               ? reinterpret_cast<const char*>(sqlite3_column_text(select, 0))
                               : nullptr;
        std::string text = rows != nullptr ? rows : "-";
        sqlite3_finalize(select);
        return text;
    }

    sqlite3* db_;
    std::filesystem::path file_;
    std::vector<std::string> keys_;
    std::vector<std::string> states_;
};

}  // namespace ys::test
