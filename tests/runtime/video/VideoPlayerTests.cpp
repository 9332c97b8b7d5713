/*
 * Checks decoding of clips and their playback into a dynamic texture. A clip is a list of frames
 * with a duration for each; the player shows them by the time the host's frames simulate, so no
 * test waits in real time. The fixture listens for the end and error signals and reads one red
 * value from the texture to tell which frame is showing.
 */
#include "runtime/video/VideoPlayer.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/render/DynamicTextures.h"
#include "runtime/testing/TestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Runtime {
namespace {

const std::filesystem::path Fixtures = std::filesystem::path(ROVANTO_FIXTURES_DIR) / "crosspromo";

// Binary mode keeps line-end translation from altering the data. A file that cannot be opened
// gives an empty vector, not an exception.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(VideoClip, AGifGivesItsFramesWithTheirDelaysAndAStillOneFrameForTheSetTime) {
    // The 2.0 is the duration for a picture without timing of its own; the GIF keeps its own
    // delays of 0.2 and 0.5.
    const auto gif = DecodeVideoClip(Bytes(Fixtures / "square.gif"), 2.0);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 16);
    ASSERT_EQ(gif->frames.size(), 2u);
    EXPECT_EQ(gif->seconds, (std::vector<double>{0.2, 0.5}));
    EXPECT_EQ(gif->frames[0].At(3, 3)[0], 255);
    EXPECT_EQ(gif->frames[1].At(3, 3)[0], 0);
    const auto still = DecodeVideoClip(Bytes(Fixtures / "still.png"), 2.0);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->seconds, std::vector<double>{2.0});
    std::string why;
    // A broken block structure, and blocks whose picture data the decoder cannot use.
    for (const char* name : {"broken.gif", "frameless.gif"}) {
        // Cleared for each file, so a message left by the first failure cannot pass for one from
        // the second.
        why.clear();
        EXPECT_FALSE(DecodeVideoClip(Bytes(Fixtures / name), 2.0, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    const std::string mp4 = "\x00\x00\x00\x18" "ftypmp42";
    EXPECT_FALSE(DecodeVideoClip(std::span(reinterpret_cast<const std::uint8_t*>(mp4.data()), mp4.size()), 2.0));
}

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest() {
        texture = DynamicTextures::Current().Create(32, 32);
        player = &host.world().CreateGameObject("Video").AddComponent<VideoPlayer>();
        player->targetTexture = texture;
        ended = player->loopPointReached().Add([this] { ++ends; });
        failed = player->errorReceived().Add([this](const std::string& why) { errors.push_back(why); });
    }
    // This body runs before the members are destroyed, so the texture is released while the host
    // still exists.
    ~VideoPlayerTest() override { DynamicTextures::Current().Release(texture); }
    // The two frames of square.gif differ in red, 255 against 0, so one channel of one pixel
    // identifies the frame.
    [[nodiscard]] int Red() const { return DynamicTextures::Current().Pixels(texture)->At(5, 5)[0]; }

    TestHost host;
    std::uint32_t texture = 0;
    VideoPlayer* player = nullptr;
    ScopedConnection ended, failed;
    int ends = 0;
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, FramesFollowTheirDelaysScaledIntoTheTextureAndTheEndIsReported) {
    for (const bool looping : {false, true}) {
        SCOPED_TRACE(looping);
        ends = 0;
        // The same player serves both rounds, so Play also has to start again from the first frame
        // after a clip that has finished.
        player->url = (Fixtures / "square.gif").string();
        player->isLooping = looping;
        player->Play();
        EXPECT_EQ(Red(), 255) << "the first frame at once, scaled to 32 x 32";
        host.RunFrames(15); // 0.25 s
        EXPECT_EQ(Red(), 0);
        EXPECT_EQ(ends, 0);
        // The clip lasts 0.2 + 0.5 = 0.7 s. At 0.75 s a looping one is 0.05 s into its first frame
        // again, while the other rests on its second.
        host.RunFrames(30); // 0.75 s
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(player->isPlaying(), looping);
        EXPECT_EQ(Red(), looping ? 255 : 0) << "a loop starts over, a clip stops on its last frame";
    }
}

TEST_F(VideoPlayerTest, AFileThatCannotBePlayedIsAnError) {
    // The three names fail in different ways: no file, a damaged GIF, and a file that is not a
    // picture.
    for (const char* name : {"missing.gif", "broken.gif", "host.html"}) {
        errors.clear();
        player->url = (Fixtures / name).string();
        player->Play();
        // Exactly one error per attempt; the assertion also guards the index on the next line.
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_NE(errors[0].find(name), std::string::npos);
        EXPECT_FALSE(player->isPlaying());
    }
}

} // namespace
} // namespace Runtime
