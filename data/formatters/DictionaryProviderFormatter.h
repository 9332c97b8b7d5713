#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

using StringDictionary = std::map<std::string, std::string, std::less<>>;

// What a provider requires of its formatter: the in-memory entries between the store and a
// container (keys without the profile prefix) and the keys whose stored entries go at the next
// full save.
class IDictionaryProviderFormatter {
public:
    virtual ~IDictionaryProviderFormatter() = default;
    [[nodiscard]] virtual std::vector<std::string>& KeysToRemove() = 0;
    virtual void SetAllData(StringDictionary data) = 0;
    virtual void SetSelectedData(const StringDictionary& data) = 0;
    virtual void SetData(std::string_view key, std::string value) = 0;
    [[nodiscard]] virtual const StringDictionary& GetAllData() const = 0;
    // Empty when the key is absent.
    [[nodiscard]] virtual std::optional<std::string> GetData(std::string_view key) const = 0;
};

class DictionaryProviderFormatter : public IDictionaryProviderFormatter {
public:
    [[nodiscard]] std::vector<std::string>& KeysToRemove() override { return keysToRemove_; }
    // Keys of the current entries that `data` lacks are marked for removal; `data` becomes the
    // entries.
    void SetAllData(StringDictionary data) override;
    void SetSelectedData(const StringDictionary& data) override;
    void SetData(std::string_view key, std::string value) override;
    [[nodiscard]] const StringDictionary& GetAllData() const override { return cache_; }
    [[nodiscard]] std::optional<std::string> GetData(std::string_view key) const override;

protected:
    StringDictionary cache_;
    std::vector<std::string> keysToRemove_; // may hold a key more than once
};

} // namespace Velmora::Data
