/*
 * Keeps typed settings in memory and saves them to an SQLite file in a folder claimed by a lock
 * file. Open loads the rows into values_, and getters and setters then work on memory alone.
 * Setters and deletions note their keys in changed_, while rewriteAll_ marks the whole table for
 * replacement. Save reopens the database if needed and lets Write put the pending changes into one
 * transaction; the marks are cleared only after its commit. Changes made before Open or left by a
 * failed save therefore stay pending.
 */
#include "runtime/prefs/PreferencesStore.h"

#include "runtime/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Runtime {
namespace {

std::string Quoted(const std::filesystem::path& path) {
    std::string text = path.string();
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}

// to_chars writes no terminator, hence the explicit end. The longest value, -9223372036854775808,
// takes 20 characters and fits the buffer.
std::string NumberText(long long value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Ticks of 100 ns since 0001-01-01, the system's way of stamping time.
long long NowTicks() {
    constexpr long long unixEpochTicks = 621'355'968'000'000'000LL;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 are ticks, so one second after the Unix epoch adds 10,000,000.
    return unixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

// Tells whether a path still leads to the same file. An inode number is unique only within its
// device, so both are compared.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Gives none on any failure of stat, not just for a missing file; Save then treats the open
// database as gone.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// The exclusive claim of one process on a data folder. The lock file holds the owner's pid so that
// a refusal can name it; the kernel drops the lock when the owner dies, however it dies.
class FolderLock {
public:
    ~FolderLock() {
        // Closing the descriptor releases the lock. The lock file itself stays in the folder.
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    static std::unique_ptr<FolderLock> Take(const std::filesystem::path& lockPath, std::string& error) {
        // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, which
        // would hold the lock after the owner has ended. There is no O_TRUNC because at this point
        // the file may still hold another owner's pid.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "Cannot open the lock file " + Quoted(lockPath) + ": " + std::strerror(errno);
            return nullptr;
        }
        // LOCK_NB makes a taken folder an immediate refusal instead of a wait for the owner to
        // end.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved at once, since the calls that build the message may change errno.
            const int lockError = errno;
            if (lockError == EWOULDBLOCK) {
                error = "The preferences store in " + Quoted(lockPath.parent_path()) +
                        " is in use by another process" + OwnerText(fd) + ".";
            } else {
                error = "Cannot lock " + Quoted(lockPath) + ": " + std::strerror(lockError);
            }
            ::close(fd);
            return nullptr;
        }
        // The file is emptied before the write because an old pid may be longer: "123" written
        // over "45678" would read "12378".
        const std::string pid = NumberText(::getpid());
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The pid only improves the message another process shows; the lock itself holds.
        }
        return std::unique_ptr<FolderLock>(new FolderLock(fd));
    }

private:
    explicit FolderLock(int fd) : fd_(fd) {}

    // Reads the pid that the owner wrote in Take. An empty file, text that is no number, or a
    // number below 1 gives an empty string, and the refusal then names no owner.
    static std::string OwnerText(int fd) {
        char buffer[24] = {};
        const ssize_t size = ::pread(fd, buffer, sizeof buffer - 1, 0);
        long long pid = 0;
        if (size <= 0 || std::from_chars(buffer, buffer + size, pid).ec != std::errc{} || pid <= 0)
            return {};
        return " (pid " + NumberText(pid) + ")";
    }

    int fd_ = -1;
};

} // namespace

// The open connection, its prepared statements and the folder lock; destroyed together.
struct PreferencesStore::Database {
    // Released after the destructor's body has closed the connection, so the folder is not free
    // for another store while this one still has the database open.
    std::unique_ptr<FolderLock> lock;
    sqlite3* connection = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    FileIdentity file;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() {
        // The statements go first because sqlite3_close_v2 keeps a connection alive until its last
        // statement is finalized. These calls accept null, so a Database whose opening stopped
        // halfway can be destroyed too.
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_close_v2(connection);
    }

    // Describes the latest failed call on the connection, so it must be read before another call
    // replaces the message.
    [[nodiscard]] std::string Error() const { return sqlite3_errmsg(connection); }

