/*
 * Drives the mixer without a sound device: each test creates voices on its own engine, asks for a
 * number of stereo frames and inspects the returned samples. Mixing is what moves the voices
 * forward, so positions and end-of-clip states change only after a call to Mix. Ramp clips show
 * which source sample landed in which output frame, while sine clips are used to measure level.
 * Gains, rolloff and bus volumes are also read directly, without mixing.
 */
#include "runtime/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <numbers>

namespace {

using Runtime::AudioClip;
using Runtime::AudioEngine;

constexpr int kRate = AudioEngine::kSampleRate;

// A mono sine at the mixer's rate, so a voice at pitch 1 copies it sample for sample.
Runtime::AudioClipPtr Sine(int frames, float amplitude = 1.0f, double hertz = 440.0, int rate = kRate) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / rate));
    return std::make_shared<const AudioClip>("sine", 1, rate, std::move(samples));
}

// 0, 1/n, 2/n, ...: every position holds a different value.
Runtime::AudioClipPtr Ramp(int frames) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(i) / frames;
    return std::make_shared<const AudioClip>("ramp", 1, kRate, std::move(samples));
}

// Returns the next frames as interleaved left and right samples. Each call carries on where the
// last one ended, so successive calls hear successive parts of a voice.
std::vector<float> Mix(AudioEngine& engine, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    engine.Mix(out);
    return out;
}

// RMS of one side of a stereo mix, 0 for left and 1 for right. The mix must hold at least one
// frame.
double Rms(const std::vector<float>& mix, int channel) {
    double sum = 0.0;
    for (std::size_t i = channel; i < mix.size(); i += 2)
        sum += static_cast<double>(mix[i]) * mix[i];
    return std::sqrt(sum / static_cast<double>(mix.size() / 2));
}

// The last frame that is not silent, plus one.
int Heard(const std::vector<float>& mix) {
    // Searches from the back and compares with exact zero, so a clip whose last sample is zero
    // would measure short. A forward ramp ends on a non-zero value and gives its true length.
    for (int i = static_cast<int>(mix.size() / 2) - 1; i >= 0; --i)
        if (mix[2 * i] != 0.0f || mix[2 * i + 1] != 0.0f)
            return i + 1;
    return 0;
}

TEST(AudioEngine, AVoiceAtPitchOneCopiesItsClipToBothSidesAndStopsAtItsEnd) {
    AudioEngine engine;
    auto voice = engine.CreateVoice();
    const auto clip = Ramp(1000);
    voice->SetClip(clip);
    voice->Play();
    EXPECT_TRUE(voice->isPlaying());
    // Asks for 200 frames more than the clip holds, so the end of the clip falls inside one mix.
    const auto mix = Mix(engine, 1200);
    for (int i = 0; i < 1000; ++i) {
        // Exact equality is intended: at pitch 1, full volume and the mixer's own rate, no
        // resampling or scaling may alter a sample.
        ASSERT_EQ(mix[2 * i], clip->data()[i]) << i;
        ASSERT_EQ(mix[2 * i + 1], clip->data()[i]) << i;
    }
    EXPECT_EQ(Heard(mix), 1000);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->timeSamples(), 0) << "back at the start after the end";
}

TEST(AudioEngine, GainScalesTheLevel) {
    AudioEngine engine;
    auto voice = engine.CreateVoice();
    voice->SetClip(Sine(kRate));
    voice->SetLoop(true);
    voice->Play();
    // 4800 frames hold exactly 44 cycles of 440 Hz, so the RMS does not depend on where in the
    // wave the measurement starts. The one-second clip also holds whole cycles and loops without a
    // jump.
    const double full = Rms(Mix(engine, 4800), 0);
    EXPECT_NEAR(full, 1.0 / std::sqrt(2.0), 1e-3);
    voice->SetVolume(0.5f);
    (void)Mix(engine, 4800); // the change is ramped in over one block
    EXPECT_NEAR(Rms(Mix(engine, 4800), 0) / full, 0.5, 1e-3);
    voice->SetMute(true);
    (void)Mix(engine, 4800);
    // Mute must reach exact zero once its ramp is over, not just a low level.
    EXPECT_EQ(Rms(Mix(engine, 4800), 0), 0.0);
    EXPECT_TRUE(voice->isPlaying()) << "a muted voice goes on playing";
}

