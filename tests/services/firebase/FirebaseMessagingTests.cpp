/*
 * Runs the Android messaging service against scripted plugin answers and checks which messages and
 * tokens reach its events. Initialize raises the message found in the launch intent at once, while
 * the token and the messages sent with it arrive only when simulated time passes their delay. The
 * plugin bridge and the simulation are shared by the process, so they are set up before the
 * service and cleared after it. A second test checks how one push setting is imported from
 * separate Android and iOS values.
 */
#include "services/firebase/FirebaseMessaging.h"

#include "core/diagnostics/Redaction.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::Firebase {
namespace {

TEST(FirebaseMessaging, TheTokenTarnwickExtrasAndPushedMessagesReachTheService) {
    Utility::ThreadUtility::SetMainThreadId();
    Runtime::TestHost host;
    auto& simulation = NativePlugins::PluginSimulation::Current();
    simulation.Reset();
    NativePlugins::PluginCatalogue catalogue;
    NativePlugins::RegisterFirebasePlugins(catalogue);
    // The token answer is due after 0.5 s and brings two messages, the second of them cut off
    // after its opening bracket. The intent extras have no delay, so they are there while
    // Initialize runs.
    auto parsed = NativePlugins::PluginScenario::Parse(R"({"com.tarnwick.plugins.firebase.messaging.KQFirebaseMessagingService": {
        "fetchToken": {"values": {"token": "tok-1234567890", "messages": [
            "{\"data\": {\"tarnwick.reward\": \"50\", \"campaign\": \"x\"}}", "{\"data\": ["]}, "delay": 0.5},
        "getIntentExtras": {"values": {"extras": {"google.message_id": "m-1", "tarnwick.level": "7", "from": "push"}}}}})",
                                                       "test", catalogue);
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    simulation.SetScenario(std::move(*parsed.scenario));
    NativePlugins::PluginBridges::Set<NativePlugins::IFirebaseMessaging>(
        std::make_shared<NativePlugins::SimulatedFirebaseMessaging>());

    Testing::LogCapture log;
    Android::AndroidFirebaseMessagingService messaging;
    std::vector<MessageData> messages;
    std::vector<std::string> tokens;
    int started = 0;
    // The handlers are attached before Initialize because the launch message is raised during that
    // call.
    auto a = messaging.MessageReceived().Add([&](const MessageData& data) { messages.push_back(data); });
    auto b = messaging.TokenReceived().Add([&](const std::string& token) { tokens.push_back(token); });
    auto c = messaging.InitializationSucceeded.Add([&] { ++started; });
    messaging.Initialize();
    // The launch intent carried a message: only its "tarnwick." extras are kept, and it is new.
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], (MessageData{{"tarnwick.level", "7"}}));
    messaging.FetchMessages(); // the same message again: stored, not raised
    EXPECT_EQ(messages.size(), 1U);
    // No simulated time has run yet, so the token due at 0.5 s is still missing.
    EXPECT_FALSE(messaging.PushToken());

    host.RunFor(0.6);
    EXPECT_EQ(tokens, std::vector<std::string>{"tok-1234567890"});
    EXPECT_EQ(messaging.PushToken(), std::optional<std::string>("tok-1234567890"));
    EXPECT_EQ(started, 1);
    // One launch message and two delivered with the token make three. The next lines index the
    // list, so a wrong count must stop the test here.
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_EQ(messages[1], (MessageData{{"tarnwick.reward", "50"}}));
    EXPECT_TRUE(messages[2].empty()); // the malformed message: an error and no data
    EXPECT_TRUE(log.Contains("AndroidFirebaseMessagingService Error while loading json"));
    EXPECT_TRUE(log.Contains("OnTokenFetchSucceeded '" + Diagnostics::Redaction::Redact("tok-1234567890") + "'."));
    EXPECT_FALSE(log.Contains("tok-1234567890"));
    messaging.Deinitialize();
    // The bridge would otherwise stay registered for the next test in the process.
    NativePlugins::PluginBridges::Clear();
    simulation.Reset();
}

TEST(FirebaseMessaging, ThePushManualImportNeedsAgreeingPlatformValues) {
    struct Importer final : Config::IKqsdkConfigurationImporter {
        std::string android, ios;
        // The key asked for is ignored: an empty string stands for a missing Android value.
        [[nodiscard]] bool ContainsKeyAndroid(std::string_view) const override { return !android.empty(); }
        [[nodiscard]] std::string GetValueAndroid(std::string_view) const override { return android; }
        [[nodiscard]] std::string GetValueIos(std::string_view) const override { return ios; }
    };
    // One value alone decides, and two must match: "true" with "false" refuses the import and
    // leaves pushManual false, while two empty values import as false.
    const struct {
        std::string android, ios;
        bool imported;
        bool pushManual;
    } cases[] = {{"", "", true, false}, {"true", "", true, true}, {"", "true", true, true},
                 {"true", "true", true, true}, {"true", "false", false, false}};
    for (const auto& c : cases) {
        FirebaseCloudMessagingConfigNode node;
        Importer importer;
        importer.android = c.android;
        importer.ios = c.ios;
        EXPECT_EQ(node.ImportConfigurationFromKqsdk(importer), c.imported);
        EXPECT_EQ(node.pushManual, c.pushManual);
    }
}

} // namespace
} // namespace Velmora::Firebase