    [[nodiscard]] bool Execute(const char* sql) const {
        return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The single-row text answer of a pragma, or nullopt with `code` set when it fails.
    std::optional<std::string> Pragma(const char* sql, int& code) const {
        sqlite3_stmt* statement = nullptr;
        code = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
        std::optional<std::string> answer;
        if (code == SQLITE_OK) {
            std::string text;
            while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
                if (!text.empty())
                    text += "; ";
                const auto* row = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                text += row != nullptr ? row : "";
            }
            // Only a run that reaches SQLITE_DONE counts as an answer. After an error midway the
            // rows read so far are dropped and `code` keeps the error.
            if (code == SQLITE_DONE) {
                code = SQLITE_OK;
                answer = std::move(text);
            }
        }
        sqlite3_finalize(statement);
        return answer;
    }
};

PreferencesStore::PreferencesStore() = default;
PreferencesStore::~PreferencesStore() = default;

namespace {

// Renames the database and its WAL side files to "<name>.corrupt-<ticks>..." so that the moved copy
// still opens with its log. Returns the new name of the main file, or none when a file could not
// be moved: a log left behind would be replayed into the new database.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& databasePath,
                                               std::error_code& error) {
    const std::string base = databasePath.string();
    std::string target;
    // A name that is already taken moves on to the next tick, so an earlier copy is not
    // overwritten.
    for (long long ticks = NowTicks();; ++ticks) {
        target = base + ".corrupt-" + NumberText(ticks);
        if (!std::filesystem::exists(target, error) && !error)
            break;
        if (error)
            return std::nullopt;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (std::filesystem::exists(base + suffix, error))
            std::filesystem::rename(base + suffix, target + suffix, error);
        if (error)
            return std::nullopt;
    }
    return target;
}

