#pragma once

#include "data/providers/IStoredChunksCheck.h"
#include "data/providers/KeysStoringDictionaryDataProvider.h"

namespace Runtime {
class PreferencesStore;
}

namespace Velmora::Data {

// The provider over the engine's preferences store. Every persist writes the whole store in one
// transaction; a failed write is logged and reported to the caller as false, and the store keeps
// the changes for its next write.
class PreferencesDataProvider : public KeysStoringDictionaryDataProvider, public IStoredChunksCheck {
public:
    // The process's store unless one is given.
    explicit PreferencesDataProvider(Runtime::PreferencesStore* store = nullptr);

    [[nodiscard]] bool IsAvailable() const override { return true; }
    [[nodiscard]] std::string CheckStoredChunks(std::string_view chunkKeyPrefix, std::string& found) override;
    void CanSave(Callback callback) override {
        if (callback)
            callback(true);
    }

protected:
    [[nodiscard]] std::string GetString(std::string_view key) const override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void PersistAll(Callback callback) override;
    void PersistSelectedKeys(const std::vector<std::string>&, Callback callback) override {
        PersistAll(std::move(callback));
    }
    void PersistKey(std::string_view, Callback callback) override { PersistAll(std::move(callback)); }

private:
    Runtime::PreferencesStore& store_;
};

} // namespace Velmora::Data
