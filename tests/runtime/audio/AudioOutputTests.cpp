/*
 * Checks how elapsed time turns into mixed audio and where that audio goes. On each host frame an
 * attached output asks its sink how many frames the elapsed time calls for, mixes that many and
 * writes them to the sink. One sink here keeps everything in memory, and another path captures to
 * a WAV file that is decoded again. Host frames last 1/60 s, so each one is worth 800 audio
 * frames. Attach starts this flow and Detach ends it.
 */
#include "runtime/audio/AudioOutput.h"

#include "runtime/testing/TestHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

using Runtime::AudioEngine;

// Records what the mixer hands over, frame for frame.
class RecordingSink final : public Runtime::AudioSink {
public:
    // Takes its timing from the null sink, so the recording is paced like a run without a device.
    std::int64_t FramesWanted(double elapsedSeconds) override { return null_.FramesWanted(elapsedSeconds); }
    void Write(std::span<const float> interleaved) override {
        frames.insert(frames.end(), interleaved.begin(), interleaved.end());
        // Keeps one entry per call, in stereo frames rather than samples, so tests can check how
        // the audio was divided as well as its total.
        writes.push_back(interleaved.size() / 2);
    }
    std::vector<float> frames;
    std::vector<std::size_t> writes;

private:
    Runtime::NullAudioSink null_;
};

// At 500 Hz one cycle is exactly 96 samples, so a 48000-sample clip loops without a jump.
Runtime::AudioClipPtr Sine(int frames, float amplitude) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 500.0 * i / 48000.0));
    return std::make_shared<const Runtime::AudioClip>("sine", 1, 48000, std::move(samples));
}

// Measures both channels together, which equals the level of one side only when both sides are
// equally loud.
double Rms(std::span<const float> interleaved) {
    double sum = 0.0;
    for (const float v : interleaved)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(interleaved.size()));
}

TEST(NullAudioSink, AsksForExactlyTheFramesTheClockHasReached) {
    Runtime::NullAudioSink sink;
    std::int64_t total = 0;
    for (int frame = 0; frame < 36000; ++frame) {
        const auto wanted = sink.FramesWanted(1.0 / 60.0);
        // 1/60 s has no exact binary value, so rounding must not turn a single frame into 799 or
        // 801, even over ten minutes of frames.
        ASSERT_EQ(wanted, 800) << "frame " << frame;
        total += wanted;
    }
    EXPECT_EQ(total, 36000 * 800);
    // Uneven frames never drift: the sum follows the clock.
    Runtime::NullAudioSink uneven;
    total = 0;
    // 500 frames of 0.013 s and 500 of 0.021 s add up to 17 s, or 816000 audio frames.
    for (int frame = 0; frame < 1000; ++frame)
        total += uneven.FramesWanted(frame % 2 == 0 ? 0.013 : 0.021);
    EXPECT_EQ(total, std::llround(17.0 * 48000));
    EXPECT_EQ(uneven.FramesWanted(0.0), 0);
    // A clock that stands still or runs backwards asks for nothing, never for a negative count.
    EXPECT_EQ(uneven.FramesWanted(-1.0), 0);
}

TEST(AudioOutput, MixesEachHeadlessFrameFromTheFrameClock) {
    Runtime::TestHost host;
    auto sink = std::make_unique<RecordingSink>();
    // Taken before the sink is moved into the output, which owns it from then on. The reference is
    // valid only while the output lives.
    RecordingSink& recorded = *sink;
    Runtime::AudioOutput output(std::move(sink));
    EXPECT_EQ(Runtime::AudioOutput::Current(), &output);
    output.Attach(host.app());

    auto voice = output.engine().CreateVoice();
    voice->SetClip(Sine(48000, 0.8f));
    voice->SetVolume(0.5f);
    voice->SetLoop(true);
    voice->Play();
    host.RunFrames(60);
    // One write of 800 frames for each host frame, not a few larger ones.
    EXPECT_EQ(recorded.writes, std::vector<std::size_t>(60, 800));
    EXPECT_EQ(output.engine().mixedFrames(), 48000);
    // Half the gain, half the level: a 0.8 sine at gain 0.5 has the RMS of a 0.4 one.
    EXPECT_NEAR(Rms(recorded.frames), 0.4 / std::sqrt(2.0), 1e-4);

    output.Detach();
    host.RunFrames(5);
    EXPECT_EQ(recorded.writes.size(), 60u);
}

TEST(AudioOutput, CapturesTheMixToAValidWavFile) {
    Testing::TempDir dir;
    const auto path = dir / "capture.wav";
    std::vector<float> expected;
    {
        Runtime::TestHost host;
        std::string error;
        auto output = Runtime::AudioOutput::Create(false, path, error);
        ASSERT_NE(output, nullptr) << error;
        ASSERT_TRUE(output->capturing());
        output->Attach(host.app());
        auto voice = output->engine().CreateVoice();
        const auto clip = Sine(1200, 0.5f);
        voice->SetClip(clip);
        // Fully right: the left side is silent and the right keeps the clip's full level, which
        // the expected samples below rely on.
        voice->SetStereoPan(1.0f);
        voice->Play();
        host.RunFrames(3);
        // The capture is closed before the file is read back, and a failure to finish it shows up
        // here.
        ASSERT_TRUE(output->StopCapture(error)) << error;
        for (const float v : clip->data())
            expected.insert(expected.end(), {0.0f, v});
        // Three host frames capture 2400 audio frames and the clip fills 1200, so the second half
        // must be silence.
        expected.resize(2400 * 2, 0.0f);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto capture = Runtime::DecodeWav(bytes, "capture");
    ASSERT_TRUE(capture) << capture.error;
    EXPECT_EQ(capture.clip->channels(), 2);
    EXPECT_EQ(capture.clip->frequency(), 48000);
    EXPECT_EQ(capture.clip->samples(), 2400);
    // Compared without tolerance: the samples must come through mixing, writing and decoding
    // unchanged.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), capture.clip->data().begin(),
                           capture.clip->data().end()));
}

TEST(AudioOutput, ACaptureThatCannotBeWrittenIsRefused) {
    Testing::TempDir dir;
    std::string error;
    EXPECT_EQ(Runtime::AudioOutput::Create(false, dir / "no" / "such" / "capture.wav", error), nullptr);
    EXPECT_NE(error.find("The audio capture file cannot be written"), std::string::npos) << error;
    // A refused capture must not leave an output registered as the current one.
    EXPECT_EQ(Runtime::AudioOutput::Current(), nullptr);
}

} // namespace
