/*
 * Checks that analytics and crash reporting obey the analytics consent by comparing the calls that
 * reach simulated plug-ins. Each test connects a scripted consent service before Initialize, makes
 * tracking calls, and may then report a decision. Calls reads the simulation's log as text, so
 * both order and arguments are compared. The log, the bridges and the preferences are
 * process-wide, which is why SetUp and TearDown reset them and why tests with case tables run both
 * for every case.
 */
#include "services/firebase/FirebaseAnalytics.h"

#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/prefs/PreferencesStore.h"
#include "services/privacy/ScriptedConsentService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Velmora::Firebase {
namespace {

using NativePlugins::IFirebaseAnalytics;
using NativePlugins::IFirebaseCrashlytics;
using Privacy::ConsentStatus;
using Privacy::ConsentType;

// The analytics plug-in's calls as "method(arguments)".
std::vector<std::string> Calls(const char* className) {
    std::vector<std::string> calls;
    for (const auto& entry : NativePlugins::PluginSimulation::Current().CallLog(className)) {
        // Skips plug-in calls that do not come from tracking or consent, so the expected lists
        // hold just the calls under test.
        if (entry.kind != NativePlugins::PluginLogEntry::Kind::Call || entry.methodName == "getInstance" ||
            entry.methodName == "setEngineProxyListener" || entry.methodName == "getAppInstanceId")
            continue;
        std::string text = entry.methodName + "(";
        for (std::size_t i = 0; i < entry.values.size(); ++i)
            text += (i ? ", " : "") + entry.values[i].text;
        calls.push_back(text + ")");
    }
    return calls;
}

class FirebaseAnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        Utility::ThreadUtility::SetMainThreadId();
        simulation_.Reset();
        Runtime::PreferencesStore::ResetInstance();
        // The folder belongs to the fixture and is shared by all cases of a test, so preferences
        // that are saved would reach the next case.
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder_.Path()));
        NativePlugins::PluginBridges::Set<IFirebaseAnalytics>(std::make_shared<NativePlugins::SimulatedFirebaseAnalytics>());
        NativePlugins::PluginBridges::Set<IFirebaseCrashlytics>(
            std::make_shared<NativePlugins::SimulatedFirebaseCrashlytics>());
    }
    void TearDown() override {
        NativePlugins::PluginBridges::Clear();
        simulation_.Reset();
        Runtime::PreferencesStore::ResetInstance();
    }
    // A game's first calls: an event with parameters, a user property, the user id, a one-time event.
    static void Track(IFirebase& firebase) {
        firebase.LogEvent("level_start", {{"level_id", std::int32_t{3}}, {"mode", std::string("boss")}});
        firebase.SetUserPropertyString("ad_source", "organic");
        firebase.SetUserId("user-77");
        firebase.LogEventOnce("no_tablet");
    }

    Testing::TempDir folder_;
    NativePlugins::PluginSimulation& simulation_ = NativePlugins::PluginSimulation::Current();
};

