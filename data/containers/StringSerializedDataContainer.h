#pragma once

#include "data/containers/DataContainer.h"
#include "data/formatters/StringContainerToDictionaryProviderFormatter.h"

#include <optional>

namespace Velmora::Data {

// All properties serialized as one text, stored by the formatter in chunks; every change rewrites
// the whole text. The deserialized dictionary is kept as the cache, so that single-property saves
// do not read the store again. Stored text that cannot be read is never overwritten by a partial
// save: those report failure and write nothing.
class StringSerializedDataContainer : public DataContainer {
public:
    using DataContainer::DataContainer;

    bool TryLoadAll(PropertiesDataMap& propertiesData,
                    const DeserializationExceptionHandler& handler) override;
    bool TryLoad(std::string_view key, std::shared_ptr<PropertyData>& propertyData) override;
    void SaveAll(const PropertiesDataMap& propertiesData, bool forceSynchronousSerialization,
                 SaveCallback callback) override;
    void SaveProperties(const PropertiesDataMap& propertiesData, bool forceSynchronousSerialization,
                        SaveCallback callback) override;
    void SaveProperty(const std::shared_ptr<PropertyData>& propertyData, bool forceSynchronousSerialization,
                      PropertySaveCallback callback) override;
    void DeleteProperty(std::string_view key, bool forceSynchronousSerialization,
                        IDataProvider::Callback callback) override;
    void DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronousSerialization,
                          IDataProvider::Callback callback) override;

protected:
    [[nodiscard]] const char* ClassName() const override { return "StringSerializedDataContainer"; }
    void SetupFormatter(const std::string& formatterTypeName) override;
    [[nodiscard]] std::shared_ptr<DataContainer> MakeEmpty() const override {
        return std::make_shared<StringSerializedDataContainer>(types_);
    }

private:
    bool LoadCache(const DeserializationExceptionHandler& handler);
    bool EnsureCache();
    // Serializes `snapshot`, then (unless a newer save was written meanwhile) makes it the cache
    // and writes it through the provider.
    void Write(std::shared_ptr<PropertiesDataMap> snapshot, bool forceSynchronousSerialization,
               const char* serializationError, SaveCallback callback);

    std::shared_ptr<IStringContainerFormatter> formatter_;
    std::optional<PropertiesDataMap> cache_;
    bool lastWriteSucceeded_ = true;
};

} // namespace Velmora::Data
