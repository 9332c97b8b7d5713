/*
 * Tests the wrapper's own decisions about adverts without an SDK behind it. A script says whether
 * videos and interstitials are available, the test's own clock stands in for real time, and each
 * test plays the SDK's part by calling the QVSDKOn... handlers that end a showing. A request is
 * answered through its callback, either at once when refused or skipped, or later by such a
 * handler, so an empty result means that the request is still open. Script, remote values and
 * clock are static state, which the fixture resets around every test.
 */
#include "game/wrappers/QvSdkWrapper.h"

#include "game/GameEventLog.h"
#include "game/records/SaveData.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Game::Wrappers {
namespace {

using Result = QvSdkWrapper::AdvertisementResult;

class QvSdkWrapperTest : public ::testing::Test {
protected:
    QvSdkWrapperTest() {
        Runtime::Time::SetRealtimeSource([this] { return now; });
        QvSdkWrapper::SetRemoteValues({});
        QvSdkWrapper::SetScript(std::nullopt);
    }
    ~QvSdkWrapperTest() override {
        // The clock source reads a member of this fixture, so it must be removed before the
        // fixture goes away.
        Runtime::Time::SetRealtimeSource(nullptr);
        QvSdkWrapper::SetRemoteValues({});
        QvSdkWrapper::SetScript(std::nullopt);
    }
    void Ready(bool videos, bool interstitials) {
        // The answers ignore the placement name. The script is static, so a call also changes what
        // wrappers that already exist see.
        QvSdkWrapper::SetScript(QvSdkWrapper::Script{[videos](const std::string&) { return videos; },
                                                     [interstitials](const std::string&) { return interstitials; },
                                                     {}});
    }