TEST_F(FirebaseAnalyticsTest, CallsWaitForTheAnalyticsConsentAndFollowItsAnswer) {
    const std::vector<std::string> tracked{"logEvent(level_start, {putInt(level_id=3), putString(mode=boss)})",
                                           "setUserProperty(ad_source, organic)", "setUserId(user-77)",
                                           "logEvent(no_tablet)"};
    // Until a decision exists the calls are held. A grant sends the consent first and then replays
    // them in order; a denial sends only the consent and discards them.
    const struct {
        const char* name;
        std::optional<ConsentStatus> before; // set before start; none: decided after the calls
        ConsentStatus decided;
        std::vector<std::string> calls;
        int onceMark;
    } cases[] = {
        {"held, then granted", std::nullopt, ConsentStatus::Granted,
         [&] {
             std::vector<std::string> calls{"setConsent(True)"};
             calls.insert(calls.end(), tracked.begin(), tracked.end());
             return calls;
         }(),
         1},
        {"held, then denied", std::nullopt, ConsentStatus::Denied, {"setConsent(False)"}, 0},
        {"granted before", ConsentStatus::Granted, ConsentStatus::Granted,
         [&] {
             std::vector<std::string> calls{"setConsent(True)"};
             calls.insert(calls.end(), tracked.begin(), tracked.end());
             return calls;
         }(),
         1},
        {"denied before", ConsentStatus::Denied, ConsentStatus::Denied, {"setConsent(False)"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Privacy::ScriptedConsentService consent;
        // The status is set before Initialize, so the service finds the decision at start instead
        // of through a change report.
        if (c.before)
            consent.SetConsentStatus(ConsentType::Analytics, *c.before);
        Android::AndroidFirebase firebase;
        firebase.UseConsentService(&consent);
        firebase.Initialize();
        Track(firebase);
        if (!c.before) {
            EXPECT_EQ(firebase.HeldCalls(), 4U);
            EXPECT_TRUE(Calls(IFirebaseAnalytics::ClassName).empty());
            consent.ReportChange(ConsentType::Analytics, c.decided);
        }
        EXPECT_EQ(Calls(IFirebaseAnalytics::ClassName), c.calls);
        // The mark of a one-time event is written only when the event is really sent, so a denied
        // one is not used up. The second case expects 0 after the first left 1 in the same folder,
        // which holds because nothing saves the store in between.
        EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt("event_no_tablet_tracked"), c.onceMark);
        TearDown();
    }
}

TEST_F(FirebaseAnalyticsTest, TheOldestHeldCallIsDroppedBeyondTheLimit) {
    Testing::LogCapture log;
    Privacy::ScriptedConsentService consent;
    Android::AndroidFirebase firebase;
    // With room for two, holding "c" pushes out "a", so "b" and "c" are replayed. The setConsent
    // call takes up no place in the queue.
    firebase.heldCallsLimit = 2;
    firebase.UseConsentService(&consent);
    firebase.Initialize();
    for (const char* name : {"a", "b", "c"})
        firebase.LogEvent(name);
    EXPECT_TRUE(log.Contains("the oldest is dropped"));
    consent.ReportChange(ConsentType::Analytics, ConsentStatus::Granted);
    EXPECT_EQ(Calls(IFirebaseAnalytics::ClassName),
              (std::vector<std::string>{"setConsent(True)", "logEvent(b)", "logEvent(c)"}));
}

TEST_F(FirebaseAnalyticsTest, ParametersBecomeBundleEntriesByTheirType) {
    // The entries come out sorted by key, not in the order given. 5000000000 does not fit into 32
    // bits and so shows that int64 goes through putLong. An empty value becomes an empty string,
    // while the uint32 "u" is of an unsupported type and is left out.
    const auto bundle = ToBundle({{"b", true},
                                  {"i", std::int32_t{-4}},
                                  {"l", std::int64_t{5000000000}},
                                  {"f", 1.5f},
                                  {"d", 0.25},
                                  {"s", std::string("text")},
                                  {"n", std::any{}},
                                  {"u", std::uint32_t{7}}});
    const std::vector<NativePlugins::AndroidBundle::Entry> expected{
        {"putBoolean", "b", "true"}, {"putDouble", "d", "0.25"}, {"putFloat", "f", "1.5"},
        {"putInt", "i", "-4"},       {"putLong", "l", "5000000000"}, {"putString", "n", ""},
        {"putString", "s", "text"}};
    EXPECT_EQ(bundle.entries, expected);
}

TEST_F(FirebaseAnalyticsTest, AOneTimeEventIsSentOnceAcrossTwoRuns) {
    // Consent is granted from the start, so the events are not held and only the stored mark can
    // stop a repeat.
    Privacy::ScriptedConsentService consent({{ConsentType::Analytics, ConsentStatus::Granted}});
    for (int run = 0; run < 2; ++run) {
        Android::AndroidFirebase firebase;
        firebase.UseConsentService(&consent);
        firebase.Initialize();
        firebase.LogEventOnce("no_tablet");
        firebase.LogEventOnce("no_tablet");
        // Saving, dropping and reopening the store stands for a restart: the second run knows the
        // mark only from the folder.
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Save());
        Runtime::PreferencesStore::ResetInstance();
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder_.Path()));
    }
    const auto calls = Calls(IFirebaseAnalytics::ClassName);
    // The simulation is not reset between the runs, so the log covers all four LogEventOnce calls,
    // of which one may get through.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "logEvent(no_tablet)"), 1);
}

// Initialize already passes on the current status, with Unknown counting as off; each later report
// adds another call. A denial after Unknown therefore gives False twice, while consent granted
// beforehand gives a single True.
TEST_F(FirebaseAnalyticsTest, CrashCollectionIsOffUntilAnalyticsIsGranted) {
    const struct {
        ConsentStatus before;
        std::optional<ConsentStatus> later;
        std::vector<std::string> calls;
    } cases[] = {
        {ConsentStatus::Unknown, ConsentStatus::Denied, {"setCrashlyticsCollectionEnabled(False)", "setCrashlyticsCollectionEnabled(False)"}},
        {ConsentStatus::Unknown, ConsentStatus::Granted, {"setCrashlyticsCollectionEnabled(False)", "setCrashlyticsCollectionEnabled(True)"}},
        {ConsentStatus::Granted, std::nullopt, {"setCrashlyticsCollectionEnabled(True)"}},
    };
    for (const auto& c : cases) {
        SetUp();
        Privacy::ScriptedConsentService consent({{ConsentType::Analytics, c.before}});
        Android::AndroidFirebaseCrashlyticsService crashes;
        crashes.UseConsentService(&consent);
        crashes.Initialize();
        if (c.later)
            consent.ReportChange(ConsentType::Analytics, *c.later);
        EXPECT_EQ(Calls(IFirebaseCrashlytics::ClassName), c.calls);
        // Deinitialize comes before TearDown, while the plug-in bridge is still set and the
        // consent service still exists.
        crashes.Deinitialize();
        TearDown();
    }
}

} // namespace
} // namespace Velmora::Firebase
