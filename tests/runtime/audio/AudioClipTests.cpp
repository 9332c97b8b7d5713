/*
 * Decodes small fixture files and in-memory byte buffers into clips and checks their format, their
 * level and the error texts. Whole files go through the loader, while damaged or empty input goes
 * straight to the decoder with an extension and a name that the messages quote. Levels are
 * compared as RMS because a lossy codec does not return exact samples. The resource test swaps the
 * process-wide resource root and has to put it back before it ends.
 */
#include "runtime/audio/AudioClip.h"

#include "runtime/platform/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ROVANTO_FIXTURES_DIR) / "audio";

// A file that cannot be opened gives an empty vector instead of an error.
std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// RMS of one channel of interleaved data: it starts at the channel's index and steps by the
// channel count. At least one sample is needed, as an empty span would divide zero by zero.
double Rms(std::span<const float> data, int channels, int channel) {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = channel; i < data.size(); i += channels, ++count)
        sum += static_cast<double>(data[i]) * data[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(AudioClip, DecodesOggVorbisMonoAndStereo) {
    const auto mono = Runtime::LoadAudioClip(kFixtures / "tone440_mono.ogg");
    ASSERT_TRUE(mono) << mono.error;
    EXPECT_EQ(mono.clip->name(), "tone440_mono");
    EXPECT_EQ(mono.clip->channels(), 1);
    EXPECT_EQ(mono.clip->frequency(), 22050);
    // Half a second at 22050 Hz.
    EXPECT_EQ(mono.clip->samples(), 11025);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2); the codec is lossy.
    EXPECT_NEAR(Rms(mono.clip->data(), 1, 0), 0.5 / std::sqrt(2.0), 0.02);

    const auto stereo = Runtime::LoadAudioClip(kFixtures / "tone_stereo.ogg");
    ASSERT_TRUE(stereo) << stereo.error;
    EXPECT_EQ(stereo.clip->channels(), 2);
    EXPECT_NEAR(Rms(stereo.clip->data(), 2, 0), 0.5 / std::sqrt(2.0), 0.02);
    // The right channel has half the amplitude of the left, so swapped or merged channels would
    // fail here.
    EXPECT_NEAR(Rms(stereo.clip->data(), 2, 1), 0.25 / std::sqrt(2.0), 0.02);
}

TEST(AudioClip, BrokenOggStreamsFailOrKeepWhatDecodes) {
    const auto bytes = Read(kFixtures / "tone440_mono.ogg");
    // Takes the first 40 bytes only, so the fixture must be at least that long.
    const std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + 40);
    const auto cut = Runtime::DecodeAudioClip(header, ".ogg", "cut");
    EXPECT_FALSE(cut);
    EXPECT_NE(cut.error.find("'cut' is not a readable Ogg Vorbis file"), std::string::npos) << cut.error;

    // As long as the real file, so the contents and not the size make it fail.
    std::vector<std::uint8_t> garbage(bytes.size(), 0x4F);
    EXPECT_FALSE(Runtime::DecodeAudioClip(garbage, ".ogg", "garbage"));

    // Cut in the middle of the audio: the part before the cut plays.
    const std::vector<std::uint8_t> half(bytes.begin(),
                                         bytes.begin() + static_cast<long>(bytes.size() * 3 / 4));
    const auto partial = Runtime::DecodeAudioClip(half, ".ogg", "half");
    // Both outcomes are accepted. If the cut stream does decode, it must be shorter than the full
    // 11025 samples.
    if (partial) {
        EXPECT_LT(partial.clip->samples(), 11025);
    }
}

TEST(AudioClip, ChoosesTheDecoderByExactExtension) {
    // The empty input cannot decode, but an error that mentions WAV shows that the extension led
    // to the WAV decoder.
    const auto wav = Runtime::DecodeAudioClip({}, ".wav", "a");
    EXPECT_NE(wav.error.find("WAV"), std::string::npos) << wav.error;
    const struct {
        const char* extension;
        const char* message;
    } cases[] = {
        {".mp3", "'a': .mp3 sound files cannot be decoded in this build; use .wav or .ogg."},
        {".s3m", "'a': .s3m sound files cannot be decoded in this build; use .wav or .ogg."},
        {".WAV", "'a' is not a sound file (.WAV); sounds are .wav or .ogg files."},
        {".png", "'a' is not a sound file (.png); sounds are .wav or .ogg files."},
        {"", "'a' is not a sound file (no extension); sounds are .wav or .ogg files."},
    };
    // There are two kinds of refusal: a known sound format without a decoder, and an extension
    // that is not a sound at all. The match is case-sensitive, so .WAV falls into the second kind.
    for (const auto& c : cases) {
        const auto result = Runtime::DecodeAudioClip({}, c.extension, "a");
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, c.message);
    }
}

TEST(AudioClip, MissingFilesAndResourcesAreReported) {
    const auto file = Runtime::LoadAudioClip(kFixtures / "nothing.wav");
    EXPECT_FALSE(file);
    EXPECT_NE(file.error.find("could not be opened"), std::string::npos) << file.error;

    // The current resources are shared by the whole process. The checks up to the restoring call
    // are EXPECTs, which carry on after a failure, so the root is put back even then.
    Runtime::SetCurrentResources(Runtime::Resources(std::filesystem::path(ROVANTO_FIXTURES_DIR)));
    // The key has no extension; the lookup finds the .ogg file by itself.
    const auto found = Runtime::LoadAudioClipResource("audio/tone440_mono");
    EXPECT_TRUE(found) << found.error;
    const auto missing = Runtime::LoadAudioClipResource("audio/nothing");
    EXPECT_EQ(missing.error, "There is no sound resource 'audio/nothing'.");
    Runtime::SetCurrentResources(Runtime::Resources(Runtime::Resources::BesideExecutable()));
}

} // namespace
