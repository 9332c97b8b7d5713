#pragma once

#include <string>

namespace Runtime {

class AudioEngine;

// A mixer group: voices routed to it, and groups below it, are scaled by its volume and played
// faster or slower by its pitch, on their way up the tree to the master group. Made and owned by
// an `AudioEngine`; a group lives as long as its engine, so a pointer to it stays valid.
class AudioBus {
public:
    AudioBus(const AudioBus&) = delete;
    AudioBus& operator=(const AudioBus&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // Empty for the master group.
    [[nodiscard]] AudioBus* parent() const { return parent_; }

    // Linear gain, 0 or more (1 leaves the sound as it is).
    [[nodiscard]] float volume() const { return volume_; }
    void SetVolume(float volume);
    // Playback-rate factor for everything routed here, 0.01 to 10.
    [[nodiscard]] float pitch() const { return pitch_; }
    void SetPitch(float pitch);

    // Products of this group's values and those of every group above it.
    [[nodiscard]] float EffectiveVolume() const;
    [[nodiscard]] float EffectivePitch() const;

private:
    friend class AudioEngine;
    AudioBus(std::string name, AudioBus* parent) : name_(std::move(name)), parent_(parent) {}

    std::string name_;
    AudioBus* parent_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
};

} // namespace Runtime
