#include "data/controllers/DataContainerController.h"

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"

namespace Velmora::Data {

DataContainerController::DataContainerController(const DataContainerConfiguration* dataContainerConfiguration,
                                                 std::string profileIdentifier, Properties* properties)
    : dataContainerConfiguration_(dataContainerConfiguration),
      profileIdentifier_(std::move(profileIdentifier)), properties_(properties) {
    if (dataContainerConfiguration == nullptr)
        Exceptions::Throw(ArgumentNullException("dataContainerConfiguration"));
    if (properties == nullptr)
        Exceptions::Throw(ArgumentNullException("properties"));
}

std::map<std::string, std::shared_ptr<PropertyData>> DataContainerController::GetContainerProperties() const {
    std::map<std::string, std::shared_ptr<PropertyData>> result;
    for (const auto& [key, record] : properties_->AllPropertyData())
        if (record->CurrentDataContainerKey() == Key())
            result.emplace(key, record);
    return result;
}

bool DataContainerController::CanSaveProperties(std::string& error) const {
    if (isDataCorrupted_) {
        error = "Trying to save properties of data container '" + Key() +
                "'. Saving is not possible after data has been corrupted.";
        Log::Error(error);
        return false;
    }
    if (isLoadingProperties_ || !IsInitialized()) {
        error = "Trying to save data container '" + Key() + "' before it is initialized.";
        Log::Warning(error);
        return false;
    }
    if (isSettingProperties_) {
        error = "Trying to save properties of data container '" + Key() +
                "'. Saving is not possible while properties are being set up.";
        Log::Warning(error);
        return false;
    }
    error.clear();
    return true;
}

void DataContainerController::CanSave(CanSaveCallback callback) {
    if (callback)
        callback(false);
}

void DataContainerController::SaveAllProperties(bool, SaveCallback callback) {
    Log::InfoFormat("Saving data container '{0}'", Key());
    std::string error;
    [[maybe_unused]] const bool canSave = CanSaveProperties(error);
    if (callback)
        callback(false, error);
}

void DataContainerController::SaveProperties(const std::vector<std::shared_ptr<PropertyData>>&, bool,
                                             SaveCallback callback) {
    std::string error;
    [[maybe_unused]] const bool canSave = CanSaveProperties(error);
    if (callback)
        callback(false, error);
}

void DataContainerController::SaveProperty(const std::shared_ptr<PropertyData>& propertyData, bool,
                                           PropertySaveCallback callback) {
    Log::InfoFormat("Saving property '{0}' in data container '{1}'", propertyData->Key, Key());
    std::string error;
    [[maybe_unused]] const bool canSave = CanSaveProperties(error);
    if (callback)
        callback(propertyData, false, error);
}

} // namespace Velmora::Data
