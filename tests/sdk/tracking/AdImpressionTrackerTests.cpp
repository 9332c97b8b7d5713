/*
 * Drives AdImpressionTracker from a tracked impression to its HTTP upload, with recording fakes
 * for the services it notifies and a loopback server that collects the records. A test sets remote
 * values, stored preferences and server answers first, then calls Make, then Initialize, because
 * the tracker takes up stored revenue and queued records when it starts. The Until helper then
 * alternates frames with main-thread callbacks, since answers arrive through a network thread
 * while retries wait on game time. What outlives a tracker sits in the PreferencesStore singleton,
 * so a restart is imitated by building another tracker on the same stored data.
 */
#include "sdk/tracking/AdImpressionTracker.h"

#include "core/services/CoreService.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/objects/GameObject.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseRemoteConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace Tarnwick::Oxbrel {
namespace {

// Both LogEvent overloads and LogEventOnce feed one list, so a test can check names and their
// order, but not the parameters or which of the three methods was used.
class RecordingAnalytics final : public Velmora::CoreService, public Velmora::Firebase::IFirebaseService {
public:
    void LogEvent(const std::string& name) override { events.push_back(name); }
    void LogEvent(const std::string& name, const Velmora::Firebase::AnalyticsParameters&) override { events.push_back(name); }
    void LogEventOnce(const std::string& name) override { events.push_back(name); }
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    void SetUserPropertyString(const std::string&, const std::string&) override {}
    [[nodiscard]] std::string AppInstanceId() const override { return {}; }
    void AppInstanceId(std::string) override {}
    std::vector<std::string> events;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

// A remote config that is initialized and, unless a test clears isLoaded, already loaded. Nothing
// here raises its events, so a tracker has to read `values` directly; fill them before Initialize.
class Remote final : public Velmora::CoreService, public Velmora::Firebase::IFirebaseRemoteConfigService {
public:
    Velmora::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return none; }
    Velmora::Event<const Velmora::Firebase::RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override { return loaded; }
    Velmora::Event<>& RemoteConfigLoadingFailed() override { return none; }
    bool IsRemoteConfigInitialized() const override { return true; }
    bool IsRemoteConfigLoaded() const override { return isLoaded; }
    const Velmora::Firebase::RemoteConfigValues& RemoteConfig() const override { return values; }
    void FetchRemoteConfig() override {}
    Velmora::Event<> none;
    Velmora::Event<const Velmora::Firebase::RemoteConfigValues&> loaded;
    Velmora::Firebase::RemoteConfigValues values;
    bool isLoaded = true;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

// The collection server: answers each POST as the test says and keeps what it got.
struct CollectionServer {
    struct Received {
        std::string path, body, contentType;
    };
    CollectionServer() {
        // The handler runs on the server's thread while the test reads from its own, hence the
        // lock around `received` and `answers`. The route is registered before Start, so no
        // request can arrive without a handler.
        server.Routes().Post(R"(/send-data/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::string status;
            std::string body;
            {
                const std::scoped_lock lock(mutex);
                received.push_back({request.path, request.body, request.get_header_value("Content-Type")});
                // Each request uses up one scripted answer from the front; once the script is
                // empty every further request gets "ok". With {"down", "portal", "ok", "error"}
                // the fifth request would be answered "ok".
                status = answers.empty() ? "ok" : answers.front();
                if (!answers.empty())
                    answers.erase(answers.begin());
            }
            if (status == "down") {
                response.status = 503;
                return;
            }
            // A successful HTTP answer whose body is not JSON, as a captive portal gives. It shows
            // that the tracker judges an upload by the parsed body and not by the HTTP status
            // alone.
            if (status == "portal") {
                response.set_content("<html><body>Sign in to the Wi-Fi</body></html>", "text/html");
                return;
            }
            // The message is "bad record" even when the status is "ok", so that text in the log
            // matters only where an "error" answer was scripted.
            response.set_content(R"({"status":")" + status + R"(","message":"bad record"})", "application/json");
        });
        server.Start();
    }
    // Returns a copy, so a test can index and compare the records without holding the lock while
    // more requests come in.
    std::vector<Received> Got() {
        const std::scoped_lock lock(mutex);
        return received;
    }
    Testing::LoopbackServer server;
    std::mutex mutex;
    std::vector<Received> received;
    std::vector<std::string> answers; // "ok", "error", "down", "portal"
};

class AdImpressionTrackerTest : public testing::Test {
protected:
    void SetUp() override {
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        Runtime::PreferencesStore::ResetInstance();
    }
    // Replaces the dependencies of a new component but leaves Initialize to the caller, so a test
    // can still change its setup. The lambdas that capture the fixture record into its lists,
    // which are shared by every tracker a test makes; clear them between trackers where the counts
    // matter.
    AdImpressionTracker& Make() {
        auto& tracker = host.world().CreateGameObject("AdImpressionTracker").AddComponent<AdImpressionTracker>();
        tracker.dependencies.analytics = &analytics;
        tracker.dependencies.remoteConfig = &remote;
        tracker.dependencies.appsFlyerId = [] { return std::string("af-1"); };
        tracker.dependencies.attributionEvent = [this](const std::string& name) { attribution.push_back(name); };
        tracker.dependencies.socialAppEvent = [this](const std::string& name) { social.push_back(name); };
        tracker.dependencies.socialPurchase = [this](double, const std::string&) { ++purchases; };
        tracker.dependencies.socialInitialized = [] { return true; };
        // A fixed clock makes both timestamps in the upload body predictable, so the body can be
        // compared as a whole string.
        tracker.dependencies.unixSeconds = [] { return 1766880000LL; };
        // Until watches only the tracker of the latest Make call.
        tracker_ = &tracker;
        // The address is read when the tracker asks for it, not when Make runs. A test must
        // therefore call Serve or set `address` before the tracker looks it up.
        tracker.dependencies.getLocalParameter = [this](const std::string& key) {
            return key == "appId" ? std::string("com.tarnwick.rovanto")
                   : key == "impression_server_address" ? address
                                                        : std::string();
        };
        return tracker;
    }
    // Frames (and the network's answers) until the condition holds; `seconds` of game time at most.
    // Game time stands still while an upload waits for its answer, so the test does not depend on
    // how fast the network thread is.
    bool Until(const std::function<bool()>& condition, double seconds = 5.0) {
        // Sixty frames count as one second: the default of 5.0 allows 300 passes and 7.5 allows
        // 450. The condition is tested before each pass, so one that already holds costs no frame.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames && !condition(); ++i) {
            // Gives the network up to 2000 waits of 1 ms to answer. Callbacks are pumped here
            // because the answer has to reach the main thread before AwaitingAnswer can turn
            // false. Frames run in this loop are not counted against `seconds`.
            for (int wait = 0; wait < 2000 && tracker_ != nullptr && tracker_->AwaitingAnswer(); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
                host.RunFrames(1);
            }
            host.RunFrames(1);
            Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
        }
        return condition();
    }
    void Serve() {
        server = std::make_unique<CollectionServer>();
        address = server->server.Url("/");
    }

