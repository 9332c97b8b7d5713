/*
 * Starts the real program headless as a child process and judges it by its exit code, a screenshot
 * and its log. One short run is photographed while the consent pop-up is open. Two more runs share
 * a second data folder, so the answers given in the first must keep the second from asking again.
 * The order of events is checked by comparing the positions of their log lines, so rewording such
 * a line in the program breaks these tests.
 */
#include "runtime/image/Image.h"
#include "tests/support/FileText.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>


namespace {

// Runs the program for a fixed number of frames with its data in the given folder. The third
// argument names a file in that folder, which the tests read back as the log once the child has
// ended.
Testing::Child RunGame(const Testing::TempDir& data, int frames, const std::string& errors,
                   std::vector<std::string> extra = {}) {
    std::vector<std::string> args{Testing::ProgramPath().string(), "--headless", "--frames", std::to_string(frames),
                                  "--data-dir", data.Path().string(), "--log-level", "info"};
    // The extra options go after the fixed ones.
    args.insert(args.end(), extra.begin(), extra.end());
    return Testing::Child::Spawn(args, "", data / errors);
}

// The shipped scenario's identifiers and token: they must never reach the log in the clear.
constexpr const char* ScenarioSecrets[] = {"5f2c8e14-93b7-4d0a-a6c1-7e3b9d2f4a60", "a456d6180bda0c3237db9235896d1410",
                                           "fcm-token-3f9a6c2e81d44b7fa0e5c9d2b6a1e8f7"};

TEST(ConsentProgramTest, AFreshRunShowsThePopupAndTheNextRunAsksNothing) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Testing::TempDir data;
    {
        // 60 frames end the run while the pop-up is still on the screen; the 300 frames used
        // further down are enough for it to close.
        auto child = RunGame(data, 60, "shot.txt", {"--screenshot", (data / "pp.png").string()});
        ASSERT_EQ(child.Wait(), 0) << Testing::ReadFile(data / "shot.txt");
        const auto image = Runtime::ReadImage(data / "pp.png");
        ASSERT_TRUE(image);
        // The points sampled below are fixed pixel positions, so they only make sense at this
        // width.
        ASSERT_EQ(image->width, 1080);
        // The pop-up's panel, its accept button, and the dimmed game around it (bottom-up points).
        EXPECT_TRUE(Testing::Near(Testing::PixelAt(*image, {150, 1000}), {245, 245, 240, 255}, 8))
            << Testing::PixelAt(*image, {150, 1000});
        EXPECT_TRUE(Testing::Near(Testing::PixelAt(*image, {260, 697}), {46, 158, 82, 255}, 8))
            << Testing::PixelAt(*image, {260, 697});
        EXPECT_TRUE(Testing::Near(Testing::PixelAt(*image, {540, 100}), {0, 0, 0, 255}, 8));
    }
    // A new folder, so that nothing saved by the screenshot run can answer for the player.
    Testing::TempDir fresh;
    auto first = RunGame(fresh, 300, "first.txt");
    ASSERT_EQ(first.Wait(), 0) << Testing::ReadFile(fresh / "first.txt");
    const std::string firstLog = Testing::ReadFile(fresh / "first.txt");
    EXPECT_NE(firstLog.find("[sim] com.tarnwick.privacy.PrivacyPopup -> NativePopupClosed"), std::string::npos);
    EXPECT_NE(firstLog.find("consent type 'PrivacyPolicy' status changed from 'Unknown' to 'Granted'."),
              std::string::npos);
    EXPECT_NE(firstLog.find("consent type 'Analytics' status changed from 'Unknown' to 'Granted'."),
              std::string::npos);

    // The same folder as the first run, which holds the stored consents.
    auto second = RunGame(fresh, 120, "second.txt");
    ASSERT_EQ(second.Wait(), 0) << Testing::ReadFile(fresh / "second.txt");
    const std::string secondLog = Testing::ReadFile(fresh / "second.txt");
    EXPECT_EQ(secondLog.find("ShowTosAndPrivacyPolicyPopup"), std::string::npos) << secondLog;
    EXPECT_EQ(secondLog.find("AskForConsentAsync for type"), std::string::npos);
    for (const auto* log : {&firstLog, &secondLog})
        for (const char* secret : ScenarioSecrets)
            EXPECT_EQ(log->find(secret), std::string::npos) << secret;
    // The identifier answers (and raises its consent change) while the pop-up is still open.
    EXPECT_LT(firstLog.find("OnAdvertisingIdInfoReceived AdvertisingIdInfo.ConsentStatus: Granted"),
              firstLog.find("[sim] com.tarnwick.privacy.PrivacyPopup -> NativePopupClosed"));
    // The start-up waits for the remote values before any service starts; analytics wait for the
    // consent, which the pop-up's close grants.
    const auto fetched = firstLog.find("Fetching remote config.");
    // A missing line gives npos, the largest position, which would mean nothing in the comparison
    // that follows.
    ASSERT_NE(fetched, std::string::npos);
    EXPECT_LT(fetched, firstLog.find("Initialize service of type 'Velmora.Privacy.ConsentService'"));
    EXPECT_LT(firstLog.find("[sim] com.tarnwick.privacy.PrivacyPopup -> NativePopupClosed"),
              firstLog.find("[sim] com.tarnwick.sdk.firebase.core.Analytics.setConsent(True)"));
}

} // namespace
