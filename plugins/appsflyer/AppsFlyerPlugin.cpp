/*
 * Stands in for the AppsFlyer SDK: every call is recorded, and three of them take answers from the
 * scenario. startSDK answers the listener given to initSDK, and startObservingTransactions the one
 * given to initPurchaseConnector, so each listener must be set first. Both answers arrive on the
 * main thread and are recorded before the callback. getAppsFlyerId returns its answer directly,
 * but only once startSDK has run.
 */
#include "plugins/appsflyer/AppsFlyerPlugin.h"

#include "core/json/JsonParser.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"

namespace NativePlugins {

namespace {

constexpr const char* Sdk = IAppsFlyer::ClassName;

// Looked up anew at each use, so a delivered callback records into the simulation that is current
// when it runs.
PluginSimulation& Simulation() { return PluginSimulation::Current(); }

// Gives one line for the call record: a=1 and b=2 become "{a=1, b=2}", and an empty map "{}". The
// map's key order makes the text the same for equal content; separators inside values are not
// escaped.
std::string Joined(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const auto& [key, value] : values)
        text += (text.empty() ? "" : ", ") + key + "=" + value;
    return "{" + text + "}";
}

} // namespace

void RegisterAppsFlyerPlugin(PluginCatalogue& catalogue) {
    // The last four names are listener callbacks, which are recorded as answers; the others are
    // calls. The methods below repeat these names as literals, so a rename has to be made in both
    // places.
    catalogue.Register(Sdk, {"initSDK", "setCustomerUserId", "startSDK", "setAdditionalData",
                             "updateServerUninstallToken", "startAdRevenue", "logAdRevenue", "sendEvent", "getAppsFlyerId",
                             "initPurchaseConnector", "setIsSandbox", "setAutoLogPurchaseRevenue",
                             "setPurchaseRevenueValidationListeners", "build", "startObservingTransactions",
                             "onConversionDataSuccess", "onConversionDataFail",
                             "didReceivePurchaseRevenueValidationInfo", "didReceivePurchaseRevenueError"});
}

// The developer key is recorded as Secret and the app id as Plain. A second call replaces the
// listener for later starts, while an answer already under way keeps the old one.
void SimulatedAppsFlyer::initSDK(const std::string& devKey, const std::string& appId,
                                 std::shared_ptr<IAppsFlyerListener> listener) {
    Simulation().RecordCall(Sdk, "initSDK", {Secret(devKey), Plain(appId)});
    listener_ = std::move(listener);
}

void SimulatedAppsFlyer::setCustomerUserId(const std::string& userId) {
    Simulation().RecordCall(Sdk, "setCustomerUserId", {Secret(userId)});
}

void SimulatedAppsFlyer::startSDK() {
    Simulation().RecordCall(Sdk, "startSDK", {});
    // Set before the answer is looked up, so the SDK counts as started even if the scenario has no
    // answer or reports a failure.
    started_ = true;
    const auto answer = Simulation().NextAnswer(Sdk, "startSDK");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [answer = *answer, listener = listener_] {
        // Only the exact outcome "failure" takes this branch; every other outcome is reported as
        // success.
        if (answer.outcome == "failure") {
            const auto error = answer.Text("error", "network error");
            Simulation().RecordAnswer(Sdk, "onConversionDataFail", answer.outcome, {Plain(error)});
            listener->onConversionDataFail(error);
            return;
        }
        const auto data = answer.Tree("conversionData");
        // Without conversion data the listener still gets an empty JSON object, not an empty
        // string.
        const auto text = data ? Velmora::Serialization::Json::JsonParser::GetJsonFromPropertyTree(*data) : "{}";
        Simulation().RecordAnswer(Sdk, "onConversionDataSuccess", answer.outcome, {Plain(text)});
        listener->onConversionDataSuccess(text);
    });
}

