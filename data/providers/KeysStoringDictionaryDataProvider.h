#pragma once

#include "data/providers/DictionaryDataProvider.h"
#include "data/providers/ProviderKeysCache.h"

namespace Velmora::Data {

// A dictionary provider that keeps the index of its keys in the store, so that a load finds them
// again. A key with ";" cannot stand in the index: it is refused (logged) and its save fails.
class KeysStoringDictionaryDataProvider : public DictionaryDataProvider,
                                          public IProviderKeysCacheDataProvider {
public:
    KeysStoringDictionaryDataProvider() : providerKeysCache_(*this) {}

    [[nodiscard]] const std::string& DataIdentifier() const override {
        return DictionaryDataProvider::DataIdentifier();
    }
    void DataIdentifier(std::string value) override {
        DictionaryDataProvider::DataIdentifier(std::move(value));
    }
    [[nodiscard]] const std::string& ProfileIdentifier() const override {
        return DictionaryDataProvider::ProfileIdentifier();
    }
    void ProfileIdentifier(std::string value) override {
        DictionaryDataProvider::ProfileIdentifier(std::move(value));
    }

    void IsProfileEmpty(std::string_view profileIdentifier, ProfileEmptyCallback callback) override;
    // Deletes the profile's entries and persists them before calling back.
    void DeleteProfileData(std::string_view profileIdentifier, Callback callback) override;
    void SaveAll(Callback callback) override;
    void SaveProperties(const std::vector<std::string>& keys, Callback callback) override;
    void SaveProperty(std::string_view key, Callback callback) override;

    [[nodiscard]] ProviderKeysCache& KeysCache() { return providerKeysCache_; }

    [[nodiscard]] IDictionaryProviderFormatter* KeysFormatter() const override { return Formatter().get(); }
    [[nodiscard]] std::string GetRawString(std::string_view key) const override { return GetString(key); }
    void SetRawString(std::string_view key, std::string_view value) override { SetString(key, value); }
    void DeleteRawKey(std::string_view key) override { DeleteKey(key); }

protected:
    [[nodiscard]] std::vector<std::string> GetAllDataKeys() override;
    bool SetProfileString(std::string_view key, std::string_view value) override;
    void DeleteProfileKey(std::string_view key) override;

private:
    ProviderKeysCache providerKeysCache_;
};

} // namespace Velmora::Data
