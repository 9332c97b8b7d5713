// The generated sounds in resources/Sounds: one per key the game plays, each decodable, audible,
// short and within full scale.
#include "runtime/audio/AudioClip.h"
#include "runtime/platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(ShippedSounds, EveryKeyTheGamePlaysHasADecodableSound) {
    const Runtime::Resources resources{std::filesystem::path(ROVANTO_RESOURCES_DIR)};
    // Keys have no extension; the lookup finds the file that matches.
    const char* keys[] = {
        "gameplay_loop2",        "bossfight_loop1",      "button_click",       "car_crash",
        "coin_counter2",         "coins_flying",         "double_coins_click", "minigame2",
        "weapon_upgrade-unlock", "flamethrower_trigger", "flamethrower_loop",  "flamethrower_tail",
        "tesla_trigger",         "tesla_loop",           "tesla_tail"};
    for (const char* key : keys) {
        // Adds the key to each failure message, as the checks below do not name it.
        SCOPED_TRACE(key);
        const auto path = resources.Find(std::string("Sounds/") + key);
        // The ASSERTs in this loop end the whole test, so keys after the first missing or
        // unreadable sound are not checked in that run.
        ASSERT_TRUE(path);
        EXPECT_LT(std::filesystem::file_size(*path), 50u * 1024u);
        const auto result = Runtime::LoadAudioClip(*path);
        ASSERT_TRUE(result) << result.error;
        const auto data = result.clip->data();
        EXPECT_GT(result.clip->length(), 0.02);
        EXPECT_LT(result.clip->length(), 10.0);
        // The largest absolute sample over all channels. Above 0.1 the sound is not close to
        // silence, and at most 1 keeps it within full scale.
        float peak = 0.0f;
        for (const float v : data)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
    }
}

} // namespace
