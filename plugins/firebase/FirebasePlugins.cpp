/*
 * Plays four Firebase plug-ins: analytics, crash reports, messaging and remote configuration. Each
 * call is recorded first; those that expect an answer then ask the scenario, and without one
 * nothing comes back. Analytics and remote configuration answer their registered listener on the
 * worker thread, so the listener has to be set before the call. Messaging has no listener: its
 * token and pushed messages go as engine messages to a named scene object from the main thread.
 * Each answer is recorded just before it is handed over.
 */
#include "plugins/firebase/FirebasePlugins.h"

#include "plugins/support/NativeMessages.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"

namespace NativePlugins {

namespace {

PluginSimulation& Simulation() { return PluginSimulation::Current(); }

// Writes the bundle as one line of text that keeps the order and the put methods, so the record
// tells an int from a string: "{putString(item=sword), putInt(count=2)}". An empty bundle gives
// "{}".
std::string Described(const AndroidBundle& bundle) {
    std::string text;
    for (const auto& entry : bundle.entries)
        text += (text.empty() ? "" : ", ") + entry.putMethod + "(" + entry.key + "=" + entry.value + ")";
    return "{" + text + "}";
}

} // namespace

void RegisterFirebasePlugins(PluginCatalogue& catalogue) {
    // Overloads share one name here and in the record, so logEvent and setCustomKey each stand
    // once.
    catalogue.Register(IFirebaseAnalytics::ClassName,
                       {"getInstance", "setEngineProxyListener", "getAppInstanceId", "logEvent", "setConsent",
                        "setUserId", "setUserProperty"});
    catalogue.Register(IFirebaseCrashlytics::ClassName, {"setCustomKey", "logMessage", "setUserId", "logException",
                                                         "setCrashlyticsCollectionEnabled"});
    catalogue.Register(IFirebaseMessaging::ClassName,
                       {"fetchToken", "manualRegisterNotification", "clearNotifications", "getIntentExtras"});
    catalogue.Register(IFirebaseRemoteConfigPlugin::ClassName,
                       {"getInstance", "setEngineProxyListener", "initialize", "fetch", "getConfigEntries"});
}

// --- Analytics ----------------------------------------------------------------------------------

IFirebaseAnalytics& SimulatedFirebaseAnalytics::getInstance() {
    Simulation().RecordCall(ClassName, "getInstance", {});
    // The object is its own singleton, so a listener set through one getInstance call is there for
    // the next.
    return *this;
}

void SimulatedFirebaseAnalytics::setEngineProxyListener(std::shared_ptr<IFirebaseAnalyticsListener> listener) {
    Simulation().RecordCall(ClassName, "setEngineProxyListener", {Plain(std::string(listener ? "listener" : "null"))});
    // Passing null removes the listener; later getAppInstanceId calls are then recorded but bring
    // no answer.
    listener_ = std::move(listener);
}

void SimulatedFirebaseAnalytics::getAppInstanceId() {
    Simulation().RecordCall(ClassName, "getAppInstanceId", {});
    const auto answer = Simulation().NextAnswer(ClassName, "getAppInstanceId");
    // The scenario is asked before the listener is checked, so a call without a listener has still
    // asked for its answer.
    if (!answer || !listener_)
        return;
    // The delivery keeps its own copies of the answer and the listener pointer, so replacing the
    // listener meanwhile does not redirect an answer already on its way.
    Simulation().Deliver(*answer, AnswerThread::Worker, [answer = *answer, listener = listener_] {
        const auto id = answer.Text("appInstanceId");
        PluginSimulation::Current().RecordAnswer(ClassName, IFirebaseAnalyticsListener::ReceivedMethod,
                                                 answer.outcome, {Secret(id)});
        // The listener has no failure method, so it is called whatever the outcome; only the
        // record shows which one it was.
        listener->AppInstanceIdReceived(id);
    });
}

void SimulatedFirebaseAnalytics::logEvent(const std::string& name) {
    Simulation().RecordCall(ClassName, "logEvent", {Plain(name)});
}

void SimulatedFirebaseAnalytics::logEvent(const std::string& name, const AndroidBundle& bundle) {
    Simulation().RecordCall(ClassName, "logEvent", {Plain(name), Plain(Described(bundle))});
}

void SimulatedFirebaseAnalytics::setConsent(bool granted) {
    Simulation().RecordCall(ClassName, "setConsent", {Plain(granted)});
}

void SimulatedFirebaseAnalytics::setUserId(const std::string& id) {
    Simulation().RecordCall(ClassName, "setUserId", {Secret(id)});
}

void SimulatedFirebaseAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    Simulation().RecordCall(ClassName, "setUserProperty", {Plain(name), Plain(value)});
}

