/*
 * Tests the consent service from a request through the views to the stored statuses and the change
 * events. A request picks the configured views for its types, shows them in priority order,
 * gathers their answers, and only when all have succeeded writes and raises what changed. The
 * fixture replaces the outer ends: scripted views and an in-memory store are created by name from
 * the test registry, and the privacy pop-up is a simulation that closes after a delay. Views and
 * store keep their settings in statics, so SetUp must reset them before a service is started.
 */
#include "services/privacy/ConsentService.h"

#include "core/utility/ThreadUtility.h"
#include "plugins/privacy/SimulatedPrivacyPopup.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "services/privacy/PrivacyPolicyView.h"
#include "tests/services/support/ConsentTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Velmora::Privacy {
namespace {

using namespace ConsentTesting;
using Configuration::ConsentConfigNode;
using Configuration::ConsentTypeViewConfiguration;
// Short names that keep the case tables below readable.
constexpr auto PP = ConsentType::PrivacyPolicy;
constexpr auto An = ConsentType::Analytics;
constexpr auto Pr = ConsentType::Profiling;
constexpr auto Id = ConsentType::AdvertisingIdentifier;
constexpr auto O16 = ConsentType::Over16YearsOld;
constexpr auto G = ConsentStatus::Granted;
constexpr auto D = ConsentStatus::Denied;
constexpr auto U = ConsentStatus::Unknown;

// The service over the scripted views and the in-memory store, or the preferences store; the
// privacy pop-up is the simulated one, closing after the scenario's 2 s.
class ConsentServiceTest : public testing::Test {
protected:
    // Tests with a case table call this again for each case, after the test framework's own call.
    void SetUp() override {
        Utility::ThreadUtility::SetMainThreadId();
        ShownLog().clear();
        ViewA::Reset();
        ViewB::Reset();
        MemoryStore::Reset();
        Runtime::PreferencesStore::ResetInstance();
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder_.Path()));
        simulation_.Reset();
        // The pop-up answers "closed" 2 s after it is shown, which the view reports as granted.
        NativePlugins::PluginAnswer closes;
        closes.outcome = "closed";
        closes.delay = 2.0;
        NativePlugins::PluginScenario scenario;
        scenario.Set(NativePlugins::IPrivacyPopup::ClassName, NativePlugins::IPrivacyPopup::ShowMethod, {closes});
        simulation_.SetScenario(std::move(scenario));
        NativePlugins::PluginBridges::Set<NativePlugins::IPrivacyPopup>(
            std::make_shared<NativePlugins::SimulatedPrivacyPopup>());
    }
    void TearDown() override {
        NativePlugins::PluginBridges::Clear();
        simulation_.Reset();
        Runtime::PreferencesStore::ResetInstance();
    }

    // Builds and starts a service from the view list and a store type name. The config node is
    // handed over and the listener attached before Initialize, because Initialize can already
    // begin the automatic request. Statuses meant to exist beforehand must be in the store by
    // then.
    ConsentService& Start(std::vector<ConsentTypeViewConfiguration> views, std::string store = "Tests.MemoryStore") {
        auto node = std::make_shared<ConsentConfigNode>();
        node->consentTypeViewConfigurations = std::move(views);
        node->consentStatusDataTypeName = std::move(store);
        // The registry is what turns names such as "Tests.ViewA" in the configuration into
        // objects.
        service_ = std::make_unique<ConsentService>(Types());
        service_->UseConfigNode(node);
        events_ = service_->ConsentStatusChanged().Add(
            [this](ConsentType type, ConsentStatus status) { events.emplace_back(type, status); });
        service_->Initialize();
        return *service_;
    }
    // Makes a request and runs frames until it is answered. Scripted views answer within the call,
    // so no frame is run for them; the pop-up needs its 2 s. After 300 frames without an answer
    // the result is empty, which callers check first.
    std::optional<ConsentViewResult> Ask(ConsentType mask) {
        std::optional<ConsentViewResult> result;
        service_->AskForConsentAsync(mask, [&result](ConsentViewResult answer) { result = std::move(answer); });
        for (int frame = 0; frame < 300 && !result; ++frame)
            host_.RunFrames(1);
        return result;
    }

    Testing::TempDir folder_;
    Runtime::TestHost host_;
    NativePlugins::PluginSimulation& simulation_ = NativePlugins::PluginSimulation::Current();
    std::unique_ptr<ConsentService> service_;
    // Tests reset service_ while this connection is still held, so it has to bear the event's
    // owner going first.
    ScopedConnection events_;
    // Collects every change raised since the service started, and is not emptied by SetUp.
    std::vector<ConsentState> events;
};

