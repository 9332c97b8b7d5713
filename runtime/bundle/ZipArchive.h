#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// A zip archive opened read-only. Entries are read into memory by their stored names; nothing is
// ever written to disk under a name taken from the archive, so a hostile entry name cannot reach
// outside. Not thread-safe: one archive belongs to one thread.
class ZipArchive {
public:
    // Entries larger than this are refused rather than read (a guard against zip bombs).
    static constexpr std::uint64_t MaxEntrySize = 256ull * 1024 * 1024;

    // Null, with the reason in `error`, when the file is missing or not a zip archive.
    [[nodiscard]] static std::unique_ptr<ZipArchive> Open(const std::filesystem::path& path,
                                                          std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    [[nodiscard]] std::size_t EntryCount() const;
    // The archive's comment (empty when it has none).
    [[nodiscard]] std::string Comment() const;
    // The stored name of entry `index` (0 <= index < EntryCount), as written in the archive.
    [[nodiscard]] std::string EntryName(std::size_t index) const;
    [[nodiscard]] bool Contains(std::string_view name) const;
    // The whole entry; none when there is no such entry, it is a folder, too large or damaged.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Read(std::string_view name) const;

private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

} // namespace Runtime
