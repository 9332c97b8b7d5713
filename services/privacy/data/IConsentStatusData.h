#pragma once

#include "services/privacy/ConsentTypes.h"

#include "core/base/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace Velmora::Privacy::Data {

// A consent store: one status per type between runs, created by its type name (every store has a
// constructor without arguments). Main thread.
class IConsentStatusData {
public:
    virtual ~IConsentStatusData() = default;
    // Calls back once the store can be read.
    virtual void WaitForInitialization(std::function<void()> callback) = 0;
    [[nodiscard]] virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
    virtual void SetConsentStatus(ConsentType type, ConsentStatus status) = 0;
    // Calls back once with whether the statuses were written.
    virtual void SaveConsentStatuses(std::function<void(bool)> callback) = 0;
};

class ConsentStatusDataUtility {
public:
    static constexpr const char* ConsentStatusPrefKeyPrefix = "consent_status_";
    // "consent_status_" + the type's name.
    [[nodiscard]] static std::string GetConsentStatusPrefKey(ConsentType type);
    // A stored integer as a status; anything outside 0-2 reads `Unknown`, with a warning.
    [[nodiscard]] static ConsentStatus FromStored(std::int64_t value, ConsentType type);
};

// Each type an integer of the preferences store.
class PreferencesConsentStatusData final : public IConsentStatusData {
public:
    void WaitForInitialization(std::function<void()> callback) override;
    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    // Writes the preferences store now and reports whether that worked.
    void SaveConsentStatuses(std::function<void(bool)> callback) override;
};

// Each type a property of the data service's default local container, holding the status as its
// integer (a plain integer cell, so that every reader of the container can load it). Readable once that
// container has loaded; the wait also ends when the container fails to load, or after
// `waitTimeout` seconds (statuses then read `Unknown` until it has loaded).
class DataServiceConsentStatusData final : public IConsentStatusData {
public:
    DataServiceConsentStatusData();
    ~DataServiceConsentStatusData() override;

    void WaitForInitialization(std::function<void()> callback) override;
    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    void SaveConsentStatuses(std::function<void(bool)> callback) override;

    float waitTimeout = 10.0f;

    using KeyEvent = Event<const std::string&>;
    // The readiness wait over a data service's container events: `done` runs once, when
    // `containerKey` has loaded or failed to, or after `timeoutSeconds` (0: no limit). Callbacks
    // added to the returned wait run with it; dropping it cancels the wait.
    struct Wait;
    [[nodiscard]] static std::shared_ptr<Wait> WaitForContainer(KeyEvent& succeeded, KeyEvent& failed,
                                                                const std::string& containerKey,
                                                                float timeoutSeconds, std::function<void()> done);
    static void AddCallback(Wait& wait, std::function<void()> callback);

private:
    std::shared_ptr<Wait> wait_;
};

} // namespace Velmora::Privacy::Data