    Runtime::TestHost host;
    RecordingAnalytics analytics;
    Remote remote;
    std::vector<std::string> attribution, social;
    int purchases = 0;
    std::unique_ptr<CollectionServer> server;
    std::size_t expectedRequests = 0;
    AdImpressionTracker* tracker_ = nullptr;
    // The fixture starts no server at this address; Serve replaces it with that of a running
    // CollectionServer.
    std::string address = "http://127.0.0.1:9/";
};

TEST_F(AdImpressionTrackerTest, ThresholdsAtExactlyOneTenthAndAFirstImpressionOfTwoAndAHalf) {
    // The two flags differ in letter case on purpose: events are expected with "true" as well as
    // with "TRUE".
    remote.values = {{"AF_TRACKING_IMPRESSION", "true"}, {"FB_TRACKING_IMPRESSION", "TRUE"}};
    auto& tracker = Make();
    tracker.Initialize();
    tracker.TrackImpression({{"adUnit", "banner"}}, "IronSource", 0.1);
    EXPECT_TRUE(analytics.events.empty()); // strictly more is needed
    // The social steps include their own limit, unlike the analytics ones: exactly 0.1 already
    // reports the 0.10 step and one purchase.
    EXPECT_EQ(social, (std::vector<std::string>{"ad_revenue_0_10_usd"}));
    EXPECT_EQ(purchases, 1);

    // Empties the store so that the second tracker starts from zero. Otherwise it would resume
    // from the first one's 0.1, and the stored total below would not be 2.5.
    Runtime::PreferencesStore::ResetInstance();
    analytics.events.clear();
    social.clear();
    purchases = 0;
    auto& fresh = Make();
    fresh.Initialize();
    EXPECT_EQ(fresh.ActualFbFloor(), 0);
    fresh.TrackImpression({}, "IronSource", 2.5);
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3",
                                        "ad_revenue_over_0_4", "ad_revenue_over_0_5", "ad_revenue_over_1",
                                        "ad_revenue_over_2"}));
    // The attribution list was not cleared after the first tracker, so this comparison also proves
    // that 0.1 sent nothing there. Its limits differ from the analytics ones: it starts at 0.3 and
    // has a 0.7 step that analytics lacks.
    EXPECT_EQ(attribution, (std::vector<std::string>{"ad_revenue_over_0_3", "ad_revenue_over_0_4", "ad_revenue_over_0_5",
                                                     "ad_revenue_over_0_7", "ad_revenue_over_1", "ad_revenue_over_2"}));
    // One impression of 2.5 passes every step at once: ten steps up to 1.00 (index 9), then three
    // more that end at 2.50. Only the first ten raise a purchase.
    ASSERT_EQ(social.size(), 13u);
    EXPECT_EQ(social.front(), "ad_revenue_0_10_usd");
    EXPECT_EQ(social[9], "ad_revenue_1_00_usd");
    EXPECT_EQ(social.back(), "ad_revenue_2_50_usd");
    EXPECT_EQ(purchases, 10); // social indexes 1 to 10
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetString(AdImpressionTracker::RevenueKey), "2.5");

    // The next run starts from the stored revenue: no attribution threshold is sent again.
    attribution.clear();
    auto& next = Make();
    next.Initialize();
    next.TrackImpression({}, "IronSource", 0.01);
    EXPECT_TRUE(attribution.empty());
    // The revenue is now 2.51, which reaches no further social step, so the floor stays at the 13
    // steps already passed.
    EXPECT_EQ(next.ActualFbFloor(), 13);
}