// Why SQLite could not write the store in `folder` (empty when it can): the folder (where it
// makes and removes the side files), the database and its -wal and -shm files. Checked at open,
// because SQLite itself only fails at the first write, at the end of a whole run.
std::string UnwritableReason(const std::filesystem::path& folder, const std::filesystem::path& databasePath) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + Quoted(folder) + " cannot be written: " + std::strerror(errno);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = databasePath.string() + suffix;
        std::error_code error;
        // symlink_status does not follow a link, so a link whose target is missing is not mistaken
        // for an absent file.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
            continue;
        const char* whose = suffix[0] == '\0' ? "" : " (left by an earlier run)";
        if (std::filesystem::is_directory(file, error))
            return Quoted(file) + whose + " is a folder, not a file";
        // Opening without O_CREAT leaves no new file behind. This has to happen before SQLite
        // opens the database: closing any descriptor of a file drops the process's POSIX locks on
        // that file, and SQLite relies on them.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return Quoted(file) + whose + " cannot be written: " + std::strerror(errno);
        ::close(fd);
    }
    return {};
}

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsUnreadable(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

// Builds everything in a local Database and hands it to database_ only after the last step has
// succeeded; on a failure the local object closes the connection and gives up the lock. Expects
// folder_ and databasePath_ to be set and database_ to be empty, because the lock of an older
// connection would refuse the new one. Entries and pending changes are not touched here.
PreferencesResult PreferencesStore::OpenDatabase() {
    std::error_code folderError;
    std::filesystem::create_directories(folder_, folderError);
    if (folderError)
        return PreferencesResult::Failure("Cannot create the preferences folder " + Quoted(folder_) + ": " +
                                          folderError.message());

    auto database = std::make_unique<Database>();
    std::string lockError;
    // Taken before the database is looked at, so that the check, the move aside and the table's
    // creation do not run on files another store is using.
    database->lock = FolderLock::Take(folder_ / LockFileName, lockError);
    if (!database->lock)
        return PreferencesResult::Failure(std::move(lockError));

    if (const std::string why = UnwritableReason(folder_, databasePath_); !why.empty())
        return PreferencesResult::Failure("Cannot write the preferences store " + Quoted(databasePath_) + ": " +
                                          why + ".");
    // For a missing file file_size reports an error and a non-zero result, so a first run gives no
    // warning.
    if (std::error_code sizeError; std::filesystem::file_size(databasePath_, sizeError) == 0 && !sizeError)
        WriteLog(LogLevel::Warning, "The preferences store " + Quoted(databasePath_) +
                                        " is an empty file (0 bytes); it starts with no entries.");

    const auto failure = [&](std::string_view what) {
        return PreferencesResult::Failure(std::string(what) + " " + Quoted(databasePath_) + ": " +
                                          database->Error());
    };
    // Runs at most twice: if the check finds damage, the files are moved aside and the second pass
    // creates a new database. A failure in that second pass is final, which keeps the loop from
    // moving files forever.
    for (int attempt = 0;; ++attempt) {
        // SQLITE_OPEN_NOMUTEX leaves the connection without a lock of its own, so two threads must
        // not use one store at the same time.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(databasePath_.c_str(), &database->connection, flags, nullptr) != SQLITE_OK)
            return failure("Cannot open the preferences store");
        sqlite3_extended_result_codes(database->connection, 1);

        int code = SQLITE_OK;
        const auto check = database->Pragma("PRAGMA quick_check", code);
        if (check == "ok")
            break;
        if (attempt > 0 || (check == std::nullopt && !IsUnreadable(code)))
            return failure("Cannot read the preferences store");

        // The reason is copied before the close, since the message belongs to the connection. The
        // connection must be closed before its files are renamed, and the pointer is nulled so
        // that an early return does not close it twice.
        const std::string reason = check ? *check : database->Error();
        sqlite3_close_v2(database->connection);
        database->connection = nullptr;
        std::error_code moveError;
        const auto movedTo = MoveAside(databasePath_, moveError);
        if (!movedTo)
            return PreferencesResult::Failure("The preferences store " + Quoted(databasePath_) +
                                              " could not be read (" + reason +
                                              ") nor moved aside: " + moveError.message());
        WriteLog(LogLevel::Error, "The preferences store " + Quoted(databasePath_) + " could not be read (" +
                                      reason + "); it was moved to " + Quoted(*movedTo) +
                                      " and the store starts empty.");
    }

    int code = SQLITE_OK;
    if (database->Pragma("PRAGMA journal_mode=WAL", code) != "wal" ||
        !database->Execute("PRAGMA synchronous=FULL") ||
        !database->Execute(
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, value) WITHOUT ROWID"))
        return failure("Cannot prepare the preferences store");
    // In both statements parameter 1 is the key, which lets Write bind it the same way for either.
    if (sqlite3_prepare_v3(database->connection,
                           "INSERT INTO prefs(key, kind, value) VALUES(?, ?, ?) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &database->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(database->connection, "DELETE FROM prefs WHERE key = ?", -1,
                           SQLITE_PREPARE_PERSISTENT, &database->remove, nullptr) != SQLITE_OK)
        return failure("Cannot prepare the preferences store");

    // Save compares this identity with what the path leads to later, to notice a file that was
    // moved or replaced.
    const auto identity = IdentityOf(databasePath_);
    if (!identity)
        return PreferencesResult::Failure("The preferences store " + Quoted(databasePath_) +
                                          " vanished while it was opened.");
    database->file = *identity;
    database_ = std::move(database);
    return {};
}

// Loads the file's entries and merges them with the changes still pending in memory, which win.
// The loaded rows are not marked as changed, so a Save straight after a plain Open writes no
// entries.
PreferencesResult PreferencesStore::Open(const std::filesystem::path& folder) {
    // An flock belongs to the open descriptor, not to the process, so opening the same folder
    // again would be refused while the old lock is held.
    Close();
    folder_ = folder;
    databasePath_ = folder / FileName;
    if (auto result = OpenDatabase(); !result) {
        // With no folder set, Save refuses instead of trying this one again. The pending changes
        // stay in memory for a later Open.
        folder_.clear();
        return result;
    }
    // What an earlier Open loaded belongs to that file; only unsaved changes carry over.
    if (!rewriteAll_)
        std::erase_if(values_, [&](const auto& entry) { return !changed_.contains(entry.first); });
    unknownKinds_.clear();

    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database_->connection, "SELECT key, kind, value FROM prefs", -1, &statement,
                           nullptr) != SQLITE_OK) {
        auto result = PreferencesResult::Failure("Cannot read the preferences store " +
                                                 Quoted(databasePath_) + ": " + database_->Error());
        database_.reset();
        folder_.clear();
        return result;
    }
    int code = SQLITE_OK;
    std::size_t skipped = 0;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        // The text is fetched before its length because sqlite3_column_bytes then counts the bytes
        // of that text. Passing the length keeps NUL characters inside a key.
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string key(keyText != nullptr ? keyText : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        // Changes made before Open win over what the file holds; after a pending DeleteAll the file's
        // entries are gone already.
        if (rewriteAll_ || changed_.contains(key))
            continue;
        Value value;
        // The number was written as the variant's index plus one, so the order of the alternatives
        // in Value and the numbers of PreferenceKind must stay in step, or saved files are read as
        // the wrong type.
        switch (static_cast<PreferenceKind>(sqlite3_column_int(statement, 1))) {
        case PreferenceKind::Int: {
            // Read as 64 bits and clamped: a stored 3000000000 becomes 2147483647, whereas
            // sqlite3_column_int would keep the low 32 bits and give -1294967296.
            const auto stored = sqlite3_column_int64(statement, 2);
            value = static_cast<std::int32_t>(std::clamp<sqlite3_int64>(
                stored, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            break;
        }
        case PreferenceKind::Float:
            value = static_cast<float>(sqlite3_column_double(statement, 2));
            break;
        case PreferenceKind::String: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            value = std::string(text != nullptr ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)));
            break;
        }
        // The key is remembered without a value. Its row stays in the file until the key is set or
        // deleted or the whole table is rewritten.
        default:
            ++skipped;
            unknownKinds_.insert(std::move(key));
            continue;
        }
        values_.insert_or_assign(std::move(key), std::move(value));
    }
    // Database finalizes only its own two statements, so this one must be gone before a reset of
    // database_ can really close the connection.
    sqlite3_finalize(statement);
    // Any end other than SQLITE_DONE means that rows may be missing, so a partial load is reported
    // as a failure and the store is closed.
    if (code != SQLITE_DONE) {
        auto result = PreferencesResult::Failure("Cannot read the preferences store " +
                                                 Quoted(databasePath_) + ": " + database_->Error());
        database_.reset();
        folder_.clear();
        return result;
    }
    if (skipped > 0)
        WriteLog(LogLevel::Warning, "The preferences store " + Quoted(databasePath_) + " holds " +
                                        NumberText(static_cast<long long>(skipped)) +
                                        " entries of an unknown kind; they were skipped.");
    return {};
}

