/*
 * Wraps a libzip archive that is opened read-only and held until the object is destroyed. Open
 * turns a libzip error code into text, and the other methods query the one handle it stored. Read
 * finds the entry, checks its size, then unpacks it whole or returns nothing.
 */
#include "runtime/bundle/ZipArchive.h"

#include <zip.h>

namespace Runtime {

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    ~Handle() {
        // Discard closes the archive without writing any changes, and unlike zip_close it cannot
        // fail and leave it open.
        if (archive)
            zip_discard(archive);
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Defined here because unique_ptr needs the complete Handle type to delete it.
ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::filesystem::path& path, std::string* error) {
    int code = 0;
    // ZIP_CHECKCONS adds stricter consistency checks, so an archive that fails them is refused at
    // opening.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (error) {
            zip_error_t reason;
            zip_error_init_with_code(&reason, code);
            *error = path.string() + ": " + zip_error_strerror(&reason);
            zip_error_fini(&reason);
        }
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->archive = archive;
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(handle)));
}

std::size_t ZipArchive::EntryCount() const {
    const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::string ZipArchive::EntryName(std::size_t index) const {
    const char* name = zip_get_name(handle_->archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    return name ? name : "";
}

std::string ZipArchive::Comment() const {
    int length = 0;
    const char* comment = zip_get_archive_comment(handle_->archive, &length, ZIP_FL_ENC_GUESS);
    return comment && length > 0 ? std::string(comment, static_cast<std::size_t>(length)) : std::string();
}

bool ZipArchive::Contains(std::string_view name) const {
    // libzip expects a terminated string, which a string_view does not guarantee.
    return zip_name_locate(handle_->archive, std::string(name).c_str(), 0) >= 0;
}

std::optional<std::vector<std::uint8_t>> ZipArchive::Read(std::string_view name) const {
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(handle_->archive, key.c_str(), 0);
    if (index < 0 || key.empty() || key.back() == '/')
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size is trusted only if libzip marks it as valid, and it is checked before the buffer is
    // allocated.
    if (zip_stat_index(handle_->archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > MaxEntrySize)
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(handle_->archive, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    const zip_int64_t read = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    // A short read or a checksum mismatch (reported at close) means a damaged entry.
    const bool whole = read == static_cast<zip_int64_t>(bytes.size());
    // Closed before either result is tested, so a short read still releases the entry.
    const bool closed = zip_fclose(file) == 0;
    if (!whole || !closed)
        return std::nullopt;
    return bytes;
}

} // namespace Runtime
