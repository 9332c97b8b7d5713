#pragma once

#include "runtime/audio/AudioBus.h"
#include "runtime/audio/AudioVoice.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// What an exposed mixer parameter controls on its group.
enum class AudioBusParameter : int {
    Volume = 0, // in decibels, as mixers show them: 0 dB is the group's full volume, -80 dB silence
    Pitch = 1,  // playback-rate factor
};

// The mixer: voices summed into 48 kHz stereo float frames, each through its group and the tree
// of groups above it to the master group, with one listener for positioned voices. `Mix` is the
// only place time moves for voices; a sink (`AudioOutput`) calls it with as many frames as the
// device or the frame clock asks for.
//
// Main thread only, and therefore without locks: the device's thread never touches the mixer,
// it reads mixed frames from a ring (`DeviceAudioSink`). Voices are mixed in the order they were
// made, so the same calls give the same frames, bit for bit.
//
// Voice limit: at most `maxVoices` voices play (or are paused) at once. Starting one more stops
// the least important one (the highest priority number; among equals the one started first),
// unless every voice playing matters more than the new one, which then does not start.
class AudioEngine {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kDefaultMaxVoices = 32;

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    [[nodiscard]] std::unique_ptr<AudioVoice> CreateVoice();

    [[nodiscard]] AudioBus& master() { return *buses_.front(); }
    // A new group below `parent` (the master group when empty). Names need not be unique.
    AudioBus& CreateBus(std::string name, AudioBus* parent = nullptr);
    // The first group made with this name, or none.
    [[nodiscard]] AudioBus* FindBus(std::string_view name) const;

    // A named handle on one setting of a group, which callers set without knowing the group.
    // False when the name is taken.
    [[nodiscard]] bool ExposeParameter(std::string name, AudioBus& bus, AudioBusParameter parameter);
    // False for a name that was not exposed.
    [[nodiscard]] bool SetFloat(std::string_view name, float value);
    [[nodiscard]] bool GetFloat(std::string_view name, float& value) const;
    // Back to the group's neutral value (0 dB, pitch 1).
    [[nodiscard]] bool ClearFloat(std::string_view name);

    void SetListener(const glm::vec3& position, const glm::quat& rotation);
    [[nodiscard]] const glm::vec3& listenerPosition() const { return listenerPosition_; }
    [[nodiscard]] const glm::quat& listenerRotation() const { return listenerRotation_; }
    // While paused, only voices that ignore the listener's pause are heard and move on.
    void SetPaused(bool paused) { paused_ = paused; }
    [[nodiscard]] bool paused() const { return paused_; }

    [[nodiscard]] int maxVoices() const { return maxVoices_; }
    void SetMaxVoices(int voices);
    // Voices playing or paused.
    [[nodiscard]] int activeVoices() const;

    // Overwrites `interleaved` (left, right, left, ...) with the next frames of the mix.
    void Mix(std::span<float> interleaved);
    // Frames mixed since the engine was made.
    [[nodiscard]] std::int64_t mixedFrames() const { return mixedFrames_; }

private:
    friend class AudioVoice;
    struct Exposed {
        AudioBus* bus;
        AudioBusParameter parameter;
    };
    [[nodiscard]] bool Admit(AudioVoice& voice);
    void Forget(AudioVoice& voice);

    std::vector<std::unique_ptr<AudioBus>> buses_;
    std::map<std::string, Exposed, std::less<>> exposed_;
    std::vector<AudioVoice*> voices_; // in order of creation
    glm::vec3 listenerPosition_{0.0f};
    glm::quat listenerRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool paused_ = false;
    int maxVoices_ = kDefaultMaxVoices;
    std::uint64_t starts_ = 0;
    std::int64_t mixedFrames_ = 0;
};

} // namespace Runtime