TEST(AudioEngine, PitchResamplesAndNegativePitchPlaysBackwards) {
    AudioEngine engine;
    auto voice = engine.CreateVoice();
    const auto clip = Ramp(1000);
    voice->SetClip(clip);

    voice->SetPitch(2.0f);
    voice->Play();
    auto mix = Mix(engine, 1000);
    EXPECT_EQ(Heard(mix), 500) << "pitch 2 halves the duration";
    // Output frame 10 reads source position 10 * 2 = 20.
    EXPECT_EQ(mix[2 * 10], clip->data()[20]);

    voice->SetPitch(0.5f);
    // No rewind is needed, because the voice went back to the start when it ran out.
    voice->Play();
    mix = Mix(engine, 2100);
    EXPECT_EQ(Heard(mix), 2000) << "pitch 0.5 doubles it";
    // Output frame 3 reads position 3 * 0.5 = 1.5, halfway between samples 1 and 2.
    EXPECT_FLOAT_EQ(mix[2 * 3], (clip->data()[1] + clip->data()[2]) / 2) << "halfway values are interpolated";

    voice->SetPitch(-1.0f);
    // Play starts from the current position, so backward playback is first placed on the last
    // sample. Output frame i then reads sample 999 - i, and the voice stops after passing sample
    // 0.
    voice->SetTimeSamples(clip->samples() - 1);
    voice->Play();
    mix = Mix(engine, 1100);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(mix[2 * i], clip->data()[999 - i]) << i;
    EXPECT_FALSE(voice->isPlaying());

    // A clip at half the mixer's rate is stretched to its real length.
    voice->SetPitch(1.0f);
    // 500 samples at 24000 Hz last as long as 1000 frames at 48000 Hz. The rate ratio works on top
    // of the pitch, which is why the pitch is set back to 1 first.
    voice->SetClip(Sine(500, 1.0f, 100.0, kRate / 2));
    voice->Play();
    EXPECT_EQ(Heard(Mix(engine, 1100)), 1000);
}

TEST(AudioEngine, LoopingWrapsAroundInBothDirections) {
    AudioEngine engine;
    auto voice = engine.CreateVoice();
    const auto clip = Ramp(300);
    voice->SetClip(clip);
    voice->SetLoop(true);
    voice->Play();
    auto mix = Mix(engine, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(mix[2 * i], clip->data()[i % 300]) << i;
    EXPECT_TRUE(voice->isPlaying());
    // 1000 frames are three full passes of 300 plus 100 samples.
    EXPECT_EQ(voice->timeSamples(), 100);

    // Changes direction while the voice plays, without a new Play, so it carries on from position
    // 100.
    voice->SetPitch(-1.0f);
    mix = Mix(engine, 400);
    // Frame 100 reads sample 0 and frame 101 wraps to sample 299. The remainder of a negative
    // number is negative in C++, so the index adds 300 and takes the remainder again: 100 - 101 =
    // -1 becomes 299.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(mix[2 * i], clip->data()[((100 - i) % 300 + 300) % 300]) << i;
}

TEST(AudioEngine, PositionPauseAndStop) {
    AudioEngine engine;
    auto voice = engine.CreateVoice();
    voice->SetClip(Ramp(kRate));
    // A position set before Play is kept as the starting point: 0.5 s is sample 24000.
    voice->SetTime(0.5);
    EXPECT_EQ(voice->timeSamples(), kRate / 2);
    voice->SetTime(2.0); // beyond the clip: kept
    EXPECT_EQ(voice->timeSamples(), kRate / 2);
    voice->Play();
    (void)Mix(engine, 480);
    // 480 frames are 0.01 s, added to the starting point of 0.5 s.
    EXPECT_DOUBLE_EQ(voice->time(), 0.51);

    voice->Pause();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_TRUE(voice->isPaused());
    // Mixing goes on while the voice is paused, but it adds no sound and its position stays put,
    // so UnPause resumes at 0.51 s.
    EXPECT_EQ(Heard(Mix(engine, 480)), 0);
    EXPECT_DOUBLE_EQ(voice->time(), 0.51);
    voice->UnPause();
    EXPECT_TRUE(voice->isPlaying());
    (void)Mix(engine, 480);
    EXPECT_DOUBLE_EQ(voice->time(), 0.52);

    // Unlike Pause, Stop gives up the position and goes back to sample 0.
    voice->Stop();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->timeSamples(), 0);

    voice->SetEnabled(false);
    voice->Play();
    EXPECT_FALSE(voice->isPlaying()) << "a disabled voice does not start";
}

