// `rovanto` as a person or a bot starts it: the menu drawn over the road with the vehicle, the music
// after a silent start, the record and the last online time stored at quit, and a later start that
// pays the offline earnings.
#include "core/engine/Application.h"
#include "core/utility/ThreadUtility.h"
#include "data/DataService.h"
#include "game/content/TuningData.h"
#include "game/records/SaveData.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/WavFormat.h"
#include "runtime/image/Image.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/time/Clock.h"
#include "tests/data/support/ShippedContainers.h"
#include "tests/game/support/GameTestTypes.h"
#include "tests/support/FileText.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using Velmora::DateTime;

// The containers as rovanto ships them, over the store a run left in a folder.
struct StoredData : DataTesting::ShippedContainers {
    using ShippedContainers::ShippedContainers;
    template <typename T> T Get(const char* key, T fallback) {
        auto property = service->GetProperty<T>(key, fallback, "Cloud");
        return property ? property->Value() : fallback;
    }
};

int RunRovanto(const Testing::TempDir& dir, const std::vector<std::string>& flags, const char* frames = "300") {
    std::vector<std::string> args = {Testing::ProgramPath().string(), "--headless", "--frames", frames, "--data-dir",
                                     (dir / "data").string()};
    args.insert(args.end(), flags.begin(), flags.end());
    Testing::Child child = Testing::Child::Spawn(args, "", dir / "errors.txt");
    return child.Wait().value_or(-1);
}

int Count(const Runtime::Image& image, bool (*match)(const Testing::Rgba&)) {
    int count = 0;
    for (int y = 0; y < image.height; y += 4)
        for (int x = 0; x < image.width; x += 4)
            if (match(Testing::PixelAt(image, {x, y})))
                ++count;
    return count;
}

TEST(GameProgramTest, AFirstRunShowsTheMenuStartsTheMusicAndALaterRunPaysTheTimeAway) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Testing::TempDir dir;
    ASSERT_EQ(RunRovanto(dir, {"--screenshot", (dir / "m.png").string(), "--audio-capture", (dir / "a.wav").string()}), 0)
        << Testing::ReadFile(dir / "errors.txt");

    const auto image = Runtime::ReadImage(dir / "m.png");
    ASSERT_TRUE(image);
    // Road, the red starting vehicle, and the menu's play button; no top bar on a first launch.
    EXPECT_GT(Count(*image, [](const Testing::Rgba& c) { return Testing::Near(c, {61, 64, 71, 255}, 20); }), 5000);
    EXPECT_GT(Count(*image, [](const Testing::Rgba& c) { return c.r > 150 && c.g < 60 && c.b < 60; }), 2000);
    const Testing::Rgba green = Testing::ToRgba({0.2f, 0.75f, 0.3f, 1.0f});
    EXPECT_TRUE(Testing::Near(Testing::PixelAt(*image, {250, 100}), green)) << Testing::PixelAt(*image, {250, 100});
    const Testing::Rgba gold = Testing::ToRgba({0.98f, 0.78f, 0.18f, 1.0f});
    EXPECT_FALSE(Testing::Near(Testing::PixelAt(*image, {650, 1850}), gold, 30));

    std::ifstream wav(dir / "a.wav", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(wav), {}};
    const auto decoded = Runtime::DecodeWav(bytes, "a");
    ASSERT_TRUE(decoded) << decoded.error;
    const auto samples = decoded.clip->data();
    const auto channels = static_cast<std::size_t>(decoded.clip->channels());
    const auto rate = static_cast<std::size_t>(decoded.clip->frequency());
    float start = 0.0f, end = 0.0f;
    for (std::size_t i = 0; i < rate / 2 * channels && i < samples.size(); ++i)
        start = std::max(start, std::abs(samples[i]));
    for (std::size_t i = samples.size() - rate * channels; i < samples.size(); ++i)
        end = std::max(end, std::abs(samples[i]));
    EXPECT_EQ(start, 0.0f);
    EXPECT_GT(end, 0.01f);
    EXPECT_NE(Testing::ReadFile(dir / "errors.txt").find("gameplay_loop2"), std::string::npos);

    GameTesting::GameTypes registry(false);
    const std::int64_t quitAt = Runtime::VirtualClock::kDefaultStart + 5 * Runtime::kTicksPerSecond;
    {
        StoredData stored(registry.types, dir / "data");
        const auto save = stored.Get<std::shared_ptr<Game::SaveData>>("Game-SaveData4", nullptr);
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->unlockedVehicles.empty());
        EXPECT_NEAR(static_cast<double>(stored.Get<DateTime>("Game-LastOnlineTime", DateTime{}).ticks),
                    static_cast<double>(quitAt), 0.1 * Runtime::kTicksPerSecond);
    }

    // Ten hours later: the earnings of the longest counted time away at the cheapest next upgrade.
    ASSERT_EQ(RunRovanto(dir, {"--wall-clock", "2024-01-01T10:00:05", "--screenshot", (dir / "later.png").string()}), 0)
        << Testing::ReadFile(dir / "errors.txt");
    const auto tuning = Game::TuningData::Load(Runtime::Resources(ROVANTO_RESOURCES_DIR), registry.types);
    ASSERT_TRUE(tuning.usable);
    const auto& player = tuning.playerConfig;
    float cheapest = 0.0f;
    for (int type = 0; type < Game::UpgradeTypeCount; ++type) {
        const auto* row = player.GetUpgrade(static_cast<Game::UpgradeType>(type), 1);
        const float cost = row != nullptr ? static_cast<float>(row->cost) : 30.0f;
        cheapest = type == 0 ? cost : std::min(cheapest, cost);
    }
    const auto expected = static_cast<std::int64_t>(
        std::nearbyint(player.offlineEarningsPerMinute * static_cast<float>(player.maxOfflineTime) * cheapest));
    {
        StoredData stored(registry.types, dir / "data");
        EXPECT_EQ(stored.Get<std::int64_t>("Game-OfflineEarnings", -1), expected);
    }
    // The later run shows the top bar with the coins.
    const auto later = Runtime::ReadImage(dir / "later.png");
    ASSERT_TRUE(later);
    EXPECT_TRUE(Testing::Near(Testing::PixelAt(*later, {650, 1850}), gold, 10)) << Testing::PixelAt(*later, {650, 1850});
}

// The game-event log of a headless run is the same for the same seed, byte for byte.
TEST(GameProgramTest, TwoRunsOnOneSeedWriteEqualEventLogs) {
    std::string logs[2];
    for (std::string& log : logs) {
        Testing::TempDir dir;
        ASSERT_EQ(RunRovanto(dir, {"--seed", "7", "--event-log", (dir / "a.log").string()}, "3000"), 0)
            << Testing::ReadFile(dir / "errors.txt");
        log = Testing::ReadFile(dir / "a.log");
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_NE(logs[0].find(" firstgamescreen\n"), std::string::npos) << logs[0];
}

} // namespace
