// Mixing one second of audio (48 000 stereo frames, in the 800-frame blocks of a 60 fps run)
// with 32 voices playing at once, every one resampled: clips at 44.1 and 22.05 kHz, mono and
// stereo, pitches from 0.5 to 1.75 (two backwards), some positioned around the listener, all
// routed through a group tree. "x_realtime" is how many seconds of audio one second of mixing
// makes.
#include "runtime/audio/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace Runtime;

constexpr int kVoices = 32;
constexpr int kBlock = 800;

AudioClipPtr Tone(int channels, int rate, double hertz) {
    const int frames = rate * 2;
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i) * channels + c] =
                0.1f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * (c + 1) * i / rate));
    return std::make_shared<const AudioClip>("tone", channels, rate, std::move(samples));
}

void BM_Mix32ResampledVoicesForOneSecond(benchmark::State& state) {
    AudioEngine engine;
    AudioBus& sfx = engine.CreateBus("Sfx");
    AudioBus& weapons = engine.CreateBus("Weapons", &sfx);
    weapons.SetPitch(1.01f);
    const AudioClipPtr clips[] = {Tone(1, 44100, 220.0), Tone(2, 44100, 330.0), Tone(1, 22050, 440.0),
                                  Tone(2, 22050, 550.0)};
    std::vector<std::unique_ptr<AudioVoice>> voices;
    for (int i = 0; i < kVoices; ++i) {
        auto voice = engine.CreateVoice();
        voice->SetClip(clips[i % 4]);
        voice->SetLoop(true);
        voice->SetPitch((i % 11 == 3 ? -1.0f : 1.0f) * (0.5f + 0.04f * static_cast<float>(i)));
        voice->SetVolume(0.5f);
        voice->SetOutput(i % 2 == 0 ? &weapons : &sfx);
        if (i % 3 == 0) {
            voice->SetSpatialBlend(1.0f);
            voice->SetPosition({static_cast<float>(i) - 16.0f, 0.0f, 5.0f});
        }
        voice->Play();
        voices.push_back(std::move(voice));
    }
    std::vector<float> block(kBlock * AudioEngine::kChannels);
    for (auto _ : state) {
        for (int frame = 0; frame < AudioEngine::kSampleRate / kBlock; ++frame) {
            engine.Mix(block);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * AudioEngine::kSampleRate * kVoices);
}
BENCHMARK(BM_Mix32ResampledVoicesForOneSecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