// --- Crash reports ------------------------------------------------------------------------------

void SimulatedFirebaseCrashlytics::setCustomKey(const std::string& key, const std::string& value) {
    // Callers must pass a std::string here: a bare string literal picks the bool overload instead,
    // because pointer to bool ranks above a conversion to std::string.
    Simulation().RecordCall(ClassName, "setCustomKey", {Plain(key), Plain(value)});
}
void SimulatedFirebaseCrashlytics::setCustomKey(const std::string& key, std::int32_t value) {
    Simulation().RecordCall(ClassName, "setCustomKey", {Plain(key), Plain(static_cast<std::int64_t>(value))});
}
void SimulatedFirebaseCrashlytics::setCustomKey(const std::string& key, float value) {
    // Widening keeps the float's own rounding, so 0.1f is recorded as about 0.10000000149 and not
    // as 0.1.
    Simulation().RecordCall(ClassName, "setCustomKey", {Plain(key), Plain(static_cast<double>(value))});
}
void SimulatedFirebaseCrashlytics::setCustomKey(const std::string& key, bool value) {
    Simulation().RecordCall(ClassName, "setCustomKey", {Plain(key), Plain(value)});
}
void SimulatedFirebaseCrashlytics::logMessage(const std::string& text) {
    Simulation().RecordCall(ClassName, "logMessage", {Plain(text)});
}
void SimulatedFirebaseCrashlytics::setUserId(const std::string& id) {
    Simulation().RecordCall(ClassName, "setUserId", {Secret(id)});
}
void SimulatedFirebaseCrashlytics::logException(const std::string& exception) {
    Simulation().RecordCall(ClassName, "logException", {Plain(exception)});
}
void SimulatedFirebaseCrashlytics::setCrashlyticsCollectionEnabled(bool enabled) {
    Simulation().RecordCall(ClassName, "setCrashlyticsCollectionEnabled", {Plain(enabled)});
}

// --- Messaging ----------------------------------------------------------------------------------

void SimulatedFirebaseMessaging::fetchToken() {
    Simulation().RecordCall(ClassName, "fetchToken", {});
    const auto answer = Simulation().NextAnswer(ClassName, "fetchToken");
    if (!answer)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [answer = *answer] {
        auto& simulation = PluginSimulation::Current();
        // Only the exact outcome "failure" takes this branch; any other outcome is treated as a
        // fetched token.
        if (answer.outcome == "failure") {
            const auto message = answer.Text("message", "The token could not be fetched.");
            simulation.RecordAnswer(ClassName, "OnTokenFetchFailed", answer.outcome, {Plain(message)});
            NativeMessages::Send(SceneObjectName, "OnTokenFetchFailed", message);
        } else {
            const auto token = answer.Text("token");
            // The token is recorded as a secret, while the engine message below carries it in
            // full.
            simulation.RecordAnswer(ClassName, "OnTokenFetchSucceeded", answer.outcome, {Secret(token)});
            NativeMessages::Send(SceneObjectName, "OnTokenFetchSucceeded", token);
        }
        // This stands outside the branch above, so messages are pushed after a failed fetch too. A
        // success with two messages sends three engine messages: the token first, then the two
        // texts.
        if (const auto messages = answer.Tree("messages"))
            for (const auto& [index, cell] : messages->Properties()) {
                // Recorded as "pushed" rather than with the answer's outcome, which belongs to the
                // token fetch.
                simulation.RecordAnswer(ClassName, "OnMessageReceived", "pushed", {Plain(cell->Value())});
                NativeMessages::Send(SceneObjectName, "OnMessageReceived", cell->Value());
            }
    });
}

