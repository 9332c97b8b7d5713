#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NativePlugins {

// The social SDK's plug-in: initialisation, its consent switches, app events and purchases, and
// the login. Its answers come on the main thread.
class IFacebookSdk {
public:
    static constexpr const char* ClassName = "com.facebook.unity.FB";

    virtual ~IFacebookSdk() = default;
    virtual void Init(const std::string& appId, const std::string& locale, std::function<void()> onInitComplete) = 0;
    [[nodiscard]] virtual bool IsInitialized() = 0;
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    virtual void LogAppEvent(const std::string& name) = 0;
    virtual void LogPurchase(double amount, const std::string& currency) = 0;
    // Answers once, with whether the player is logged in afterwards.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(bool loggedIn)> result) = 0;
    [[nodiscard]] virtual bool IsLoggedIn() = 0;
    virtual void LogOut() = 0;
};

class PluginCatalogue;
void RegisterFacebookPlugin(PluginCatalogue& catalogue);

// The social SDK played from the scenario. Scripted methods:
//   "Init": its delay brings the completion; unscripted: it never completes.
//   "LogInWithReadPermissions": "success" logs the player in after the delay; anything else, or
//     unscripted, answers not logged in (unscripted: at once).
// Calls before the initialisation completed are recorded and do nothing; a login then answers
// false at once.
class SimulatedFacebookSdk final : public IFacebookSdk {
public:
    void Init(const std::string& appId, const std::string& locale, std::function<void()> onInitComplete) override;
    bool IsInitialized() override;
    void SetDataProcessingOptions(const std::vector<std::string>& options) override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;
    void LogAppEvent(const std::string& name) override;
    void LogPurchase(double amount, const std::string& currency) override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(bool loggedIn)> result) override;
    bool IsLoggedIn() override;
    void LogOut() override;

private:
    // Shared with answers on their way, which find the state through it after a reset.
    struct State {
        bool initialized = false;
        bool loggedIn = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace NativePlugins
