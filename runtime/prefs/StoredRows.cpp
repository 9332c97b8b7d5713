/*
 * Reads and changes the prefs table straight through SQLite, without going through a store object.
 * Both functions open their own short-lived connection, copy any failure text into `error` and
 * leave the closing to Connection's destructor, so early returns need no cleanup of the handle.
 */
#include "runtime/prefs/StoredRows.h"

#include <sqlite3.h>

namespace Runtime {
namespace {

// sqlite3_open_v2 can hand back a handle even when it fails, so the destructor covers that case
// too; closing a null handle does nothing.
struct Connection {
    sqlite3* handle = nullptr;
    ~Connection() { sqlite3_close_v2(handle); }
};

} // namespace

std::optional<std::map<std::string, StoredRow>> ReadStoredRows(const std::filesystem::path& database,
                                                               std::string& error) {
    Connection connection;
    if (sqlite3_open_v2(database.c_str(), &connection.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = connection.handle != nullptr ? sqlite3_errmsg(connection.handle) : "out of memory";
        return std::nullopt;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.handle, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(connection.handle);
        return std::nullopt;
    }
    std::map<std::string, StoredRow> rows;
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        // The byte count is taken after the conversion to text, so it measures that text and keeps
        // embedded zero bytes in the value. A NULL value becomes an empty string.
        rows[key != nullptr ? key : ""] =
            StoredRow{sqlite3_column_int64(statement, 1),
                      std::string(value != nullptr ? value : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)))};
    }
    sqlite3_finalize(statement);
    // The loop also ends on an error, and then the rows gathered so far are dropped rather than
    // returned as a partial table.
    if (code != SQLITE_DONE) {
        error = sqlite3_errmsg(connection.handle);
        return std::nullopt;
    }
    return rows;
}

// Without SQLITE_OPEN_CREATE a missing file is an error, not a new database. sqlite3_exec stops at
// the first failing statement; earlier ones stay in effect unless `sql` wraps them in its own
// transaction.
bool ExecuteOnStoredRows(const std::filesystem::path& database, const std::string& sql, std::string& error) {
    Connection connection;
    if (sqlite3_open_v2(database.c_str(), &connection.handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = connection.handle != nullptr ? sqlite3_errmsg(connection.handle) : "out of memory";
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(connection.handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errmsg(connection.handle);
        sqlite3_free(message);
        return false;
    }
    return true;
}

} // namespace Runtime