// Saves nothing. The entries and pending changes stay in memory, so getters still answer and a
// later Open carries the changes over.
void PreferencesStore::Close() {
    database_.reset();
    folder_.clear();
}

// Can be false while a folder is still set: after a failed rollback or reopening the connection is
// gone, and the next Save tries again.
bool PreferencesStore::IsOpen() const {
    return database_ != nullptr;
}

// Like the other getters, it converts nothing: an entry held as another type gives the default,
// just as a missing one does.
int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return defaultValue;
    const auto* value = std::get_if<std::int32_t>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return defaultValue;
    const auto* value = std::get_if<float>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

// The shared path of the typed setters. The comparison includes the type, so replacing the int 1
// with the float 1.0 is a change. While rewriteAll_ is set no key is noted, because Write then
// stores the whole of values_.
void PreferencesStore::Set(std::string_view key, Value value) {
    // A value equal to the one held is no change: a large record saved again rewrites only the
    // chunks whose text moved.
    if (const auto held = values_.find(key); held != values_.end() && held->second == value)
        return;
    // The key gets a known type now, so KindOf must no longer report it as unknown.
    if (const auto unknown = unknownKinds_.find(key); unknown != unknownKinds_.end())
        unknownKinds_.erase(unknown);
    values_.insert_or_assign(std::string(key), std::move(value));
    if (!rewriteAll_)
        changed_.emplace(key);
}

void PreferencesStore::SetInt(std::string_view key, int value) {
    Set(key, std::int32_t{value});
}
void PreferencesStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PreferencesStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

// Sees only entries with a usable value; a key of an unknown kind answers false here, although
// KindOf and KeysStartingWith report it.
bool PreferencesStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

