#pragma once

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioRolloff.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace Runtime {

class AudioBus;
class AudioEngine;

// One audio element: a clip played into the mix with its own volume, pitch, loop, mute,
// priority, stereo pan, 3D settings and output group. Made by `AudioEngine::CreateVoice`; main
// thread only. A voice outliving its engine keeps its settings and plays nothing.
//
// Position: `time` in seconds and `timeSamples` in frames of the clip. Pitch is a playback-rate
// factor (-3 to 3) applied by resampling, times the pitch of the output group and its parents;
// a negative pitch plays backwards (start it at `samples() - 1` to hear the clip reversed).
// A voice that runs off the end of its clip (either end) stops and goes back to position 0,
// unless it loops, in which case it wraps around.
//
// 3D: `spatialBlend` 0 plays the voice flat (only `stereoPan`), 1 fully positioned: the gain of
// the roll-off curve between `minDistance` and `maxDistance`, and a pan from the listener's
// right-left axis, narrowed by `spread` (180 degrees or more: no pan). Values between blend the
// two. Doppler level, reverb-zone mix and the bypass flags are kept for callers; this mixer has
// no Doppler shift, reverb or effects for them to act on.
class AudioVoice {
public:
    static constexpr int kDefaultPriority = 128;
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    [[nodiscard]] const AudioClipPtr& clip() const { return clip_; }
    // Stops the voice and moves it to position 0.
    void SetClip(AudioClipPtr clip);

    // From the current position (0 after a stop or the end); a playing voice starts over.
    // A disabled voice or one without a clip does not start; when the engine's voice limit is
    // reached, the least important voice stops for this one (see `AudioEngine`), or this one
    // stays stopped when all the others matter more.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Playing, and neither paused nor stopped (a voice muted or at volume 0 is still playing).
    [[nodiscard]] bool isPlaying() const { return playing_ && !paused_; }
    [[nodiscard]] bool isPaused() const { return playing_ && paused_; }

    [[nodiscard]] double time() const;
    // Seconds from the clip's start; outside the clip (or without one) nothing changes.
    void SetTime(double seconds);
    [[nodiscard]] std::int64_t timeSamples() const;
    void SetTimeSamples(std::int64_t frames);

    [[nodiscard]] float volume() const { return volume_; }
    void SetVolume(float volume); // 0..1
    [[nodiscard]] float pitch() const { return pitch_; }
    void SetPitch(float pitch); // -3..3
    [[nodiscard]] bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    [[nodiscard]] bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    // 0 matters most, 256 least.
    [[nodiscard]] int priority() const { return priority_; }
    void SetPriority(int priority);
    [[nodiscard]] float stereoPan() const { return stereoPan_; }
    void SetStereoPan(float pan); // -1 left .. 1 right

    [[nodiscard]] float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend); // 0..1
    [[nodiscard]] const glm::vec3& position() const { return position_; }
    void SetPosition(const glm::vec3& position) { position_ = position; }
    [[nodiscard]] float minDistance() const { return minDistance_; }
    void SetMinDistance(float distance);
    [[nodiscard]] float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float distance);
    [[nodiscard]] AudioRolloffMode rolloffMode() const { return rolloffMode_; }
    void SetRolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }
    [[nodiscard]] float spread() const { return spread_; }
    void SetSpread(float degrees); // 0..360
    [[nodiscard]] float dopplerLevel() const { return dopplerLevel_; }
    void SetDopplerLevel(float level);
    [[nodiscard]] float reverbZoneMix() const { return reverbZoneMix_; }
    void SetReverbZoneMix(float mix);
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    bool spatialize = false;

    // Keeps playing while the engine's listener is paused.
    [[nodiscard]] bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void SetIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }
    // A disabled voice is stopped and cannot be played.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The group it plays into; empty means the master group.
    [[nodiscard]] AudioBus* output() const { return output_; }
    void SetOutput(AudioBus* bus) { output_ = bus; }

    // The gains this voice gets now (left, right), from volume, mute, groups and position.
    void CurrentGains(float& left, float& right) const;

private:
    friend class AudioEngine;
    explicit AudioVoice(AudioEngine& engine) : engine_(&engine) {}
    // Adds `frames` frames of this voice to `out` and moves it on.
    void MixInto(float* out, int frames);
    template <int Channels>
    void Render(float* out, int frames, double step, float fromL, float fromR, float toL, float toR);

    AudioEngine* engine_;
    AudioClipPtr clip_;
    AudioBus* output_ = nullptr;
    double cursor_ = 0.0; // in clip frames
    bool playing_ = false;
    bool paused_ = false;
    bool enabled_ = true;
    bool loop_ = false;
    bool mute_ = false;
    bool ignoreListenerPause_ = false;
    bool freshStart_ = false; // the next mix starts at the target gain instead of ramping to it
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    int priority_ = kDefaultPriority;
    float stereoPan_ = 0.0f;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
    float spread_ = 0.0f;
    float dopplerLevel_ = 1.0f;
    float reverbZoneMix_ = 1.0f;
    glm::vec3 position_{0.0f};
    float appliedLeft_ = 0.0f; // gains at the end of the last mix, ramped from to avoid clicks
    float appliedRight_ = 0.0f;
    std::uint64_t startSerial_ = 0; // order of starts, for stealing the oldest among equals
};

} // namespace Runtime
