#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace Runtime {

// Outcome of opening or saving the store; `message` says what went wrong (with SQLite's own text).
struct [[nodiscard]] PreferencesResult {
    bool succeeded = true;
    std::string message;

    explicit operator bool() const { return succeeded; }
    static PreferencesResult Failure(std::string text) { return {false, std::move(text)}; }
};

// Stored in the `kind` column of the table.
enum class PreferenceKind : int { Int = 1, Float = 2, String = 3 };

// The player-preferences store: typed values by key, held in memory and written to
// "prefs.sqlite" in the data folder by Save.
//
// Every read sees the values as the program last set them, saved or not (deletes and DeleteAll
// included). Save writes every change since the last successful Save in one SQLite transaction
// (WAL, synchronous=FULL), so a crash leaves either the previous or the new state on disk, never a
// mix. A failed Save keeps the changes for the next one. A getter only answers for values of its
// own kind: GetInt of a key that holds a float or a string gives the default.
//
// Only one process may use a data folder: Open takes an exclusive lock on "prefs.sqlite.lock" and
// refuses when another process holds it. A database file that cannot be read is renamed to
// "prefs.sqlite.corrupt-<ticks>" (kept for inspection) and the store starts empty.
//
// Not thread-safe: the engine uses it from the main thread only.
class PreferencesStore {
public:
    static constexpr std::string_view FileName = "prefs.sqlite";
    static constexpr std::string_view LockFileName = "prefs.sqlite.lock";

    PreferencesStore();
    ~PreferencesStore(); // closes without saving
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Locks the folder, opens (or creates) the database in it and loads every entry. Values set
    // before Open are kept as unsaved changes over the loaded ones.
    PreferencesResult Open(const std::filesystem::path& folder);
    // Drops the connection and the lock; unsaved changes stay in memory.
    void Close();
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] const std::filesystem::path& DatabasePath() const { return databasePath_; }

    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    [[nodiscard]] bool HasKey(std::string_view key) const;
    // The kind of the entry under `key`: none when there is none, 0 for a row of a kind this store
    // does not know (skipped at Open, left in the file). Lets a reader tell a missing entry from
    // one of another kind.
    [[nodiscard]] std::optional<int> KindOf(std::string_view key) const;
    // The keys that begin with `prefix`, in order, rows of an unknown kind included.
    [[nodiscard]] std::vector<std::string> KeysStartingWith(std::string_view prefix) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    PreferencesResult Save();
    [[nodiscard]] bool HasUnsavedChanges() const;

    // Runs SQLite's full integrity check over the open database ("ok" or the problems found).
    PreferencesResult CheckIntegrity() const;

    // The process-wide store the engine's callers use. ResetInstance replaces it with a fresh,
    // closed one (tests).
    static PreferencesStore& Instance();
    static void ResetInstance();

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    struct Database;

    void Set(std::string_view key, Value value);
    PreferencesResult OpenDatabase();
    PreferencesResult Write();

    std::filesystem::path folder_;
    std::filesystem::path databasePath_;
    std::unique_ptr<Database> database_;
    std::map<std::string, Value, std::less<>> values_;
    // Keys changed since the last successful Save; `rewriteAll_` when the stored table must be
    // replaced by `values_` as a whole (after DeleteAll, or when the file was lost).
    std::set<std::string, std::less<>> changed_;
    // Keys of rows of an unknown kind found at Open.
    std::set<std::string, std::less<>> unknownKinds_;
    bool rewriteAll_ = false;
};

} // namespace Runtime