// Gives 0 for an entry whose kind in the file was not recognised, and none for a key that is not
// held.
std::optional<int> PreferencesStore::KindOf(std::string_view key) const {
    if (const auto found = values_.find(key); found != values_.end())
        return std::holds_alternative<std::int32_t>(found->second) ? static_cast<int>(PreferenceKind::Int)
               : std::holds_alternative<float>(found->second)      ? static_cast<int>(PreferenceKind::Float)
                                                                   : static_cast<int>(PreferenceKind::String);
    if (unknownKinds_.contains(key))
        return 0;
    return std::nullopt;
}

// In sorted order the keys with one prefix lie side by side, so each walk starts at lower_bound
// and stops at the first mismatch. With "a", "a/1", "a/2" and "b", the prefix "a/" starts at "a/1"
// and stops at "b". The set merges both sources into one sorted list without duplicates.
std::vector<std::string> PreferencesStore::KeysStartingWith(std::string_view prefix) const {
    std::set<std::string, std::less<>> keys;
    for (auto at = values_.lower_bound(prefix); at != values_.end() && at->first.starts_with(prefix); ++at)
        keys.insert(at->first);
    for (auto at = unknownKinds_.lower_bound(prefix); at != unknownKinds_.end() && at->starts_with(prefix); ++at)
        keys.insert(*at);
    return {keys.begin(), keys.end()};
}

// Removes the entry from memory and notes the key; Write later finds no value for it and deletes
// the row. With an open store an unknown key is not noted, so deleting it does not cause a save.
void PreferencesStore::DeleteKey(std::string_view key) {
    // Before Open the key may still be in the file, so its deletion is kept as a change.
    const auto found = values_.find(key);
    bool present = found != values_.end();
    if (present)
        values_.erase(found);
    if (const auto unknown = unknownKinds_.find(key); unknown != unknownKinds_.end()) {
        unknownKinds_.erase(unknown);
        present = true;
    }
    if ((present || !IsOpen()) && !rewriteAll_)
        changed_.emplace(key);
}

// Single notes are dropped because rewriteAll_ covers them. The file keeps its rows until the next
// Save, which writes only what was set after this call.
void PreferencesStore::DeleteAll() {
    values_.clear();
    unknownKinds_.clear();
    changed_.clear();
    rewriteAll_ = true;
}

bool PreferencesStore::HasUnsavedChanges() const {
    return rewriteAll_ || !changed_.empty();
}

