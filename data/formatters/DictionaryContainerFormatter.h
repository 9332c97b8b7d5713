#pragma once

#include "data/formatters/DictionaryProviderFormatter.h"

namespace Velmora::Data {

// The dictionary container's view of its formatter: one serialized property per key.
class IDictionaryContainerFormatter {
public:
    virtual ~IDictionaryContainerFormatter() = default;
    virtual void PushAllData(StringDictionary data) = 0;
    virtual void PushSelectedData(const StringDictionary& data) = 0;
    virtual void PushData(std::string_view key, std::string value) = 0;
    [[nodiscard]] virtual const StringDictionary& PullAllData() const = 0;
    [[nodiscard]] virtual std::optional<std::string> PullData(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
};

// Passes the container's entries through unchanged.
class DictionaryContainerFormatter : public DictionaryProviderFormatter,
                                     public IDictionaryContainerFormatter {
public:
    void PushAllData(StringDictionary data) override { SetAllData(std::move(data)); }
    void PushSelectedData(const StringDictionary& data) override { SetSelectedData(data); }
    void PushData(std::string_view key, std::string value) override { SetData(key, std::move(value)); }
    [[nodiscard]] const StringDictionary& PullAllData() const override { return GetAllData(); }
    [[nodiscard]] std::optional<std::string> PullData(std::string_view key) const override {
        return GetData(key);
    }
    // A present key is removed and marked for removal from the store; an absent one changes nothing.
    void DeleteKey(std::string_view key) override {
        if (const auto found = cache_.find(key); found != cache_.end()) {
            keysToRemove_.push_back(found->first);
            cache_.erase(found);
        }
    }
};

} // namespace Velmora::Data
