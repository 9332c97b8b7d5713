/*
 * Receives push tokens and messages from the native plug-in and raises them as events. Native
 * calls arrive by method name at a component on a scene object, which forwards them to the service
 * through its `Service` pointer. A message can come as JSON while running or as extras of the
 * launching intent; both paths keep only keys with `KeptPrefix` and store the result in
 * `lastMessageData_`. The configuration node at the top imports the manual-push setting.
 */
#include "services/firebase/FirebaseMessaging.h"

#include "core/diagnostics/Redaction.h"
#include "core/json/JsonParser.h"
#include "core/logging/Log.h"
#include "core/native/NativeProxyUtility.h"
#include "plugins/support/PluginBridges.h"

#include <exception>

namespace Velmora::Firebase {

namespace {

constexpr const char* ServiceName = "AndroidFirebaseMessagingService";
constexpr std::string_view KeptPrefix = "tarnwick.";

// Accepts only the listed spellings; "yes" or "tRUE" returns false and leaves `value` untouched.
[[nodiscard]] bool ReadBool(const std::string& text, bool& value) {
    if (text == "true" || text == "True" || text == "TRUE" || text == "1")
        value = true;
    else if (text == "false" || text == "False" || text == "FALSE" || text == "0")
        value = false;
    else
        return false;
    return true;
}

} // namespace

// An empty value means the platform does not set the key. If neither does, the import succeeds and
// `pushManual` keeps its value. Values are compared as text, so "true" against "1" is rejected
// although both read as true.
bool FirebaseCloudMessagingConfigNode::ImportConfigurationFromKqsdk(const Config::IKqsdkConfigurationImporter& importer) {
    constexpr const char* Key = "push_manual";
    const auto android = importer.GetValueAndroid(Key);
    const auto ios = importer.GetValueIos(Key);
    if (android.empty() && ios.empty())
        return true;
    if (!android.empty() && !ios.empty() && android != ios) {
        Log::ErrorFormat("{0} error importing configuration from plist. Value of '{1}' in AndroidParameters '{2}' is not "
                         "equal to value in iOS plist '{3}'. Make sure they are the same and import again.",
                         std::string("FirebaseCloudMessagingConfigNode"), std::string(Key), android, ios);
        return false;
    }
    bool value = false;
    if (!ReadBool(android.empty() ? ios : android, value))
        return false;
    pushManual = value;
    return true;
}

namespace Android {

// Returns true only when a service is attached and the method name is known, so the caller can
// tell a handled message from an ignored one.
bool AndroidFirebaseMessagingComponent::OnNativeMessage(std::string_view methodName, const std::string& argument) {
    if (Service == nullptr)
        return false;
    if (methodName == "OnMessageReceived")
        Service->OnMessageReceived(argument);
    else if (methodName == "OnTokenFetchSucceeded")
        Service->OnTokenFetchSucceeded(argument);
    else if (methodName == "OnTokenFetchFailed")
        Service->OnTokenFetchFailed(argument);
    else
        return false;
    return true;
}

void AndroidFirebaseMessagingService::OnInitialize() {
    plugin_ = NativePlugins::PluginBridges::Get<NativePlugins::IFirebaseMessaging>();
    if (plugin_ == nullptr)
        return;
    sceneObjectName_ = plugin_->ENGINE_SCENE_OBJECT();
    auto& component = Native::NativeProxyUtility::GetOrAddNativeProxy<AndroidFirebaseMessagingComponent>(sceneObjectName_);
    // The component must point to this service before the token is requested, because an answer
    // arriving without it would be refused by `OnNativeMessage`.
    component.Service = this;
    plugin_->fetchToken();
    ProcessIntentExtras();
}

void AndroidFirebaseMessagingService::OnDeinitialize() {
    // The component can outlive the service, so its pointer is cleared; messages that arrive later
    // then return false.
    if (auto* component = Native::NativeProxyUtility::GetNativeProxy<AndroidFirebaseMessagingComponent>(sceneObjectName_))
        component->Service = nullptr;
    plugin_ = nullptr;
}

void AndroidFirebaseMessagingService::ProcessIntentExtras() {
    Log::InfoFormat("{0}::ProcessIntentExtras", std::string(ServiceName));
    if (plugin_ == nullptr)
        return;
    const auto extras = plugin_->getIntentExtras();
    if (!extras) {
        Log::Info("Intent extras null");
        return;
    }
    Log::InfoFormat("Intent extras size: {0}", static_cast<std::int64_t>(extras->size()));
    MessageData kept;
    for (const auto& [key, value] : *extras) {
        Log::InfoFormat("Intent extras {0} = {1}", key, value);
        if (std::string_view(key).starts_with(KeptPrefix))
            kept[key] = value;
    }
    // The id is looked up in the unfiltered extras, so it need not carry the kept prefix. Extras
    // without it are not a message and leave `lastMessageData_` unchanged.
    const auto id = extras->find(IntentExtrasMessageID);
    if (id == extras->end())
        return;
    Log::Info("Intent extras contain message, storing data");
    lastMessageData_ = kept;
    // `insert` reports whether the id is new. Reading the same intent twice stores its data twice
    // but raises the event once.
    if (processedNotifications_.insert(id->second).second) {
        Log::Info("Intent extras contain new message, sending event");
        messageReceived_.Raise(lastMessageData_);
    }
}

void AndroidFirebaseMessagingService::OnTokenFetchSucceeded(const std::string& token) {
    Log::InfoFormat("{0} {1} '{2}'.", std::string(ServiceName), std::string("OnTokenFetchSucceeded"),
                    Diagnostics::Redaction::Redact(token));
    // `tokenReported_` is shared with the failure path, so the first result decides which
    // initialization event is raised, and it is raised once. A token after a failure still updates
    // `pushToken_` and raises `tokenReceived_`.
    if (!tokenReported_) {
        tokenReported_ = true;
        InitializationSucceeded.Raise();
    }
    pushToken_ = token;
    tokenReceived_.Raise(token);
}

void AndroidFirebaseMessagingService::OnTokenFetchFailed(const std::string& message) {
    Log::InfoFormat("{0} {1} '{2}'.", std::string(ServiceName), std::string("OnTokenFetchFailed"), message);
    if (!tokenReported_) {
        tokenReported_ = true;
        InitializationFailed.Raise();
    }
}

void AndroidFirebaseMessagingService::OnMessageReceived(const std::string& messageJson) {
    Log::InfoFormat("{0} {1}.", std::string(ServiceName), std::string("OnMessageReceived"));
    Log::InfoFormat("Message JSON:\n{0}", messageJson);
    MessageData kept;
    try {
        const auto tree = Serialization::Json::JsonParser::ParseJsonToPropertyTree(messageJson);
        // Throwing here sends a null tree or a JSON array down the same path as a parse error.
        // That path raises an empty message and keeps the previous `lastMessageData_`.
        if (!tree || tree->HasSequentialLayout())
            throw std::runtime_error("The message is not a JSON object.");
        // From {"data":{"tarnwick.a":"1","b":"2"}} only "tarnwick.a" is kept. An object without
        // "data" is not an error: it stores and raises an empty message.
        if (const auto* data = tree->PropertyTrees().Find("data"))
            for (const auto& [key, cell] : (*data)->Properties()) {
                Log::InfoFormat("Notification data {0} = {1}", key, cell->Value());
                if (std::string_view(key).starts_with(KeptPrefix))
                    kept[key] = cell->Value();
            }
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} Error while loading json\n{1}\n{2}", std::string(ServiceName), std::string(error.what()),
                         messageJson);
        messageReceived_.Raise(MessageData{});
        return;
    }
    lastMessageData_ = kept;
    messageReceived_.Raise(lastMessageData_);
}

void AndroidFirebaseMessagingService::ManualRegisterNotification() {
    Log::InfoFormat("{0}::ManualRegisterNotification", std::string(ServiceName));
    if (plugin_ != nullptr)
        plugin_->manualRegisterNotification();
}

void AndroidFirebaseMessagingService::ClearMessages() {
    Log::InfoFormat("{0}::ClearNotifications", std::string(ServiceName));
    if (plugin_ != nullptr)
        plugin_->clearNotifications();
}

} // namespace Android

} // namespace Velmora::Firebase
