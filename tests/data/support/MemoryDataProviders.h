#pragma once

#include "core/reflection/TypeRegistry.h"
#include "data/providers/IDataProvider.h"
#include "data/providers/KeysStoringDictionaryDataProvider.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DataTesting {

using Velmora::Data::ConflictingDataProviders;

// A provider over entries in memory: the cloud container's own store, or the server's copy.
class MapDataProvider : public Velmora::Data::KeysStoringDictionaryDataProvider {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    explicit MapDataProvider(std::shared_ptr<Entries> entries = std::make_shared<Entries>())
        : entries_(std::move(entries)) {}

    [[nodiscard]] bool IsAvailable() const override { return true; }
    void CanSave(Callback callback) override {
        if (callback)
            callback(true);
    }
    [[nodiscard]] const std::shared_ptr<Entries>& Stored() const { return entries_; }

protected:
    [[nodiscard]] std::string GetString(std::string_view key) const override {
        const auto found = entries_->find(key);
        return found != entries_->end() ? found->second : std::string();
    }
    void SetString(std::string_view key, std::string_view value) override {
        entries_->insert_or_assign(std::string(key), std::string(value));
    }
    void DeleteKey(std::string_view key) override {
        if (const auto found = entries_->find(key); found != entries_->end())
            entries_->erase(found);
    }
    void PersistAll(Callback callback) override {
        if (callback)
            callback(true);
    }
    void PersistSelectedKeys(const std::vector<std::string>&, Callback callback) override {
        PersistAll(std::move(callback));
    }
    void PersistKey(std::string_view, Callback callback) override { PersistAll(std::move(callback)); }

private:
    std::shared_ptr<Entries> entries_;
};

// A provider whose data another device changes through a server: it takes the server's copy and
// says so (the update notices), or reports the server's copy as a conflict, at once or in the
// middle of a save. Keeping the current data sends it to the server; taking the alternative
// replaces the local data (which needs a restart of the framework); giving up leaves both.
class CloudTestProvider : public MapDataProvider, public std::enable_shared_from_this<CloudTestProvider> {
public:
    static inline std::shared_ptr<Entries> server;

    void Push() { *server = *Stored(); }
    void Pull() {
        *Stored() = *server;
        KeysCache().LoadKeys();
    }
    void UpdateAll() {
        Pull();
        DataUpdated().Raise();
    }
    void UpdateProperty(const std::string& key) {
        Pull();
        PropertyDataUpdated().Raise(key);
    }
    // `settle` runs with the choice (true: keep the local data) before the resolution ends.
    void ReportConflict(std::function<void(bool keepLocal)> settle = {}) {
        WillCheckDataConflict().Raise();
        auto alternative = std::make_shared<MapDataProvider>(server);
        alternative->DataIdentifier(DataIdentifier());
        alternative->ProfileIdentifier(ProfileIdentifier());
        const ConflictingProviders providers = {
            {ProfileIdentifier(),
             std::make_shared<ConflictingDataProviders>(shared_from_this(), alternative)}};
        DataUpdateConflict().Raise(
            providers,
            [this, settle] {
                if (settle)
                    settle(true);
                Push();
                DataConflictResolutionFinished().Raise(false, "");
            },
            [this, settle] {
                UpdateAll();
                if (settle)
                    settle(false);
                DataConflictResolutionFinished().Raise(true, "");
            },
            [this, settle] {
                if (settle)
                    settle(false);
                DataConflictResolutionFinished().Raise(false, "Conflict resolution failed.");
            });
        DataConflictChecked().Raise();
    }

    bool conflictOnNextSave = false;
    void SaveAll(Callback callback) override {
        if (!std::exchange(conflictOnNextSave, false)) {
            MapDataProvider::SaveAll(std::move(callback));
            return;
        }
        ReportConflict([this, callback](bool keepLocal) {
            if (keepLocal)
                MapDataProvider::SaveAll(callback);
            else if (callback)
                callback(false);
        });
    }
};

// Registers both as "Tests.MapDataProvider" and "Tests.CloudTestProvider".
inline void RegisterMemoryDataProviders(Velmora::TypeRegistry& types) {
    types.Record<MapDataProvider>("Tests.MapDataProvider", "Tests")
        .Base<Velmora::Data::KeysStoringDictionaryDataProvider>();
    types.Record<CloudTestProvider>("Tests.CloudTestProvider", "Tests").Base<MapDataProvider>();
}

} // namespace DataTesting
