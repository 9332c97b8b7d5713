#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

class IDictionaryProviderFormatter;

// The provider as its key index sees it: store primitives that take keys exactly as stored.
class IProviderKeysCacheDataProvider {
public:
    virtual ~IProviderKeysCacheDataProvider() = default;
    [[nodiscard]] virtual const std::string& DataIdentifier() const = 0;
    [[nodiscard]] virtual const std::string& ProfileIdentifier() const = 0;
    [[nodiscard]] virtual IDictionaryProviderFormatter* KeysFormatter() const = 0;
    [[nodiscard]] virtual std::string GetRawString(std::string_view key) const = 0;
    virtual void SetRawString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteRawKey(std::string_view key) = 0;
};

// The index of a container's keys, stored under "<profile>#dict_formatter_meta_<data identifier>"
// as the keys joined by ";" (never stored empty). Loaded on first use for the provider's profile
// at that moment and written back only when it changed.
class ProviderKeysCache {
public:
    static constexpr const char* MetadataKeyFormat = "dict_formatter_meta_{0}";
    static constexpr const char* MetaSeparator = ";";

    explicit ProviderKeysCache(IProviderKeysCacheDataProvider& dictionaryDataProvider)
        : dictionaryDataProvider_(dictionaryDataProvider) {}

    [[nodiscard]] const std::set<std::string, std::less<>>& Keys();
    [[nodiscard]] bool ProfileMetadataKeyExists(std::string_view profileIdentifier) const;
    // Deletes every entry in the stored index of that profile, then the index; the cached index
    // of the current profile is not touched.
    void DeleteProfileKeys(std::string_view profileIdentifier);
    void AddNewKey(std::string_view key);
    // Removing the last key deletes the stored index at once.
    void RemoveExistingKey(std::string_view key);
    void LoadKeys();
    void SetKeys();
    void RemoveUnusedKeys();

    [[nodiscard]] std::string GetProfileMetadataKey() const;
    [[nodiscard]] std::string GetProfileMetadataKey(std::string_view profileIdentifier) const;
    [[nodiscard]] static std::string GetProfileMetadataKey(std::string_view profileIdentifier,
                                                           std::string_view dataIdentifier);
    [[nodiscard]] static std::string GetMetadataKey(std::string_view dataIdentifier);
    [[nodiscard]] std::string SerializeKeys();
    [[nodiscard]] static std::vector<std::string> DeserializeMetadataKeys(std::string_view text);
    [[nodiscard]] std::vector<std::string> LoadProfileKeys(std::string_view profileIdentifier) const;

private:
    std::set<std::string, std::less<>>& EnsureKeys();

    IProviderKeysCacheDataProvider& dictionaryDataProvider_;
    std::optional<std::set<std::string, std::less<>>> keys_;
    bool isKeysDirty_ = false;
};

} // namespace Velmora::Data