void SimulatedAppsFlyer::setAdditionalData(const std::map<std::string, std::string>& data) {
    Simulation().RecordCall(Sdk, "setAdditionalData", {Plain(Joined(data))});
}

void SimulatedAppsFlyer::updateServerUninstallToken(const std::string& token) {
    Simulation().RecordCall(Sdk, "updateServerUninstallToken", {Secret(token)});
}

void SimulatedAppsFlyer::startAdRevenue() { Simulation().RecordCall(Sdk, "startAdRevenue", {}); }

void SimulatedAppsFlyer::logAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                                      double revenue, const std::string& currency,
                                      const std::map<std::string, std::string>& parameters) {
    Simulation().RecordCall(Sdk, "logAdRevenue",
                            {Plain(monetizationNetwork), Plain(mediationNetwork), Plain(revenue), Plain(currency),
                             Plain(Joined(parameters))});
}

void SimulatedAppsFlyer::sendEvent(const std::string& name) { Simulation().RecordCall(Sdk, "sendEvent", {Plain(name)}); }

std::string SimulatedAppsFlyer::getAppsFlyerId() {
    Simulation().RecordCall(Sdk, "getAppsFlyerId", {});
    // Before startSDK the id is empty and the scenario is not asked, so an early call takes no
    // answer meant for a later one. After the start, an empty id means that there was no answer or
    // that it gave no id.
    if (!started_)
        return {};
    const auto answer = Simulation().NextAnswer(Sdk, "getAppsFlyerId");
    return answer ? answer->Text("id") : std::string();
}

// Kept apart from the initSDK listener, so conversion data and purchase validation can go to
// different receivers.
void SimulatedAppsFlyer::initPurchaseConnector(const std::string& store, std::shared_ptr<IAppsFlyerListener> listener) {
    Simulation().RecordCall(Sdk, "initPurchaseConnector", {Plain(store)});
    connectorListener_ = std::move(listener);
}

void SimulatedAppsFlyer::setIsSandbox(bool sandbox) { Simulation().RecordCall(Sdk, "setIsSandbox", {Plain(sandbox)}); }

void SimulatedAppsFlyer::setAutoLogPurchaseRevenue(bool autoRenewableSubscriptions, bool inAppPurchases) {
    Simulation().RecordCall(Sdk, "setAutoLogPurchaseRevenue", {Plain(autoRenewableSubscriptions), Plain(inAppPurchases)});
}

// Recorded only: the flag is not stored, so it has no influence on whether
// startObservingTransactions delivers an answer.
void SimulatedAppsFlyer::setPurchaseRevenueValidationListeners(bool enabled) {
    Simulation().RecordCall(Sdk, "setPurchaseRevenueValidationListeners", {Plain(enabled)});
}

void SimulatedAppsFlyer::build() { Simulation().RecordCall(Sdk, "build", {}); }

// Works as startSDK does, but for the connector's listener, and checks neither that startSDK nor
// that build was called.
void SimulatedAppsFlyer::startObservingTransactions() {
    Simulation().RecordCall(Sdk, "startObservingTransactions", {});
    const auto answer = Simulation().NextAnswer(Sdk, "startObservingTransactions");
    if (!answer || !connectorListener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [answer = *answer, listener = connectorListener_] {
        if (answer.outcome == "failure") {
            const auto error = answer.Text("error", "validation failed");
            Simulation().RecordAnswer(Sdk, "didReceivePurchaseRevenueError", answer.outcome, {Plain(error)});
            listener->didReceivePurchaseRevenueError(error);
            return;
        }
        // Unlike the conversion data, this is taken as ready text and passed on unchanged, with
        // "{}" when the scenario gives none.
        const auto info = answer.Text("info", "{}");
        Simulation().RecordAnswer(Sdk, "didReceivePurchaseRevenueValidationInfo", answer.outcome, {Plain(info)});
        listener->didReceivePurchaseRevenueValidationInfo(info);
    });
}

} // namespace NativePlugins
