/*
 * Declares push messaging: a configuration node, a service interface for callers, and the Android
 * service with the component that receives its engine messages. The component holds a pointer to
 * the service, whose handler methods take a message's JSON text, a fetched token or a token error.
 * Callers get the results through the interface, either from events or by reading the stored last
 * message and token. Events and stored values are members of the service and are handed out by
 * reference, so none of them may be used after the service is gone.
 */
#pragma once

#include "core/base/Event.h"
#include "core/config/ConfigNode.h"
#include "core/config/KqsdkConfiguration.h"
#include "core/services/CoreService.h"
#include "plugins/firebase/FirebasePlugins.h"
#include "plugins/support/NativeMessages.h"
#include "runtime/objects/Component.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace Velmora::Firebase {

using MessageData = std::map<std::string, std::string>;

class FirebaseCloudMessagingConfigNode : public Config::ConfigNode, public Config::IKqsdkConfigurationImportingConfigNode {
public:
    static constexpr const char* ConfigKey = "firebase";
    static constexpr const char* DefaultNodeFileName = "Firebase Cloud Messaging Config Node";

    bool pushManual = false;

    // Returns the same constant that is used for look-ups, so the node's own key and ConfigKey
    // cannot drift apart.
    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    bool ImportConfigurationFromKqsdk(const Config::IKqsdkConfigurationImporter& importer) override;
};

// The virtual base lets a class that combines several interfaces derived this way hold one shared
// ICoreService part.
class IFirebaseMessagingService : public virtual ICoreService {
public:
    [[nodiscard]] virtual Event<const MessageData&>& MessageReceived() = 0;
    [[nodiscard]] virtual Event<const std::string&>& TokenReceived() = 0;
    [[nodiscard]] virtual const MessageData& LastMessageData() const = 0;
    virtual void ClearMessages() = 0;
    [[nodiscard]] virtual const std::optional<std::string>& PushToken() const = 0;
    virtual void FetchMessages() = 0;
    virtual void ManualRegisterNotification() = 0;
};

namespace Android {

class AndroidFirebaseMessagingService;

// The receiver of the messaging plug-in's engine messages.
class AndroidFirebaseMessagingComponent final : public Runtime::Cloneable<AndroidFirebaseMessagingComponent>,
                                                public NativePlugins::INativeMessageReceiver {
public:
    // Starts null, so a new component belongs to no service until this is assigned.
    AndroidFirebaseMessagingService* Service = nullptr;
    bool OnNativeMessage(std::string_view methodName, const std::string& argument) override;
};

// Push token and messages through "com.tarnwick.plugins.firebase.messaging.KQFirebaseMessagingService".
// Only data entries whose keys begin with "tarnwick." are kept; the token is logged redacted.
class AndroidFirebaseMessagingService final : public CoreService, public IFirebaseMessagingService {
public:
    static constexpr const char* IntentExtrasMessageID = "google.message_id";

    Event<const MessageData&>& MessageReceived() override { return messageReceived_; }
    Event<const std::string&>& TokenReceived() override { return tokenReceived_; }
    // A reference to the live member, not a snapshot; copy the map if it must stay the same while
    // the service goes on.
    [[nodiscard]] const MessageData& LastMessageData() const override { return lastMessageData_; }
    void ClearMessages() override;
    [[nodiscard]] const std::optional<std::string>& PushToken() const override { return pushToken_; }
    // Adds nothing of its own: the call runs ProcessIntentExtras at once, on the caller's thread.
    void FetchMessages() override { ProcessIntentExtras(); }
    void ManualRegisterNotification() override;

    // These two events are not part of IFirebaseMessagingService, so subscribing takes the Android
    // type itself.
    Event<> InitializationSucceeded;
    Event<> InitializationFailed;

    void OnMessageReceived(const std::string& messageJson);
    void OnTokenFetchSucceeded(const std::string& token);
    void OnTokenFetchFailed(const std::string& message);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void ProcessIntentExtras();

    NativePlugins::IFirebaseMessaging* plugin_ = nullptr;
    std::set<std::string> processedNotifications_;
    std::string sceneObjectName_;
    Event<const MessageData&> messageReceived_;
    Event<const std::string&> tokenReceived_;
    MessageData lastMessageData_;
    // Starts without a value, which is not the same as an empty string; callers must test it
    // before reading the token.
    std::optional<std::string> pushToken_;
    bool tokenReported_ = false;
};

} // namespace Android

} // namespace Velmora::Firebase