TEST(AudioEngine, GroupVolumesMultiplyUpTheTreeAndGroupPitchSpeedsUp) {
    AudioEngine engine;
    // A bus created without a parent hangs under the master, so the chain here is master, Sfx,
    // Weapons.
    auto& sfx = engine.CreateBus("Sfx");
    auto& weapons = engine.CreateBus("Weapons", &sfx);
    EXPECT_EQ(weapons.parent(), &sfx);
    EXPECT_EQ(sfx.parent(), &engine.master());
    EXPECT_EQ(engine.FindBus("Weapons"), &weapons);
    EXPECT_EQ(engine.FindBus("Music"), nullptr);
    engine.master().SetVolume(0.5f);
    sfx.SetVolume(0.5f);
    weapons.SetVolume(0.8f);
    // 0.5 * 0.5 * 0.8 = 0.2, the product of the whole chain.
    EXPECT_FLOAT_EQ(weapons.EffectiveVolume(), 0.2f);

    auto voice = engine.CreateVoice();
    voice->SetClip(Sine(kRate));
    voice->SetLoop(true);
    voice->SetOutput(&weapons);
    voice->SetVolume(0.5f);
    voice->Play();
    // The voice's own 0.5 comes on top of the bus chain's 0.2, which leaves a sine of amplitude
    // 0.1.
    EXPECT_NEAR(Rms(Mix(engine, 4800), 1), 0.1 / std::sqrt(2.0), 1e-4);

    ASSERT_TRUE(engine.ExposeParameter("weaponsPitch", weapons, Runtime::AudioBusParameter::Pitch));
    ASSERT_TRUE(engine.ExposeParameter("sfxVolume", sfx, Runtime::AudioBusParameter::Volume));
    // A parameter name can be taken only once, even for another bus. The first binding stays, as
    // the calls below still change Sfx.
    EXPECT_FALSE(engine.ExposeParameter("sfxVolume", weapons, Runtime::AudioBusParameter::Volume));
    // Volume parameters are in decibels: 10^(-6.0206 / 20) is about 0.5.
    EXPECT_TRUE(engine.SetFloat("sfxVolume", -6.0206f));
    EXPECT_NEAR(sfx.volume(), 0.5f, 1e-4);
    // -80 dB counts as silence and gives exactly 0, where the plain formula would leave 0.0001.
    EXPECT_TRUE(engine.SetFloat("sfxVolume", -80.0f));
    EXPECT_EQ(sfx.volume(), 0.0f);
    float value = 1.0f;
    EXPECT_TRUE(engine.GetFloat("sfxVolume", value));
    // The value comes back in decibels as it was set.
    EXPECT_EQ(value, -80.0f);
    // Clearing sets the volume to 1, not to the 0.5 it had before the parameter was first used. It
    // also makes the bus audible again, which the length measurement at the end relies on.
    EXPECT_TRUE(engine.ClearFloat("sfxVolume"));
    EXPECT_EQ(sfx.volume(), 1.0f);
    EXPECT_FALSE(engine.SetFloat("unknown", 1.0f));
    EXPECT_FALSE(engine.GetFloat("unknown", value));

    voice->SetLoop(false);
    voice->SetClip(Ramp(1000));
    // Pitch parameters are plain factors, not decibels. The bus pitch multiplies the voice's pitch
    // of 1, so 1000 samples pass in 500 frames.
    EXPECT_TRUE(engine.SetFloat("weaponsPitch", 2.0f));
    voice->Play();
    EXPECT_EQ(Heard(Mix(engine, 1000)), 500);
}

