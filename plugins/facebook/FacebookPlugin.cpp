/*
 * Plays the social SDK by recording each action and asking the scenario how initialisation and
 * login end. Their answers are delivered on the main thread, where they update the shared state,
 * then record the outcome and last run the caller's callback. Login depends on initialisation
 * having been delivered, not merely requested.
 */
#include "plugins/facebook/FacebookPlugin.h"

#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"

namespace NativePlugins {

namespace {

constexpr const char* Sdk = IFacebookSdk::ClassName;

PluginSimulation& Simulation() { return PluginSimulation::Current(); }

// Keeps the given order: "email" and "user_friends" become "[email,user_friends]", and an empty
// list becomes "[]".
std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    for (const auto& value : values)
        text += (text.empty() ? "" : ",") + value;
    return "[" + text + "]";
}

} // namespace

void RegisterFacebookPlugin(PluginCatalogue& catalogue) {
    catalogue.Register(Sdk, {"Init", "IsInitialized", "SetDataProcessingOptions", "SetAdvertiserTrackingEnabled",
                             "LogAppEvent", "LogPurchase", "LogInWithReadPermissions", "IsLoggedIn", "LogOut",
                             "OnInitComplete", "OnLoginComplete"});
}

void SimulatedFacebookSdk::Init(const std::string& appId, const std::string& locale, std::function<void()> onInitComplete) {
    Simulation().RecordCall(Sdk, "Init", {Secret(appId), Plain(locale)});
    const auto answer = Simulation().NextAnswer(Sdk, "Init");
    // Without an answer the state stays uninitialised and the callback is dropped, so callers must
    // not count on it coming.
    if (!answer)
        return;
    // The delivery holds the shared state rather than this object, so it can still run after the
    // object is gone.
    Simulation().Deliver(*answer, AnswerThread::Main,
                         [state = state_, outcome = answer->outcome, done = std::move(onInitComplete)] {
                             // Any scripted outcome completes the initialisation. The flag is set
                             // before the callback runs, so a login made inside that callback
                             // already passes the check for it.
                             state->initialized = true;
                             Simulation().RecordAnswer(Sdk, "OnInitComplete", outcome, {});
                             if (done)
                                 done();
                         });
}

bool SimulatedFacebookSdk::IsInitialized() { return state_->initialized; }

void SimulatedFacebookSdk::SetDataProcessingOptions(const std::vector<std::string>& options) {
    Simulation().RecordCall(Sdk, "SetDataProcessingOptions", {Plain(Joined(options))});
}

void SimulatedFacebookSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    Simulation().RecordCall(Sdk, "SetAdvertiserTrackingEnabled", {Plain(enabled)});
}

void SimulatedFacebookSdk::LogAppEvent(const std::string& name) {
    Simulation().RecordCall(Sdk, "LogAppEvent", {Plain(name)});
}

void SimulatedFacebookSdk::LogPurchase(double amount, const std::string& currency) {
    Simulation().RecordCall(Sdk, "LogPurchase", {Plain(amount), Plain(currency)});
}

void SimulatedFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                    std::function<void(bool loggedIn)> result) {
    Simulation().RecordCall(Sdk, "LogInWithReadPermissions", {Plain(Joined(permissions))});
    // Before initialisation the scenario is not even asked, so a scripted "success" cannot log the
    // player in early.
    const auto answer = state_->initialized ? Simulation().NextAnswer(Sdk, "LogInWithReadPermissions") : std::nullopt;
    if (!answer) {
        // This path answers inside the call itself, so the caller must be ready for its callback
        // before LogInWithReadPermissions returns.
        Simulation().RecordAnswer(Sdk, "OnLoginComplete", "failure", {Plain(false)});
        if (result)
            result(false);
        return;
    }
    Simulation().Deliver(*answer, AnswerThread::Main,
                         [state = state_, outcome = answer->outcome, result = std::move(result)] {
                             // Any outcome but "success" also ends an earlier login: a logged-in
                             // player whose next attempt brings "failure" is logged out.
                             state->loggedIn = outcome == "success";
                             Simulation().RecordAnswer(Sdk, "OnLoginComplete", outcome, {Plain(state->loggedIn)});
                             if (result)
                                 result(state->loggedIn);
                         });
}

bool SimulatedFacebookSdk::IsLoggedIn() { return state_->initialized && state_->loggedIn; }

void SimulatedFacebookSdk::LogOut() {
    Simulation().RecordCall(Sdk, "LogOut", {});
    // Initialisation is kept, so a new login needs no second Init.
    state_->loggedIn = false;
}

} // namespace NativePlugins
