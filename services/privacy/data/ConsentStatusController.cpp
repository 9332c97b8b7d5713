/*
 * Builds the configured store from its type name and passes status reads, writes and saves to it,
 * while reads of `AdvertisingIdentifier` go to the identifier service instead. The identifier
 * service is looked up again at each use, but its change event is connected once, in the
 * constructor, and raised on as a change of `AdvertisingIdentifier`. `WaitForInitialization`
 * chains the two sources: the identifier's answer first, then the store.
 */
#include "services/privacy/data/ConsentStatusController.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "services/advertisingid/IAdvertisingIdService.h"

namespace Velmora::Privacy::Data {

namespace {

AdvertisingId::IAdvertisingIdService* IdentifierService() {
    return Core::GetService<AdvertisingId::IAdvertisingIdService>();
}

} // namespace

ConsentStatusController::ConsentStatusController(const std::string& consentStatusDataTypeName,
                                                 const TypeRegistry& types, float storeWaitTimeout) {
    const TypeInfo* storeType = types.GetTypeIncludingFormerNames(consentStatusDataTypeName);
    const TypeInfo* contract = types.Find<IConsentStatusData>();
    const auto instance = storeType != nullptr ? types.CreateInstance(storeType) : Instance{};
    // The registry hands back the object under its own type, so the pointer has to be adjusted to
    // the `IConsentStatusData` base before use. An unknown name, a failed creation or a type
    // without that base ends as null here, and the controller goes on without a store.
    void* store = instance && contract != nullptr ? TypeRegistry::Upcast(instance.object.get(), *instance.type, *contract)
                                                  : nullptr;
    if (store == nullptr)
        Log::ErrorFormat("{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
                         std::string("ConsentStatusController"), consentStatusDataTypeName,
                         std::string("ConsentConfigNode"));
    else
        consentStatusData_ = std::shared_ptr<IConsentStatusData>(instance.object, static_cast<IConsentStatusData*>(store));
    // The wait reads this limit when it starts, so it is set before a caller can ask for one.
    if (auto* dataStore = dynamic_cast<DataServiceConsentStatusData*>(consentStatusData_.get()))
        dataStore->waitTimeout = storeWaitTimeout;
    if (auto* identifiers = IdentifierService())
        identifierConnection_ = identifiers->ConsentStatusChanged().Add(
            [this](ConsentStatus status) { ConsentStatusChanged.Raise(ConsentType::AdvertisingIdentifier, status); });
}

ConsentStatusController::~ConsentStatusController() = default;

ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType type) const {
    if (type == ConsentType::AdvertisingIdentifier) {
        auto* identifiers = IdentifierService();
        return identifiers != nullptr ? identifiers->GetCachedConsentStatus() : ConsentStatus::Unknown;
    }
    return consentStatusData_ ? consentStatusData_->GetConsentStatus(type) : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType type, ConsentStatus status) {
    if (consentStatusData_)
        consentStatusData_->SetConsentStatus(type, status);
}

// Without a store the callback gets false inside the call.
void ConsentStatusController::SaveConsentStatuses(std::function<void(bool)> callback) {
    if (consentStatusData_)
        consentStatusData_->SaveConsentStatuses(std::move(callback));
    else if (callback)
        callback(false);
}

void ConsentStatusController::WaitForInitialization(std::function<void()> callback) {
    // The identifier may answer after the controller is gone; `alive_` has then expired and the
    // callback is dropped without being called.
    auto waitForStore = [this, alive = std::weak_ptr<int>(alive_), callback = std::move(callback)]() mutable {
        if (alive.expired())
            return;
        if (consentStatusData_)
            consentStatusData_->WaitForInitialization(std::move(callback));
        else if (callback)
            callback();
    };
    if (auto* identifiers = IdentifierService())
        identifiers->GetAdvertisingIdInfoAsync(
            [waitForStore = std::move(waitForStore)](const AdvertisingId::AdvertisingIdInfo&) mutable { waitForStore(); });
    else
        waitForStore();
}

} // namespace Velmora::Privacy::Data
