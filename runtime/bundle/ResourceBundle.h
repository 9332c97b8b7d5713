#pragma once

#include "runtime/bundle/ZipArchive.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// A packed set of assets (a zip archive) kept open while it is loaded. A bundle is named by the
// archive's comment, or after its file name when it has none (a cached copy's file name is not
// the bundle's); two bundles of one name are never loaded at once, and a loaded bundle stays listed
// until Unload. Main thread only.
class ResourceBundle {
public:
    explicit ResourceBundle(std::string name, std::unique_ptr<ZipArchive> archive);

    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] bool IsLoaded() const { return archive_ != nullptr; }
    [[nodiscard]] const std::vector<std::string>& AllAssetNames() const { return assetNames_; }
    [[nodiscard]] bool Contains(std::string_view assetName) const;
    // The asset's bytes; none when it is not in the bundle or the bundle was unloaded.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadAsset(std::string_view assetName) const;
    // Closes the archive and removes the bundle from the loaded list.
    void Unload();

    [[nodiscard]] static std::shared_ptr<ResourceBundle> FindLoaded(std::string_view name);
    [[nodiscard]] static std::vector<std::shared_ptr<ResourceBundle>> GetAllLoaded();
    // Unloads every bundle (tests, and the end of a run).
    static void UnloadAll();

private:
    friend class BundleLoad;
    std::string name_;
    std::unique_ptr<ZipArchive> archive_;
    std::vector<std::string> assetNames_;
};

// Loads one bundle across frames: each Advance does one slice of the work (opening the archive,
// then listing a batch of its entries), so a large bundle never stalls a frame. Main thread only.
class BundleLoad {
public:
    // Entries listed per Advance.
    static constexpr std::size_t EntriesPerStep = 64;

    explicit BundleLoad(std::filesystem::path path);

    void Advance();
    [[nodiscard]] bool IsDone() const { return done_; }
    // From 0 to 1.
    [[nodiscard]] float Progress() const;
    // The loaded bundle once done; null when the file is no bundle or one of that name is loaded.
    [[nodiscard]] const std::shared_ptr<ResourceBundle>& Result() const { return result_; }
    [[nodiscard]] const std::string& Error() const { return error_; }
    // Stops the load and unloads whatever it loaded.
    void Unload();

private:
    void Fail(std::string error);

    std::filesystem::path path_;
    std::shared_ptr<ResourceBundle> pending_;
    std::shared_ptr<ResourceBundle> result_;
    std::size_t listed_ = 0;
    std::size_t total_ = 0;
    bool done_ = false;
    std::string error_;
};

} // namespace Runtime