TEST(AudioEngine, RolloffCurves) {
    using Runtime::AudioRolloff;
    using Mode = Runtime::AudioRolloffMode;
    // Logarithmic gain is min / distance: 2 / 10 = 0.2. It is 1 up to the minimum and stops
    // falling at the maximum, so distance 900 with a maximum of 100 gives 1 / 100. A minimum of 0
    // gives silence. Linear gain is (max - distance) / (max - min): (11 - 6) / 10 = 0.5. With
    // equal limits it becomes a step from 1 to 0, without a division by zero. The custom case
    // gives the logarithmic value, 1 / 4.
    const struct {
        Mode mode;
        float distance, min, max, gain;
    } cases[] = {
        {Mode::Logarithmic, 0.5f, 1.0f, 500.0f, 1.0f},    {Mode::Logarithmic, 1.0f, 1.0f, 500.0f, 1.0f},
        {Mode::Logarithmic, 2.0f, 1.0f, 500.0f, 0.5f},    {Mode::Logarithmic, 10.0f, 2.0f, 500.0f, 0.2f},
        {Mode::Logarithmic, 900.0f, 1.0f, 100.0f, 0.01f}, {Mode::Logarithmic, 5.0f, 0.0f, 500.0f, 0.0f},
        {Mode::Linear, 1.0f, 1.0f, 11.0f, 1.0f},          {Mode::Linear, 6.0f, 1.0f, 11.0f, 0.5f},
        {Mode::Linear, 11.0f, 1.0f, 11.0f, 0.0f},         {Mode::Linear, 50.0f, 1.0f, 11.0f, 0.0f},
        {Mode::Linear, 2.0f, 3.0f, 3.0f, 1.0f},           {Mode::Linear, 4.0f, 3.0f, 3.0f, 0.0f},
        {Mode::Custom, 4.0f, 1.0f, 500.0f, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AudioRolloff(c.mode, c.distance, c.min, c.max), c.gain)
            << static_cast<int>(c.mode) << " at " << c.distance << " (" << c.min << ".." << c.max << ")";
}

TEST(AudioEngine, PositionedVoicesFadeWithDistanceAndPanAroundTheListener) {
    AudioEngine engine;
    auto voice = engine.CreateVoice();
    voice->SetSpatialBlend(1.0f);
    voice->SetMinDistance(1.0f);
    voice->SetMaxDistance(100.0f);
    float left = 0.0f, right = 0.0f;

    // Distance 4 with a minimum of 1 gives 1 / 4. A centred voice has that full gain on each side;
    // it is not split between them.
    voice->SetPosition({0.0f, 0.0f, 4.0f}); // straight ahead (or behind): centred
    voice->CurrentGains(left, right);
    EXPECT_FLOAT_EQ(left, 0.25f);
    EXPECT_FLOAT_EQ(right, 0.25f);

    voice->SetPosition({2.0f, 0.0f, 0.0f}); // on the right
    voice->CurrentGains(left, right);
    // Distance 2 gives a gain of 0.5, and a source exactly to one side leaves the other side
    // silent.
    EXPECT_FLOAT_EQ(left, 0.0f);
    EXPECT_FLOAT_EQ(right, 0.5f);

    // The listener turned half round: the same voice is now on its left.
    engine.SetListener({0.0f, 0.0f, 0.0f}, glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(0, 1, 0)));
    // The gains follow the listener at once, without a mix in between.
    voice->CurrentGains(left, right);
    EXPECT_NEAR(left, 0.5f, 1e-6);
    EXPECT_NEAR(right, 0.0f, 1e-6);

    // Half blended: halfway between the flat sound (full, centred) and the positioned one.
    voice->SetSpatialBlend(0.5f);
    // Level and panning are blended separately and then multiplied. The level is halfway between 1
    // and 0.5, so 0.75. The right side's pan factor is halfway between 1 and 0, so 0.5, and 0.75 *
    // 0.5 = 0.375.
    voice->CurrentGains(left, right);
    EXPECT_NEAR(left, 0.75f, 1e-6);
    EXPECT_NEAR(right, 0.375f, 1e-6);

    voice->SetSpread(180.0f); // no panning
    voice->SetSpatialBlend(1.0f);
    voice->CurrentGains(left, right);
    // The spread removes only the panning; the distance gain of 0.5 still applies to both sides.
    EXPECT_NEAR(left, 0.5f, 1e-6);
    EXPECT_NEAR(right, 0.5f, 1e-6);

    // Without spatial blend the position has no effect and the stereo pan decides. A pan of -0.5
    // keeps the left side at full and lowers the right to 1 - 0.5.
    voice->SetSpatialBlend(0.0f);
    voice->SetStereoPan(-0.5f);
    voice->CurrentGains(left, right);
    EXPECT_FLOAT_EQ(left, 1.0f);
    EXPECT_FLOAT_EQ(right, 0.5f);
}