// Writes the pending changes in one transaction, so the file gets all of them or none. Needs an
// open database_ and leaves the change marks to Save.
PreferencesResult PreferencesStore::Write() {
    Database& database = *database_;
    // IMMEDIATE takes the write lock at the start, so a busy database is refused before any row is
    // touched.
    if (!database.Execute("BEGIN IMMEDIATE"))
        return PreferencesResult::Failure("Cannot save the preferences store " + Quoted(databasePath_) +
                                          ": " + database.Error());

    // One key: its value upserted, or its row deleted when `value` is null. The two prepared
    // statements serve every key of the transaction.
    const auto writeOne = [&](const std::string& key, const Value* value) {
        sqlite3_stmt* statement = value != nullptr ? database.upsert : database.remove;
        // SQLITE_STATIC makes no copy; that holds because the strings live in values_ or changed_,
        // which do not change until the step is done.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value != nullptr) {
            // Open reads this number back as a PreferenceKind: the first alternative of the
            // variant is stored as 1, the second as 2.
            sqlite3_bind_int(statement, 2, static_cast<int>(value->index()) + 1);
            if (const auto* number = std::get_if<std::int32_t>(value))
                sqlite3_bind_int(statement, 3, *number);
            else if (const auto* real = std::get_if<float>(value))
                sqlite3_bind_double(statement, 3, *real);
            else {
                const auto& text = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        // Needed after a failed step as well: a statement takes no new bindings until it is reset.
        sqlite3_reset(statement);
        return done;
    };

    bool written = true;
    if (rewriteAll_) {
        // Inside the transaction, so a failure in a later insert brings the old rows back.
        written = database.Execute("DELETE FROM prefs");
        for (auto entry = values_.begin(); written && entry != values_.end(); ++entry)
            written = writeOne(entry->first, &entry->second);
    } else if (changed_.size() * 16 < values_.size()) {
        // A few changes among many values: each looked up.
        for (auto key = changed_.begin(); written && key != changed_.end(); ++key) {
            // With 200 values, 10 changes take this branch (160 < 200), while 20 take the walk
            // below (320 is not less than 200). A key without a value was deleted, so null is
            // passed and its row is removed.
            const auto found = values_.find(*key);
            written = writeOne(*key, found != values_.end() ? &found->second : nullptr);
        }
    } else {
        // Both are sorted by key: one walk through the two finds every changed key's value.
        auto value = values_.begin();
        for (auto key = changed_.begin(); written && key != changed_.end(); ++key) {
            // `value` only moves forward. For the changes b and d over the values a, b and c, it
            // passes a and stops at b, which is upserted; for d it runs to the end, so the row of
            // d is deleted.
            while (value != values_.end() && value->first < *key)
                ++value;
            written = writeOne(*key, value != values_.end() && value->first == *key ? &value->second : nullptr);
        }
    }
    if (written)
        written = database.Execute("COMMIT");
    if (!written) {
        // The message is taken before ROLLBACK can replace it and before the reset, after which
        // `database` refers to a destroyed object.
        auto result = PreferencesResult::Failure("Cannot save the preferences store " +
                                                 Quoted(databasePath_) + ": " + database.Error());
        // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is
        // then on again, and another ROLLBACK would fail and drop a usable connection.
        if (!sqlite3_get_autocommit(database.connection) && !database.Execute("ROLLBACK"))
            database_.reset(); // a connection that cannot roll back is reopened by the next Save
        return result;
    }
    return {};
}

// Brings the file up to date with memory. A failure leaves the marks in place, so calling it again
// retries the same changes.
PreferencesResult PreferencesStore::Save() {
    // Without an open folder there is no file the changes could belong to; they wait in memory.
    if (folder_.empty())
        return PreferencesResult::Failure("The preferences store is not open; nothing was saved.");

    // A database file that was removed or replaced behind our back would swallow the writes of an
    // open connection without error; the store then writes everything it holds into a new file.
    if (database_ && IdentityOf(databasePath_) != std::optional(database_->file)) {
        WriteLog(LogLevel::Warning, "The preferences store " + Quoted(databasePath_) +
                                        " was moved or removed while open; it is written anew.");
        // The old connection must go first, because its folder lock would refuse the one
        // OpenDatabase takes.
        database_.reset();
    }
    if (!database_) {
        if (auto result = OpenDatabase(); !result)
            return result;
        // The file just opened may be new or a different one, so its rows are replaced by
        // everything in memory and single notes are no longer needed.
        rewriteAll_ = true;
        changed_.clear();
    }
    // Tested after the identity check, so a file that vanished is written again even when no entry
    // has changed.
    if (!HasUnsavedChanges())
        return {};
    if (auto result = Write(); !result)
        return result;
    // Reached only after the commit; clearing earlier would lose the changes of a failed write.
    changed_.clear();
    rewriteAll_ = false;
    return {};
}

// Checks the file as last saved, not the pending changes in memory. The failure carries either
// SQLite's error or the list of problems found.
PreferencesResult PreferencesStore::CheckIntegrity() const {
    if (!database_)
        return PreferencesResult::Failure("The preferences store is not open.");
    int code = SQLITE_OK;
    const auto answer = database_->Pragma("PRAGMA integrity_check", code);
    if (!answer)
        return PreferencesResult::Failure(database_->Error());
    if (*answer != "ok")
        return PreferencesResult::Failure(*answer);
    return {};
}

namespace {
std::unique_ptr<PreferencesStore>& InstanceSlot() {
    static std::unique_ptr<PreferencesStore> instance = std::make_unique<PreferencesStore>();
    return instance;
}
} // namespace

// The reference is valid until ResetInstance, which destroys the store behind it.
PreferencesStore& PreferencesStore::Instance() {
    return *InstanceSlot();
}

// Pending changes of the old instance are dropped, not saved. The new one starts empty and closed,
// so it needs its own Open before it can save.
void PreferencesStore::ResetInstance() {
    InstanceSlot() = std::make_unique<PreferencesStore>();
}

} // namespace Runtime