void SimulatedFirebaseMessaging::manualRegisterNotification() {
    Simulation().RecordCall(ClassName, "manualRegisterNotification", {});
}

void SimulatedFirebaseMessaging::clearNotifications() { Simulation().RecordCall(ClassName, "clearNotifications", {}); }

// Answers within the call, without a delivery, so a scripted outcome or delay plays no part. The
// caller owns the returned map.
std::unique_ptr<std::map<std::string, std::string>> SimulatedFirebaseMessaging::getIntentExtras() {
    Simulation().RecordCall(ClassName, "getIntentExtras", {});
    const auto answer = Simulation().NextAnswer(ClassName, "getIntentExtras");
    const auto extras = answer ? answer->Tree("extras") : nullptr;
    // No scripted answer and an answer without "extras" look the same to the caller: a null
    // pointer, which must be checked before use.
    if (!extras)
        return nullptr;
    auto found = std::make_unique<std::map<std::string, std::string>>();
    for (const auto& [key, cell] : extras->Properties())
        (*found)[key] = cell->Value();
    return found;
}

// --- Remote configuration -----------------------------------------------------------------------

IFirebaseRemoteConfigPlugin& SimulatedFirebaseRemoteConfig::getInstance() {
    Simulation().RecordCall(ClassName, "getInstance", {});
    return *this;
}

void SimulatedFirebaseRemoteConfig::setEngineProxyListener(std::shared_ptr<IFirebaseRemoteConfigListener> listener) {
    Simulation().RecordCall(ClassName, "setEngineProxyListener", {Plain(std::string(listener ? "listener" : "null"))});
    listener_ = std::move(listener);
}

void SimulatedFirebaseRemoteConfig::initialize(std::int64_t minimumFetchIntervalSeconds) {
    // The interval is only recorded; it does not hold back fetch, which asks the scenario each
    // time it is called.
    Simulation().RecordCall(ClassName, "initialize", {Plain(minimumFetchIntervalSeconds)});
    const auto answer = Simulation().NextAnswer(ClassName, "initialize");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Worker, [answer = *answer, listener = listener_] {
        PluginSimulation::Current().RecordAnswer(ClassName, "InitializeSucceeded", answer.outcome, {});
        listener->InitializeSucceeded();
    });
}

void SimulatedFirebaseRemoteConfig::fetch() {
    Simulation().RecordCall(ClassName, "fetch", {});
    const auto answer = Simulation().NextAnswer(ClassName, "fetch");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Worker, [this, answer = *answer, listener = listener_] {
        // A failed fetch leaves the stored entries alone, so getConfigEntries goes on returning
        // those of the last successful one.
        if (answer.outcome == "failure") {
            PluginSimulation::Current().RecordAnswer(ClassName, "FetchFailed", answer.outcome, {});
            listener->FetchFailed();
            return;
        }
        // Starts empty for each fetch, so entries are replaced and never merged. A success without
        // "entries" therefore clears the stored list and is recorded with a count of 0.
        std::vector<ConfigEntry> entries;
        if (const auto list = answer.Tree("entries"))
            for (const auto& [index, entry] : list->PropertyTrees()) {
                const auto key = entry->GetProperty("key");
                const auto value = entry->GetProperty("value");
                // A missing part becomes an empty string and the entry is kept: an item with only
                // the key "speed" gives "speed" with an empty value.
                entries.push_back({key ? key->Value() : std::string(), value ? value->Value() : std::string()});
            }
        // Stored before the listener hears of the success, so calling getConfigEntries from inside
        // FetchSucceeded already returns the new list.
        entries_ = std::move(entries);
        PluginSimulation::Current().RecordAnswer(ClassName, "FetchSucceeded", answer.outcome,
                                                 {Plain(static_cast<std::int64_t>(entries_.size()))});
        listener->FetchSucceeded();
    });
}

std::vector<IFirebaseRemoteConfigPlugin::ConfigEntry> SimulatedFirebaseRemoteConfig::getConfigEntries() {
    Simulation().RecordCall(ClassName, "getConfigEntries", {});
    // Returns a copy, which later fetches do not change; it is empty until a fetch has succeeded.
    return entries_;
}

} // namespace NativePlugins
