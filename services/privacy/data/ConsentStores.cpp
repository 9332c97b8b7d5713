/*
 * Keeps each consent status as an integer under a key made from its type, either in the
 * preferences store or in the data service's default local container. Preferences can be read at
 * once, so that store's wait calls back inside the call. The container may still be loading, so
 * the other store keeps one `Wait` that later callers join and that success, failure or a time-out
 * ends. The store owns the `Wait`; event handlers and timer hold weak pointers, so destroying the
 * store ends the wait without running its callbacks.
 */
#include "core/Core.h"
#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/facade/IDataService.h"
#include "core/logging/Log.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/time/Delay.h"
#include "services/privacy/data/IConsentStatusData.h"

#include <cmath>
#include <vector>

namespace Velmora::Privacy::Data {

// --- Keys and stored values -------------------------------------------------------------------

std::string ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType type) {
    // What `ToString` returns is part of the stored key: a changed name would leave statuses saved
    // under the old key unread.
    return ConsentStatusPrefKeyPrefix + ToString(type);
}

ConsentStatus ConsentStatusDataUtility::FromStored(std::int64_t value, ConsentType type) {
    // The check is made on the full 64-bit value before the cast, so nothing outside the range
    // becomes a status: 2 passes, 3 and -1 read `Unknown`.
    if (value >= 0 && value <= 2)
        return static_cast<ConsentStatus>(value);
    Log::WarningFormat("The stored consent status {0} of '{1}' is not a status; it reads as Unknown.", value,
                       GetConsentStatusPrefKey(type));
    return ConsentStatus::Unknown;
}

// --- Preferences store --------------------------------------------------------------------------

void PreferencesConsentStatusData::WaitForInitialization(std::function<void()> callback) {
    if (callback)
        callback();
}

ConsentStatus PreferencesConsentStatusData::GetConsentStatus(ConsentType type) {
    // A key that was not written yet reads 0, which is in range and so gives no warning.
    return ConsentStatusDataUtility::FromStored(
        Runtime::PreferencesStore::Instance().GetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), 0), type);
}

void PreferencesConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
    Runtime::PreferencesStore::Instance().SetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(type),
                                                 static_cast<int>(status));
}

void PreferencesConsentStatusData::SaveConsentStatuses(std::function<void(bool)> callback) {
    const auto saved = Runtime::PreferencesStore::Instance().Save();
    if (!saved)
        Log::ErrorFormat("PreferencesConsentStatusData could not save the consent statuses: {0}", saved.message);
    if (callback)
        callback(static_cast<bool>(saved));
}

// --- Data service store -------------------------------------------------------------------------

namespace {

constexpr const char* StoreName = "DataServiceConsentStatusData";

// The data service and its default local container, or nothing (with the error logged).
Velmora::Data::IDataService* ValidDataService(std::string& containerKey) {
    // Callers judge by the returned pointer, not by `containerKey`, which stays as it was when the
    // service is not found.
    auto* data = Core::GetService<Velmora::Data::IDataService>();
    if (data == nullptr) {
        Log::ErrorFormat("{0} not found. Make sure Data module is installed when using '{1}'.",
                         std::string("IDataService"), std::string(StoreName));
        return nullptr;
    }
    containerKey = data->DefaultLocalContainerKey();
    if (containerKey.empty()) {
        Log::ErrorFormat("{0} requires '{1}' to be set. Setting/Getting status of consents will not work.",
                         std::string(StoreName), std::string("DefaultLocalContainerKey"));
        return nullptr;
    }
    return data;
}

} // namespace

struct DataServiceConsentStatusData::Wait {
    std::vector<std::function<void()>> callbacks;
    std::vector<ScopedConnection> connections;
    Runtime::CancellationSource timer;
    bool done = false;

    void Finish() {
        if (done)
            return;
        // Set before the callbacks run, so that one that calls `AddCallback` or `Finish` again
        // finds the wait already over.
        done = true;
        timer.Cancel();
        connections.clear();
        // The list is moved to a local, so the loop walks a vector the callbacks cannot reach, and
        // they are released when `Finish` returns.
        auto waiting = std::move(callbacks);
        callbacks.clear();
        for (auto& callback : waiting)
            if (callback)
                callback();
    }
};

DataServiceConsentStatusData::DataServiceConsentStatusData() {
    // The service must be present before the store is created; the container key is checked at
    // each use instead.
    if (Core::GetService<Velmora::Data::IDataService>() == nullptr)
        Exceptions::Throw(CoreException(
            "DataServiceConsentStatusData requires Data module that is not installed. Either install Data module or "
            "change '$consentStatusDataTypeName' in '$ConsentConfigNode'."));
}