    // The seconds gap counts from start-up until the first show, so starting at 1000 puts the run
    // well past a gap of 60; from 0 the first show would be refused.
    double now = 1000.0;
    SaveData save;
    QvSdkWrapper wrapper;
};

TEST_F(QvSdkWrapperTest, LevelEndInterstitialsFollowTheSecondsAndLevelsGaps) {
    QvSdkWrapper::SetRemoteValues({{"interstitial_freq_seconds", "60"}, {"interstitial_freq_levels", "2"}});
    Ready(false, true);
    // Level 5 is past the level where adverts start, so a refusal here can be put down to pacing.
    wrapper.Initialize(5, save);
    std::vector<std::string> answers;
    auto levelEnd = [&](double later) {
        now += later;
        std::optional<Result> result;
        wrapper.TryShowInterstitial("afterGame", true, [&result](Result r) { result = r; });
        // No answer yet means the advert is up. It has to be closed here, or the next request
        // would be refused for that reason and not by the gaps.
        if (!result) {
            answers.push_back("shown");
            wrapper.QVSDKOnInterstitialClose();
        } else {
            answers.push_back(*result == Result::Failed ? "refused" : "other");
        }
    };
    // At 1000 the level count is 1: refused. Still at 1000 it is 2: shown, and both gaps restart.
    // At 1040 the count is 1 and only 40 s have passed: refused. At 1070 the count is 2 and 70 s
    // have passed: shown. A refused level end therefore still counts.
    levelEnd(0.0);
    levelEnd(0.0);
    levelEnd(40.0);
    levelEnd(30.0);
    EXPECT_EQ(answers, (std::vector<std::string>{"refused", "shown", "refused", "shown"}));
}

TEST_F(QvSdkWrapperTest, NoAdsFinishesVideosAndRefusesPacedInterstitials) {
    Ready(true, true);
    save.noAdsIAPBought = true;
    wrapper.Initialize(5, save);
    int touchesOff = 0;
    wrapper.DisableAllTouches.Add([&touchesOff] { ++touchesOff; });
    std::optional<Result> video, interstitial;
    wrapper.ShowVideo("upgrade", [&video](Result r) { video = r; });
    EXPECT_EQ(video, Result::Finished);
    wrapper.TryShowInterstitial("afterGame", true, [&interstitial](Result r) { interstitial = r; });
    EXPECT_EQ(interstitial, Result::Failed);
    // The video was finished without being shown, so touches were never blocked.
    EXPECT_EQ(touchesOff, 0);
    EXPECT_FALSE(wrapper.IsBannerShown());
    EXPECT_FALSE(wrapper.IsVuxoActive());
}

TEST_F(QvSdkWrapperTest, AdvertsStartAtTheConfiguredLevel) {
    wrapper.Initialize(1, save);
    EXPECT_FALSE(wrapper.IsAdsActive());
    wrapper.SetCurrentLevel(2);
    EXPECT_TRUE(wrapper.IsAdsActive());
    // Index 0 lies below the default start, so adverts being active here shows that a value which
    // is not a number lets them start at once.
    QvSdkWrapper::SetRemoteValues({{"game_ads_starts_after_level", "soon"}});
    wrapper.SetCurrentLevel(0);
    EXPECT_TRUE(wrapper.IsAdsActive());
}

TEST_F(QvSdkWrapperTest, AShownVideoEndsThroughTheSdkOutcomes) {
    Ready(true, false);
    wrapper.Initialize(5, save);
    int touches = 0;
    // Each block takes one off and each release adds one, so 0 at the end means that every showing
    // gave the touches back.
    wrapper.DisableAllTouches.Add([&touches] { --touches; });
    wrapper.EnableAllTouches.Add([&touches] { ++touches; });
    std::vector<Result> results;
    wrapper.ShowVideo("upgrade", [&results](Result r) { results.push_back(r); });
    EXPECT_EQ(touches, -1);
    EXPECT_TRUE(wrapper.HasPendingVideo());
    wrapper.QVSDKOnVideoCancel();
    wrapper.ShowVideo("upgrade", [&results](Result r) { results.push_back(r); });
    wrapper.QVSDKOnVideoSuccess();
    EXPECT_EQ(results, (std::vector<Result>{Result::Canceled, Result::Finished}));
    EXPECT_EQ(touches, 0);
    EXPECT_TRUE(save.wasFreeRewardedVideo);
    // A video that fails after a completed one answers Failed.
    std::vector<bool> failedEvents;
    wrapper.VideoFailed.Add([&failedEvents](bool free) { failedEvents.push_back(free); });
    wrapper.ShowVideo("upgrade", [&results](Result r) { results.push_back(r); });
    wrapper.QVSDKOnVideoFail();
    EXPECT_EQ(results.back(), Result::Failed);
    EXPECT_EQ(failedEvents, std::vector<bool>{false});
}

// One showing at a time, by what comes while one is up or pending.
TEST_F(QvSdkWrapperTest, ARequestWhileOneShowsFailsAReplacedOneIsCanceledAndStrayOutcomesPayNothing) {
    Ready(true, true);
    wrapper.Initialize(5, save);
    std::vector<std::string> answers;
    auto answer = [&answers](std::string name) {
        return [&answers, name](Result r) {
            answers.push_back(name + (r == Result::Finished ? " Finished" : r == Result::Failed ? " Failed" : " Canceled"));
        };
    };
    // A success with no open request must neither answer anyone nor mark the save as rewarded.
    wrapper.QVSDKOnVideoSuccess(); // no showing asked for
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(save.wasFreeRewardedVideo);

    wrapper.ShowVideo("shop", answer("first"));
    // The refusal comes inside the call, which is why "second Failed" stands before "first
    // Finished" in the list.
    wrapper.ShowVideo("shop", answer("second")); // one shows: refused at once, the first stays
    wrapper.QVSDKOnVideoSuccess();
    wrapper.QVSDKOnVideoSuccess(); // duplicate
    EXPECT_EQ(answers, (std::vector<std::string>{"second Failed", "first Finished"}));

    answers.clear();
    wrapper.ShowInterstitial("pause", false, answer("interstitial"));
    wrapper.TryShowInterstitial("afterGame", false, answer("paced"));
    wrapper.QVSDKOnInterstitialClose();
    // The close has already used up the callback, so this outcome must add no second answer.
    wrapper.QVSDKOnInterstitialFail(); // late
    EXPECT_EQ(answers, (std::vector<std::string>{"paced Failed", "interstitial Finished"}));

    // The free-reward offer keeps its request open; a new request replaces it.
    answers.clear();
    // The success above set wasFreeRewardedVideo in the shared save, so the offer is tried with a
    // fresh save and wrapper.
    SaveData fresh;
    QvSdkWrapper other;
    other.Initialize(5, fresh);
    Ready(false, false);
    other.ShowVideo("shop", answer("offered"));
    EXPECT_TRUE(other.HasPendingVideo());
    Ready(true, false);
    // The offered request is not a running advert, so it is canceled in favour of the new one,
    // where a running one would have caused a refusal.
    other.ShowVideo("garage", answer("next"));
    EXPECT_EQ(answers, (std::vector<std::string>{"offered Canceled"}));
    other.QVSDKOnVideoCancel();
    EXPECT_EQ(answers, (std::vector<std::string>{"offered Canceled", "next Canceled"}));
}

TEST_F(QvSdkWrapperTest, TrackedEventsReachTheGameEventLog) {
    // The log is shared by the whole program; clearing it first makes the count of 1 mean this
    // event alone, and clearing it afterwards leaves nothing for other tests.
    GameEventLog::Clear();
    QvSdkWrapper::TrackEvent("upgrade", {{"level_id", "3"}});
    ASSERT_EQ(GameEventLog::Entries().size(), 1u);
    EXPECT_EQ(GameEventLog::Entries()[0].Parameter("level_id"), "3");
    GameEventLog::Clear();
}

} // namespace
} // namespace Game::Wrappers