// Each case is one request. Views follow the priority of their types and not the configuration:
// with the identifier listed before the privacy policy, View1 for the policy still comes first. A
// type with no view refuses the whole request, so asking for the policy and profiling shows
// nothing at all.
TEST_F(ConsentServiceTest, RequestsShowViewsInPriorityOrderAndStoreOnlyWhatChanged) {
    const std::string pp = "Velmora.Privacy.PrivacyPolicyView";
    const std::string idView = "Velmora.Privacy.AdvertisingIdentifierConsentView";
    const struct Case {
        const char* name;
        // Statuses in the store before the service starts.
        std::map<ConsentType, ConsentStatus> before;
        std::vector<ConsentTypeViewConfiguration> views;
        // The types asked for. A view shows all the types configured for it even if only one is
        // asked: requesting analytics from a view that also holds the privacy policy answers and
        // stores both.
        ConsentType mask;
        // Optional change to the scripted views, made after SetUp has reset them.
        std::function<void()> script;
        std::vector<std::string> shownViews;
        std::string error; // empty: success
        // What the caller is told, including types that did not change: analytics denied earlier
        // comes back as denied next to the newly granted policy.
        std::vector<ConsentState> answered;
        std::vector<ConsentState> stored; // writes, in order
        // One save covers a whole request: two views with one answer each still give 1. A failed
        // request, or one that changes nothing, gives 0.
        int saves;
    } cases[] = {
        {"fresh accept of mask 3", {}, {{PP, pp, false}, {An, pp, false}}, PP | An, {}, {"PrivacyPolicyView"}, "",
         {{PP, G}, {An, G}}, {{PP, G}, {An, G}}, 1},
        {"analytics denied before stays denied", {{An, D}}, {{PP, pp, false}, {An, pp, false}}, PP | An, {},
         {"PrivacyPolicyView"}, "", {{PP, G}, {An, D}}, {{PP, G}}, 1},
        {"a view shows its whole mask", {}, {{PP, "Tests.ViewA", false}, {An, "Tests.ViewA", false}}, An, {},
         {"View1"}, "", {{PP, G}, {An, G}}, {{PP, G}, {An, G}}, 1},
        {"reversed configuration", {}, {{Id, "Tests.ViewB", false}, {PP, "Tests.ViewA", false}}, PP | Id, {},
         {"View1", "View2"}, "", {{PP, G}, {Id, G}}, {{PP, G}, {Id, G}}, 1},
        {"over 16 ranks before the identifier", {}, {{Id, "Tests.ViewB", false}, {O16, "Tests.ViewA", false}},
         O16 | Id, {}, {"View1", "View2"}, "", {{O16, G}, {Id, G}}, {{O16, G}, {Id, G}}, 1},
        {"second view failing drops the first's answers", {}, {{PP, "Tests.ViewA", false}, {An, "Tests.ViewB", false}},
         PP | An, [] { ViewB::Error = "declined"; }, {"View1", "View2"}, "declined", {}, {}, 0},
        {"unsupported type", {}, {{PP, "Tests.ViewA", false}}, PP | Pr, {}, {},
         "Unable to ask for consent. Unsupported consent type.", {}, {}, 0},
        {"a view that cannot show its types", {}, {{An, idView, false}}, An, {}, {},
         "Configuration error. Invalid consent type for view.", {}, {}, 0},
        {"an answer equal to the stored statuses changes nothing", {{PP, G}}, {{PP, "Tests.ViewA", false}}, PP, {},
         {"View1"}, "", {{PP, G}}, {}, 0},
        {"nothing asked", {}, {{PP, "Tests.ViewA", false}}, ConsentType::None, {}, {}, "", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to come after SetUp, which empties the store, and before Start.
        MemoryStore::Statuses = c.before;
        if (c.script)
            c.script();
        Start(c.views);
        ShownLog().clear(); // the automatic request shows nothing here: no view asks automatically
        const auto result = Ask(c.mask);
        ASSERT_TRUE(result);
        std::vector<std::string> shown;
        // Pop-ups are logged by the simulation and scripted views by their own log, so their order
        // relative to each other is not known here. No case mixes the two kinds.
        for (const auto& entry : simulation_.CallLog(NativePlugins::IPrivacyPopup::ClassName,
                                                     NativePlugins::IPrivacyPopup::ShowMethod))
            (void)entry, shown.push_back("PrivacyPolicyView");
        for (const auto& entry : ShownLog())
            shown.push_back(entry.view);
        EXPECT_EQ(shown, c.shownViews);
        EXPECT_EQ(result->Error, c.error);
        if (c.error.empty()) {
            ASSERT_TRUE(result->ConsentsStates);
            EXPECT_EQ(*result->ConsentsStates, c.answered);
        }
        // Writes and events are held against the same list: each stored change raises one event,
        // in the same order.
        EXPECT_EQ(MemoryStore::Writes, c.stored);
        EXPECT_EQ(events, c.stored);
        EXPECT_EQ(MemoryStore::Saves, c.saves);
        // The list belongs to the fixture, so the next case would otherwise begin with these
        // events.
        events.clear();
        // The service goes before TearDown removes the bridge and the preferences it may use.
        service_.reset();
        TearDown();
    }
}

// Only the privacy policy is marked to be asked automatically. While it is unknown its view is
// shown, together with analytics, which shares that view. Once it is granted nothing is shown,
// although analytics is still unknown, and profiling's view is never brought up.
TEST_F(ConsentServiceTest, TheAutomaticRequestAsksOnlyConfiguredTypesStillUnknown) {
    const struct {
        std::map<ConsentType, ConsentStatus> before;
        std::vector<Shown> shown;
    } cases[] = {
        {{}, {{"View1", {{PP, U}, {An, U}}}}},
        {{{PP, G}}, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        MemoryStore::Statuses = c.before;
        Start({{PP, "Tests.ViewA", true}, {An, "Tests.ViewA", false}, {Pr, "Tests.ViewB", false}});
        host_.RunFrames(1);
        // Compares the states passed to the view as well as its name.
        EXPECT_EQ(ShownLog(), c.shown);
        service_.reset();
        TearDown();
    }
}

// Reading needs a single type, because a mask could cover differing statuses; All, None and a pair
// each log the error once and read as unknown.
TEST_F(ConsentServiceTest, StatusReadsRefuseMasksAndWritesRaiseNothing) {
    Testing::LogCapture log;
    Start({{PP, "Tests.ViewA", false}});
    for (const auto mask : {ConsentType::All, ConsentType::None, PP | An})
        EXPECT_EQ(service_->GetConsentStatus(mask), U);
    EXPECT_EQ(log.Count("ConsentService GetConsentStatus invalid 'consentType'. GetConsentStatus method does not "
                        "support 'consentType' parameter in form of bitmask."),
              3U);
    // Writing does accept a mask and sets each type in it, but unlike an answered request it
    // neither raises an event nor saves.
    service_->SetConsentStatus(PP | An, D);
    EXPECT_EQ(service_->GetConsentStatus(PP), D);
    EXPECT_EQ(service_->GetConsentStatus(An), D);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(MemoryStore::Saves, 0);
}

TEST_F(ConsentServiceTest, WithoutAStoreStatusesReadUnknownAndRequestsStillAnswer) {
    Testing::LogCapture log;
    // No type is registered under this store name.
    Start({{PP, "Tests.ViewA", false}}, "Tests.NoSuchStore");
    EXPECT_TRUE(log.Contains("ConsentStatusController could not create instance of 'Tests.NoSuchStore'."));
    const auto result = Ask(PP);
    ASSERT_TRUE(result && result->Succeeded());
    // The request succeeded, but with no store the answer is not kept.
    EXPECT_EQ(service_->GetConsentStatus(PP), U);
}

TEST_F(ConsentServiceTest, ThePreferencesStoreKeepsStatusesUnderTheirKeysAcrossARestart) {
    Start({{PP, "Velmora.Privacy.PrivacyPolicyView", false}, {An, "Velmora.Privacy.PrivacyPolicyView", false}},
          "Velmora.Privacy.Data.PreferencesConsentStatusData");
    // This goes through the simulated pop-up, so Ask runs frames until it closes.
    ASSERT_TRUE(Ask(PP | An));
    EXPECT_FALSE(Runtime::PreferencesStore::Instance().HasUnsavedChanges()); // the save reached the file
    // Stands in for a restart: the service and the open store are dropped, then the same folder is
    // opened again, so what is read next came from the file.
    service_.reset();
    Runtime::PreferencesStore::ResetInstance();
    ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(folder_.Path()));
    // Granted is stored as the integer 1 under the type's name.
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt("consent_status_PrivacyPolicy"), 1);
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt("consent_status_Analytics"), 1);
    // Plants a number that matches no status, to be met when the service reads it.
    Runtime::PreferencesStore::Instance().SetInt("consent_status_Profiling", 7);
    Testing::LogCapture log;
    Start({{PP, "Velmora.Privacy.PrivacyPolicyView", false}}, "Velmora.Privacy.Data.PreferencesConsentStatusData");
    // Nothing was asked since the restart, so this status can only come from the store.
    EXPECT_EQ(service_->GetConsentStatus(PP), G);
    // The value 7 is reported and read as unknown instead of being turned into a status.
    EXPECT_EQ(service_->GetConsentStatus(Pr), U);
    EXPECT_TRUE(log.Contains("The stored consent status 7 of 'consent_status_Profiling' is not a status"));
}

TEST_F(ConsentServiceTest, APopupAlreadyOpenRefusesASecondShowOfTheSameView) {
    PrivacyPolicyView view;
    std::vector<ConsentViewResult> results;
    view.Show({{PP, U}}, [&](ConsentViewResult result) { results.push_back(std::move(result)); });
    view.Show({{PP, U}}, [&](ConsentViewResult result) { results.push_back(std::move(result)); });
    // The second call is refused at once, so its result arrives before that of the first, which is
    // still waiting for the pop-up.
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].Error, "Can't show multiple consent screens at once");
    // Just past the 2 s after which the pop-up closes.
    host_.RunFor(2.1);
    ASSERT_EQ(results.size(), 2U);
    // The refused call did not disturb the first one, which still gets its answer.
    EXPECT_EQ(*results[1].ConsentsStates, (std::vector<ConsentState>{{PP, G}}));
}

} // namespace
} // namespace Velmora::Privacy
