#pragma once

#include "data/config/DataConfigNode.h"
#include "data/properties/Properties.h"
#include "data/properties/PropertyData.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Data {

// Runs one configured container for one profile: keeps the container's state (loading, corrupted,
// properties being set up) and carries out its saves. Saves report once through their callback,
// with the refusal text as the error when the controller cannot save yet or any more. The save
// operations are virtual so that the save paths above can be driven by controllers whose
// completions a test decides. Main thread only.
class DataContainerController {
public:
    using SaveCallback = std::function<void(bool success, const std::string& error)>;
    using PropertySaveCallback = std::function<void(const std::shared_ptr<PropertyData>& propertyData,
                                                    bool success, const std::string& error)>;
    using CanSaveCallback = std::function<void(bool canSave)>;

    // Missing configuration or registry: a missing-argument error through the exceptions policy.
    DataContainerController(const DataContainerConfiguration* dataContainerConfiguration,
                            std::string profileIdentifier, Properties* properties);
    virtual ~DataContainerController() = default;
    DataContainerController(const DataContainerController&) = delete;
    DataContainerController& operator=(const DataContainerController&) = delete;

    [[nodiscard]] const std::string& Key() const { return dataContainerConfiguration_->key; }
    [[nodiscard]] const DataContainerConfiguration& Configuration() const {
        return *dataContainerConfiguration_;
    }
    [[nodiscard]] const std::string& ProfileIdentifier() const { return profileIdentifier_; }
    [[nodiscard]] bool IsDataCorrupted() const { return isDataCorrupted_; }
    [[nodiscard]] virtual bool IsInitialized() const { return false; }

    // Every registered property whose current container is this one, by key.
    [[nodiscard]] std::map<std::string, std::shared_ptr<PropertyData>> GetContainerProperties() const;

    // Refusals, in this order: corrupted data, no loaded container, properties being set up.
    [[nodiscard]] bool CanSaveProperties(std::string& error) const;

    virtual void CanSave(CanSaveCallback callback);
    virtual void SaveAllProperties(bool isImmediate, SaveCallback callback);
    virtual void SaveProperties(const std::vector<std::shared_ptr<PropertyData>>& propertiesData,
                                bool forceSynchronousSerialization, SaveCallback callback);
    virtual void SaveProperty(const std::shared_ptr<PropertyData>& propertyData, bool isImmediate,
                              PropertySaveCallback callback);

protected:
    [[nodiscard]] Properties& properties() const { return *properties_; }

    bool isSettingProperties_ = false;
    bool isDataCorrupted_ = false;
    bool isLoadingProperties_ = false;

private:
    const DataContainerConfiguration* dataContainerConfiguration_;
    std::string profileIdentifier_;
    Properties* properties_;
};

} // namespace Velmora::Data