TEST_F(AdImpressionTrackerTest, BadRevenueAndABadStoredQueueAreIgnored) {
    auto& store = Runtime::PreferencesStore::Instance();
    store.SetString(AdImpressionTracker::RevenueKey, "lots");
    // Only the two objects survive; the string and the number are skipped one by one without
    // losing their neighbours.
    store.SetString(AdImpressionTracker::QueueKey, R"([{"a":"1"}, "stray", 7, {"b":"2"}])");
    remote.isLoaded = false;
    // With uploads refused the queue can only grow, which makes the list sizes below exact.
    address = "http://example.com/"; // neither https nor this machine: nothing is sent
    ::Testing::LogCapture log;
    auto& tracker = Make();
    tracker.Initialize();
    EXPECT_EQ(tracker.LifetimeRevenue(), 0.0);
    EXPECT_EQ(tracker.ImpressionList().size(), 2u);
    tracker.TrackImpression({}, "IronSource", -1.0);
    tracker.TrackImpression({}, "IronSource", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(tracker.LifetimeRevenue(), 0.0);
    // Bad revenue is left out of the total, yet the impression itself is still queued: 2 restored
    // records plus 2 new ones.
    EXPECT_EQ(tracker.ImpressionList().size(), 4u);
    EXPECT_TRUE(log.Contains("neither https nor this machine"));

    // Text that does not parse at all empties the whole list, unlike the array above, where just
    // the bad elements were lost.
    store.SetString(AdImpressionTracker::QueueKey, "{not json");
    auto& other = Make();
    other.Initialize();
    EXPECT_TRUE(other.ImpressionList().empty());
    EXPECT_TRUE(log.Contains("AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: "));
}

TEST_F(AdImpressionTrackerTest, UploadsGoToTheMediationsPathAndFailuresBackOffOnGameTime) {
    Serve();
    // The first three answers all go to the first record, which is sent again until it is
    // delivered; "error" is left for the second record.
    server->answers = {"down", "portal", "ok", "error"};
    auto& tracker = Make();
    tracker.Initialize();
    ::Testing::LogCapture log;
    expectedRequests = 1;
    tracker.TrackImpression({{"adUnit", "rewarded_video"}}, "IronSource", 0.01);
    tracker.TrackImpression({{"adUnit", "banner"}}, "MoPub", 0.01);
    ASSERT_TRUE(Until([&] { return tracker.FailCount() == 1.0f; })) << server->Got().size();
    // Down: the first record waits 1 s; the portal's page: 8 s more; then both are delivered.
    expectedRequests = 2;
    ASSERT_TRUE(Until([&] { return server->Got().size() == 2; }, 3.0));
    // The server notes a request before the tracker has handled its answer, so seeing two requests
    // is not enough; the failure count has to be awaited separately.
    ASSERT_TRUE(Until([&] { return tracker.FailCount() == 2.0f; }));
    expectedRequests = 3;
    // The pause after the second failure is 8 s, so 7.5 s of frames must pass without a third
    // request. This guards against a retry that comes too early.
    EXPECT_FALSE(Until([&] { return server->Got().size() == 3; }, 7.5));
    expectedRequests = 4;
    ASSERT_TRUE(Until([&] { return server->Got().size() == 4 && tracker.ImpressionList().empty(); }, 10.0));
    const auto got = server->Got();
    EXPECT_EQ(got[0].path, "/send-data/ironsource/v1");
    // Requests 0 to 2 carry the IronSource record and request 3 the MoPub one, which goes to the
    // path without a mediation name.
    EXPECT_EQ(got[3].path, "/send-data/v1");
    EXPECT_EQ(got[0].contentType, "application/json");
    // The keys come in byte order, which is why "adUnit" stands before "ad_mediation": 'U' sorts
    // before '_'. Both timestamps are equal because the clock is fixed.
    EXPECT_EQ(got[2].body, R"({"adUnit":"rewarded_video","ad_mediation":"IronSource","app_id":"com.tarnwick.rovanto",)"
                           R"("appsflyer_id":"af-1","event_timestamp":"1766880000","request_timestamp":"1766880000",)"
                           R"("server_version":"v1"})");
    EXPECT_TRUE(log.Contains("Can't Deserialize server response"));
    EXPECT_TRUE(log.Contains("AdImpressionTracker :: SendingImpressionData :: OK"));
    // A record the server rejects in valid JSON is logged and removed, not retried: the queue is
    // empty and the failure count is back to 0 after it.
    EXPECT_TRUE(log.Contains("AdImpressionTracker :: SendingImpressionData :: Server Error :: bad record"))
        << ::testing::PrintToString(log.Texts());
    // An emptied queue removes its key instead of storing an empty list.
    EXPECT_FALSE(Runtime::PreferencesStore::Instance().HasKey(AdImpressionTracker::QueueKey));
    EXPECT_EQ(tracker.FailCount(), 0.0f);
}

TEST_F(AdImpressionTrackerTest, StoredRecordsAreResumedOldestFirst) {
    Serve();
    Runtime::PreferencesStore::Instance().SetString(
        AdImpressionTracker::QueueKey,
        R"([{"n":"1","ad_mediation":"IronSource"},{"n":"2","ad_mediation":"IronSource"},{"n":"3","ad_mediation":"MoPub"}])");
    auto& tracker = Make();
    expectedRequests = 3;
    // Initialize alone must start the uploads; no impression is tracked in this test.
    tracker.Initialize();
    ASSERT_TRUE(Until([&] { return tracker.ImpressionList().empty(); }));
    const auto got = server->Got();
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(got[i].body.find("\"n\":\"" + std::to_string(i + 1) + "\""), std::string::npos) << got[i].body;
    EXPECT_EQ(got[2].path, "/send-data/v1");
}

// A child process tracks three impressions while the server holds its first upload and is killed
// (SIGKILL, by itself, with the upload in flight); the next run delivers every record, oldest first.
TEST_F(AdImpressionTrackerTest, RecordsOfAKilledProcessAreAllDeliveredAfterTheRestart) {
    Testing::TempDir data;
    {
        // This server lives only in this block, so the later run has to deliver to a new one at
        // another address.
        Testing::LoopbackServer stalled;
        stalled.Routes().Post(R"(/send-data/.*)", [&stalled](const httplib::Request&, httplib::Response&) { stalled.Stall(); });
        stalled.Start();
        address = stalled.Url("/");
        // The child gets its own copy of the fixture but only the calling thread, so it builds its
        // tracker after the fork. The stalled server's threads stay in the parent and hold the
        // child's upload from there.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child must never return into the test framework, so each way out is _exit or the
        // signal. Code 2 means the store could not be opened, code 3 that 600 frames passed
        // without the wanted state.
        if (child == 0) {
            if (!Runtime::PreferencesStore::Instance().Open(data.Path()))
                _exit(2);
            auto& tracker = Make();
            tracker.Initialize();
            for (int n = 1; n <= 3; ++n) {
                tracker.TrackImpression({{"n", std::to_string(n)}}, n == 3 ? "MoPub" : "IronSource", 0.25);
                host.RunFrames(1);
            }
            for (int frame = 0; frame < 600; ++frame) {
                // SIGKILL cannot be caught, so no destructor or exit handler gets to save
                // anything. Whatever the next run finds must have been written while the three
                // records were still queued.
                if (tracker.AwaitingAnswer() && tracker.ImpressionList().size() == 3)
                    kill(getpid(), SIGKILL);
                host.RunFrames(1);
            }
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }

    // The parent never saw the child's data in memory, so the values below can come only from the
    // files in the folder.
    Runtime::PreferencesStore::ResetInstance();
    ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(data.Path()));
    // Three times 0.25 is exact in binary, so both the text and the number can be compared without
    // a tolerance.
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetString(AdImpressionTracker::RevenueKey), "0.75");
    Serve();
    auto& tracker = Make();
    tracker.Initialize();
    EXPECT_EQ(tracker.LifetimeRevenue(), 0.75);
    ASSERT_TRUE(Until([&] { return tracker.ImpressionList().empty(); }));
    const auto got = server->Got();
    // The record that was in flight at the kill was never confirmed, so it is still queued and is
    // sent again as the first of the three.
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(got[i].body.find("\"n\":\"" + std::to_string(i + 1) + "\""), std::string::npos) << got[i].body;
    EXPECT_EQ(got[0].path, "/send-data/ironsource/v1");
    EXPECT_EQ(got[2].path, "/send-data/v1");
    EXPECT_FALSE(Runtime::PreferencesStore::Instance().HasKey(AdImpressionTracker::QueueKey));
}

} // namespace
} // namespace Tarnwick::Oxbrel
