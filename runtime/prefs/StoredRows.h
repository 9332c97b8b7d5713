#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Runtime {

// One row of a preferences database as it is on disk, whatever its kind: tests and tools compare
// a store before and after a run, and make stores with rows no program would write.
struct StoredRow {
    long long kind = 0;
    std::string value; // the value as SQLite's text form
    bool operator==(const StoredRow&) const = default;
};

// Every row of the "prefs" table of the database file by key; none (and `error` set) when the
// file cannot be read. Opens the file read only and takes no lock.
[[nodiscard]] std::optional<std::map<std::string, StoredRow>> ReadStoredRows(const std::filesystem::path& database,
                                                                           std::string& error);
// Runs SQL statements on the database file (no other process may hold it); false and `error` set
// when they fail.
[[nodiscard]] bool ExecuteOnStoredRows(const std::filesystem::path& database, const std::string& sql,
                                       std::string& error);

} // namespace Runtime
