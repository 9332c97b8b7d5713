/*
 * Keeps the list of loaded bundles and fills it through BundleLoad, which is advanced repeatedly
 * until it is done. The first Advance opens the archive and settles the name; later ones list
 * entries in batches, and the last publishes the bundle in the shared list. Unloading closes the
 * archive and takes the bundle off that list, while other holders keep an object that no longer
 * yields assets.
 */
#include "runtime/bundle/ResourceBundle.h"

#include <algorithm>

namespace Runtime {
namespace {

std::vector<std::shared_ptr<ResourceBundle>>& Loaded() {
    static std::vector<std::shared_ptr<ResourceBundle>> loaded;
    return loaded;
}

} // namespace

ResourceBundle::ResourceBundle(std::string name, std::unique_ptr<ZipArchive> archive)
    : name_(std::move(name)), archive_(std::move(archive)) {}

bool ResourceBundle::Contains(std::string_view assetName) const {
    return archive_ && archive_->Contains(assetName);
}

std::optional<std::vector<std::uint8_t>> ResourceBundle::LoadAsset(std::string_view assetName) const {
    if (!archive_)
        return std::nullopt;
    return archive_->Read(assetName);
}

void ResourceBundle::Unload() {
    archive_.reset();
    auto& loaded = Loaded();
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(),
                                [this](const auto& bundle) { return bundle.get() == this; }),
                 loaded.end());
}

std::shared_ptr<ResourceBundle> ResourceBundle::FindLoaded(std::string_view name) {
    for (const auto& bundle : Loaded())
        if (bundle->name_ == name)
            return bundle;
    return nullptr;
}

std::vector<std::shared_ptr<ResourceBundle>> ResourceBundle::GetAllLoaded() {
    return Loaded();
}

void ResourceBundle::UnloadAll() {
    // Walks a copy of the list, because each Unload erases from the real one. The copy also keeps
    // each bundle alive during its own call.
    for (const auto& bundle : GetAllLoaded())
        bundle->Unload();
}

BundleLoad::BundleLoad(std::filesystem::path path) : path_(std::move(path)) {}

float BundleLoad::Progress() const {
    if (done_)
        return 1.0f;
    // An archive without entries stays at 0 until the next Advance completes it.
    if (!pending_ || total_ == 0)
        return 0.0f;
    return static_cast<float>(listed_) / static_cast<float>(total_);
}

void BundleLoad::Fail(std::string error) {
    error_ = std::move(error);
    // Dropping the pending bundle closes its archive, and result_ stays null.
    pending_.reset();
    done_ = true;
}

void BundleLoad::Advance() {
    if (done_)
        return;
    if (!pending_) {
        std::string error;
        auto archive = ZipArchive::Open(path_, &error);
        if (!archive)
            return Fail(error);
        std::string name = archive->Comment();
        if (name.empty())
            name = path_.filename().string();
        if (ResourceBundle::FindLoaded(name))
            return Fail("a bundle named " + name + " is loaded already");
        total_ = archive->EntryCount();
        // Until listing ends the bundle is held only here, so FindLoaded cannot return one with
        // half its names.
        pending_ = std::make_shared<ResourceBundle>(name, std::move(archive));
        return;
    }
    // With 150 entries, the calls after the opening one list 64, 64 and 22.
    const std::size_t end = std::min(total_, listed_ + EntriesPerStep);
    for (; listed_ < end; ++listed_) {
        std::string entry = pending_->archive_->EntryName(listed_);
        // Folder entries are left out of the names but still count towards progress.
        if (!entry.empty() && entry.back() != '/')
            pending_->assetNames_.push_back(std::move(entry));
    }
    if (listed_ < total_)
        return;
    // Checked again: another load of the same name may have finished meanwhile.
    if (ResourceBundle::FindLoaded(pending_->name_))
        return Fail("a bundle named " + pending_->name_ + " is loaded already");
    result_ = std::move(pending_);
    Loaded().push_back(result_);
    done_ = true;
}

void BundleLoad::Unload() {
    pending_.reset();
    if (result_)
        result_->Unload();
    result_.reset();
    // Marks an unfinished load as done too, so a later Advance does not open the file again.
    done_ = true;
}

} // namespace Runtime