TEST(AudioEngine, TheVoiceLimitStopsTheLeastImportantVoice) {
    AudioEngine engine;
    engine.SetMaxVoices(3);
    std::vector<std::unique_ptr<Runtime::AudioVoice>> voices;
    // A larger number means less important. The two voices with 200 are equal, so that the order
    // of starting has to decide between them.
    for (const int priority : {10, 200, 200}) {
        voices.push_back(engine.CreateVoice());
        voices.back()->SetClip(Sine(kRate));
        voices.back()->SetPriority(priority);
        voices.back()->Play();
    }
    EXPECT_EQ(engine.activeVoices(), 3);

    auto important = engine.CreateVoice();
    important->SetClip(Sine(kRate));
    important->SetPriority(0);
    important->Play();
    EXPECT_TRUE(important->isPlaying());
    EXPECT_TRUE(voices[0]->isPlaying());
    EXPECT_FALSE(voices[1]->isPlaying()) << "the first started of the two least important";
    EXPECT_TRUE(voices[2]->isPlaying());

    auto unimportant = engine.CreateVoice();
    unimportant->SetClip(Sine(kRate));
    // A newcomer less important than all the active voices is refused, and none of them is stopped
    // for it.
    unimportant->SetPriority(256);
    unimportant->Play();
    EXPECT_FALSE(unimportant->isPlaying()) << "every playing voice matters more";
    EXPECT_EQ(engine.activeVoices(), 3);

    voices[2]->Pause();
    auto equal = engine.CreateVoice();
    equal->SetClip(Sine(kRate));
    equal->SetPriority(200);
    // The newcomer only equals the weakest active voice, and that is enough to replace it. The
    // active voices at this point have priorities 10, 200 and 0.
    equal->Play();
    EXPECT_TRUE(equal->isPlaying());
    EXPECT_FALSE(voices[2]->isPaused()) << "a paused voice holds its place, and can lose it";
}

TEST(AudioEngine, ListenerPauseHoldsAllButTheVoicesThatIgnoreIt) {
    AudioEngine engine;
    auto held = engine.CreateVoice();
    auto free = engine.CreateVoice();
    for (auto* voice : {held.get(), free.get()}) {
        voice->SetClip(Ramp(1000));
        voice->Play();
    }
    // The exemption also works when set after Play, as long as it is in place before the mix.
    free->SetIgnoreListenerPause(true);
    engine.SetPaused(true);
    (void)Mix(engine, 100);
    EXPECT_EQ(held->timeSamples(), 0);
    EXPECT_EQ(free->timeSamples(), 100);
    // The listener pause holds the position but is not a pause of the voice itself, so the held
    // voice still counts as playing.
    EXPECT_TRUE(held->isPlaying());
}

TEST(AudioEngine, VoicesOutlivingTheirEngineAreSilentAndHarmless) {
    std::unique_ptr<Runtime::AudioVoice> voice;
    {
        // The inner scope destroys the engine while the voice is still owned outside it.
        AudioEngine engine;
        voice = engine.CreateVoice();
        voice->SetClip(Ramp(100));
        voice->Play();
    }
    EXPECT_FALSE(voice->isPlaying());
    voice->Play();
    EXPECT_FALSE(voice->isPlaying());
    // Starts from non-zero values, so the check fails if the call leaves its outputs untouched.
    float left = 1.0f, right = 1.0f;
    voice->CurrentGains(left, right);
    EXPECT_EQ(left + right, 0.0f);
}

} // namespace