DataServiceConsentStatusData::~DataServiceConsentStatusData() {
    if (wait_)
        wait_->timer.Cancel();
}

void DataServiceConsentStatusData::AddCallback(Wait& wait, std::function<void()> callback) {
    // After the end nothing runs the list again, so a late callback is called at once.
    if (wait.done) {
        if (callback)
            callback();
    } else {
        wait.callbacks.push_back(std::move(callback));
    }
}

std::shared_ptr<DataServiceConsentStatusData::Wait>
DataServiceConsentStatusData::WaitForContainer(KeyEvent& succeeded, KeyEvent& failed, const std::string& containerKey,
                                               float timeoutSeconds, std::function<void()> done) {
    auto wait = std::make_shared<Wait>();
    wait->callbacks.push_back(std::move(done));
    // The handlers and the timer must not own the wait, or the caller could not end it by dropping
    // it. Each locks it for the length of `Finish`, so a callback that destroys the store does not
    // free the wait under the loop.
    const std::weak_ptr<Wait> weak = wait;
    // The events report containers by key, so the loading of another container must not end this
    // wait.
    wait->connections.emplace_back(succeeded.Add([weak, containerKey](const std::string& key) {
        if (key == containerKey)
            if (const auto waiting = weak.lock())
                waiting->Finish();
    }));
    // A container that cannot load will not load later in this run: the statuses read Unknown.
    wait->connections.emplace_back(failed.Add([weak, containerKey](const std::string& key) {
        if (key != containerKey)
            return;
        Log::WarningFormat("{0}: the container '{1}' failed to load; consent statuses read Unknown.",
                           std::string(StoreName), key);
        if (const auto waiting = weak.lock())
            waiting->Finish();
    }));
    // Seconds become milliseconds: 10 gives 10000 and 0.25 gives 250. Zero or a negative value
    // starts no timer, leaving the events to end the wait.
    if (timeoutSeconds > 0)
        Runtime::Delay::Start(static_cast<std::int64_t>(std::llround(timeoutSeconds * 1000.0f)), wait->timer,
                              [weak, containerKey, timeoutSeconds](bool cancelled) {
                                  const auto waiting = weak.lock();
                                  if (cancelled || !waiting)
                                      return;
                                  Log::WarningFormat("{0}: the container '{1}' did not load in {2} s; consent "
                                                     "statuses read Unknown meanwhile.",
                                                     std::string(StoreName), containerKey, timeoutSeconds);
                                  waiting->Finish();
                              });
    return wait;
}

void DataServiceConsentStatusData::WaitForInitialization(std::function<void()> callback) {
    std::string containerKey;
    auto* data = ValidDataService(containerKey);
    // Without a usable data service there is nothing to wait for: the callback runs at once, and
    // reads give `Unknown` as long as that lasts.
    if (data == nullptr || data->IsContainerInitialized(containerKey)) {
        if (callback)
            callback();
        return;
    }
    // `wait_` is kept after it ends. A call made after a time-out, with the container still not
    // loaded, therefore gets its callback at once instead of waiting another `waitTimeout`
    // seconds.
    if (wait_) {
        AddCallback(*wait_, std::move(callback));
        return;
    }
    wait_ = WaitForContainer(data->ContainerInitializationSucceeded(), data->ContainerInitializationFailed(),
                             containerKey, waitTimeout, std::move(callback));
}

ConsentStatus DataServiceConsentStatusData::GetConsentStatus(ConsentType type) {
    std::string containerKey;
    auto* data = ValidDataService(containerKey);
    if (data == nullptr)
        return ConsentStatus::Unknown;
    const auto cell = data->GetProperty<std::int32_t>(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), 0,
                                                      containerKey);
    return cell ? ConsentStatusDataUtility::FromStored(cell->Value(), type) : ConsentStatus::Unknown;
}

void DataServiceConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
    std::string containerKey;
    auto* data = ValidDataService(containerKey);
    if (data == nullptr)
        return;
    if (const auto cell = data->GetProperty<std::int32_t>(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), 0,
                                                          containerKey))
        cell->Value(static_cast<std::int32_t>(status));
}

void DataServiceConsentStatusData::SaveConsentStatuses(std::function<void(bool)> callback) {
    std::string containerKey;
    auto* data = ValidDataService(containerKey);
    // A save that cannot start still calls back, with false, so the caller is not left waiting.
    if (data == nullptr) {
        if (callback)
            callback(false);
        return;
    }
    data->Save(containerKey, [callback = std::move(callback)](const std::string&, bool success) {
        if (callback)
            callback(success);
    });
}

} // namespace Velmora::Privacy::Data
