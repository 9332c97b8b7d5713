#pragma once

#include "data/containers/DataContainer.h"
#include "data/formatters/DictionaryContainerFormatter.h"

namespace Velmora::Data {

// One serialized property per stored key, read and written one property at a time.
class DictionaryDataContainer : public DataContainer {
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
    [[nodiscard]] const char* ClassName() const override { return "DictionaryDataContainer"; }
    void SetupFormatter(const std::string& formatterTypeName) override;
    [[nodiscard]] std::shared_ptr<DataContainer> MakeEmpty() const override {
        return std::make_shared<DictionaryDataContainer>(types_);
    }

private:
    using Texts = std::shared_ptr<StringDictionary>;
    // Serializes the properties one after another into `texts`, then calls `done` (true when all
    // were serialized).
    void SerializeEach(std::shared_ptr<std::vector<std::shared_ptr<PropertyData>>> records, std::size_t next,
                       Texts texts, bool forceSynchronousSerialization,
                       std::function<void(bool, std::string)> done);
    // The texts of a save of generation `generation`, with entries already written by a newer
    // save replaced by what the store holds now.
    void KeepNewer(StringDictionary& texts, std::uint64_t generation);
    std::shared_ptr<PropertyData> Read(std::string_view text, const DeserializationExceptionHandler& handler);

    std::shared_ptr<IDictionaryContainerFormatter> containerFormatter_;
};

} // namespace Velmora::Data
