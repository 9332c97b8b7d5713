/*
 * Mixes voices through a tree of groups and decides which voices may play. Groups are owned here,
 * while voices belong to the caller and are only listed, so each side has to tell the other when
 * it goes. Exposed parameters map a name to one setting of a group and convert between decibels
 * and the linear gain the group stores.
 */
#include "runtime/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace Runtime {
namespace {

constexpr float kSilentDecibels = -80.0f;

} // namespace

AudioEngine::AudioEngine() {
    buses_.push_back(std::unique_ptr<AudioBus>(new AudioBus("Master", nullptr)));
}

AudioEngine::~AudioEngine() {
    // Voices can outlive the engine; clearing their pointer keeps them from reaching a mixer that
    // is gone.
    for (AudioVoice* voice : voices_) {
        voice->Stop();
        voice->engine_ = nullptr;
    }
}

std::unique_ptr<AudioVoice> AudioEngine::CreateVoice() {
    std::unique_ptr<AudioVoice> voice(new AudioVoice(*this));
    voices_.push_back(voice.get());
    return voice;
}

AudioBus& AudioEngine::CreateBus(std::string name, AudioBus* parent) {
    // Held by pointer, so a group keeps its address when the vector grows. The constructor is
    // private to AudioBus and its friends, which rules out make_unique.
    buses_.push_back(
        std::unique_ptr<AudioBus>(new AudioBus(std::move(name), parent != nullptr ? parent : &master())));
    return *buses_.back();
}

AudioBus* AudioEngine::FindBus(std::string_view name) const {
    for (const auto& bus : buses_)
        if (bus->name() == name)
            return bus.get();
    return nullptr;
}

bool AudioEngine::ExposeParameter(std::string name, AudioBus& bus, AudioBusParameter parameter) {
    // A taken name keeps its first group and setting.
    return exposed_.try_emplace(std::move(name), Exposed{&bus, parameter}).second;
}

bool AudioEngine::SetFloat(std::string_view name, float value) {
    const auto found = exposed_.find(name);
    if (found == exposed_.end())
        return false;
    AudioBus& bus = *found->second.bus;
    if (found->second.parameter == AudioBusParameter::Pitch)
        bus.SetPitch(value);
    else
        bus.SetVolume(value <= kSilentDecibels ? 0.0f : std::pow(10.0f, value / 20.0f));
    return true;
}

bool AudioEngine::GetFloat(std::string_view name, float& value) const {
    const auto found = exposed_.find(name);
    if (found == exposed_.end())
        return false;
    const AudioBus& bus = *found->second.bus;
    if (found->second.parameter == AudioBusParameter::Pitch)
        value = bus.pitch();
    else
        value = bus.volume() > 0.0f ? std::max(20.0f * std::log10(bus.volume()), kSilentDecibels)
                                    : kSilentDecibels;
    return true;
}

bool AudioEngine::ClearFloat(std::string_view name) {
    const auto found = exposed_.find(name);
    return found != exposed_.end() &&
           SetFloat(name, found->second.parameter == AudioBusParameter::Pitch ? 1.0f : 0.0f);
}

void AudioEngine::SetListener(const glm::vec3& position, const glm::quat& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = glm::normalize(rotation);
}

void AudioEngine::SetMaxVoices(int voices) {
    // At least one, so that Admit has found a voice to stop whenever the limit is reached.
    maxVoices_ = std::max(voices, 1);
}

int AudioEngine::activeVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const AudioVoice* v) { return v->playing_; }));
}

bool AudioEngine::Admit(AudioVoice& voice) {
    AudioVoice* victim = nullptr;
    int active = 0;
    for (AudioVoice* other : voices_) {
        // The voice asking is not counted, so starting it again never costs another voice its
        // place.
        if (other == &voice || !other->playing_)
            continue;
        ++active;
        if (victim == nullptr || other->priority_ > victim->priority_ ||
            (other->priority_ == victim->priority_ && other->startSerial_ < victim->startSerial_))
            victim = other;
    }
    if (active < maxVoices_)
        return true;
    // With a limit of 2 and priorities 10 and 200 playing, a new 100 stops the 200, while a new
    // 250 is refused. An equal priority replaces the older voice.
    if (victim->priority_ < voice.priority_)
        return false;
    victim->Stop();
    return true;
}

void AudioEngine::Forget(AudioVoice& voice) {
    // The voice must still be listed, since erasing the end iterator is undefined.
    voices_.erase(std::find(voices_.begin(), voices_.end(), &voice));
}

void AudioEngine::Mix(std::span<float> interleaved) {
    // Cleared even when nothing plays, so the sink gets silence and not the previous block.
    std::fill(interleaved.begin(), interleaved.end(), 0.0f);
    const int frames = static_cast<int>(interleaved.size() / kChannels);
    if (frames == 0)
        return;
    for (AudioVoice* voice : voices_)
        voice->MixInto(interleaved.data(), frames);
    mixedFrames_ += frames;
}

} // namespace Runtime
