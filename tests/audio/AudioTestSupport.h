/*
 * Gives audio tests a running sound system that needs no audio device. AudioWorld writes a
 * configuration and tones into a temporary folder, makes that folder current, then starts the
 * audio service on a test host whose frames pace the output. Tests act through its public members;
 * Capture runs frames and returns the mix, which Rms can measure. Current resources, configuration
 * cache and property store are process-wide, so the destructor restores or clears them.
 */
#pragma once

#include "audio/AudioProperties.h"
#include "audio/AudioService.h"
#include "audio/AudioTypes.h"
#include "core/config/ConfigTools.h"
#include "core/host/BehaviourHostService.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataTypes.h"
#include "runtime/audio/AudioOutput.h"
#include "runtime/audio/WavFormat.h"
#include "runtime/platform/Resources.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace Testing {

// Stored audio settings kept in memory, shared per key, as the data service keeps them.
class MemoryAudioStore final : public Velmora::Audio::IAudioPropertyStore {
public:
    std::shared_ptr<Velmora::SmartProperty<float>> GetFloat(const std::string& key, float value) override {
        return Get(floats, key, value);
    }
    std::shared_ptr<Velmora::SmartProperty<std::int32_t>> GetInt(const std::string& key,
                                                                 std::int32_t value) override {
        return Get(ints, key, value);
    }
    std::shared_ptr<Velmora::SmartProperty<bool>> GetBool(const std::string& key, bool value) override {
        return Get(bools, key, value);
    }

    template <typename T> using Map = std::map<std::string, std::shared_ptr<Velmora::SmartProperty<T>>>;
    Map<float> floats;
    Map<std::int32_t> ints;
    Map<bool> bools;

private:
    template <typename T>
    static std::shared_ptr<Velmora::SmartProperty<T>> Get(Map<T>& map, const std::string& key, T value) {
        // Indexing creates an empty slot for a new key, and the default only fills that slot.
        // GetFloat("v", 0.9f) followed by GetFloat("v", 0.2f) returns the same property twice,
        // still at 0.9 unless it was changed.
        auto& slot = map[key];
        if (!slot)
            slot = std::make_shared<Velmora::SmartProperty<T>>(value);
        return slot;
    }
};

// The core, data and audio modules in the global registry, once per test program.
inline void RegisterFrameworkTypes() {
    // A function-local static is initialized once even if threads race, and an inline function
    // shares it between all source files that include this header.
    static const bool registered = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        Velmora::Data::RegisterDataTypes(Velmora::TypeRegistry::Global());
        Velmora::Audio::RegisterAudioTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
}

// Writes a mono 48 kHz tone of 440 Hz at amplitude 0.5.
inline void WriteTone(const std::filesystem::path& path, double seconds) {
    Runtime::WavFileWriter writer;
    if (!writer.Open(path, 1, 48000, nullptr))
        return;
    // At 48000 samples a second, 1.0 s gives 48000 samples with 440 whole periods and 0.1 s gives
    // 4800 with 44, so a looped tone meets its start without a jump.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 48000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(
                                std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48000.0));
    writer.Write(samples);
    (void)writer.Close();
}

// A headless run with the framework's audio: a resources folder holding `document` as
// "Core/config.json" and a looping 440 Hz tone at amplitude 0.5 as "Sounds/tone", the null sink
// paced by the test host's frames, the behaviour host and an initialized audio service.
class AudioWorld {
public:
    explicit AudioWorld(std::string_view document, Velmora::Audio::IAudioPropertyStore* store = nullptr)
        : previous_(Runtime::CurrentResources()) {
        RegisterFrameworkTypes();
        std::filesystem::create_directories(dir_ / "Core");
        std::filesystem::create_directories(dir_ / "Sounds");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the configuration is loaded.
        std::ofstream(dir_ / "Core" / "config.json", std::ios::binary) << document;
        WriteTone(dir_ / "Sounds" / "tone.wav", 1.0);
        WriteTone(dir_ / "Sounds" / "short.wav", 0.1);
        Runtime::SetCurrentResources(Runtime::Resources(dir_.Path()));
        (void)Velmora::Config::ConfigTools::LoadConfig(true);
        Velmora::Audio::AudioProperties::SetPersistentStore(store);
        output.Attach(host.app());
        hostService.Initialize();
        service = std::make_unique<Velmora::Audio::AudioService>();
        service->SetBehaviourHost(&hostService);
        service->Initialize();
    }
    ~AudioWorld() {
        // The service goes first, while the behaviour host it was given is still initialized. A
        // test may already have deinitialized the service, hence the check.
        if (service && service->IsInitialized())
            service->Deinitialize();
        service.reset();
        hostService.Deinitialize();
        Velmora::Audio::AudioProperties::SetPersistentStore(nullptr);
        Velmora::Config::ConfigTools::ResetConfigCache();
        Runtime::SetCurrentResources(previous_);
    }
    AudioWorld(const AudioWorld&) = delete;
    AudioWorld& operator=(const AudioWorld&) = delete;

    // The mix of the next `frames` frames, left and right interleaved.
    std::vector<float> Capture(int frames) {
        const auto file = dir_ / "capture.wav";
        std::string error;
        if (!output.StartCapture(file, error))
            return {};
        // The capture must be stopped before the file is read back. A failed start, stop or decode
        // gives an empty vector, for which Rms returns 0.0 just as for silence.
        host.RunFrames(frames);
        if (!output.StopCapture(error))
            return {};
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        auto clip = Runtime::DecodeAudioClip(bytes, ".wav", "capture");
        if (!clip)
            return {};
        const auto data = clip.clip->data();
        return {data.begin(), data.end()};
    }

    // Root mean square over [from, to). The positions are sample indices, so in a stereo capture
    // frame 100 starts at index 200. `to` is cut to the size, and an empty range gives 0.0 instead
    // of dividing by zero. Whole sine periods at amplitude 0.5 give about 0.354.
    [[nodiscard]] static double Rms(const std::vector<float>& samples, std::size_t from = 0,
                                    std::size_t to = std::string::npos) {
        to = std::min(to, samples.size());
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    }

    Runtime::TestHost host;
    Runtime::AudioOutput output{std::make_unique<Runtime::NullAudioSink>()};
    Velmora::Engine::BehaviourHostService hostService;
    std::unique_ptr<Velmora::Audio::AudioService> service;

private:
    TempDir dir_;
    Runtime::Resources previous_;
};

} // namespace Testing
