#pragma once

#include "core/base/Event.h"
#include "core/services/ICoreServiceBase.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Runtime {
class AudioBus;
class ResourceBundle;
} // namespace Runtime

namespace Velmora::Audio {

// The three kinds of sound; each has its own volume, mute and list of live sounds.
enum class SoundType : std::int32_t {
    Sfx = 0,
    Music = 1,
    Voice = 2,
};

// A second enum with the same members, kept for stored data; the audio code does not read it.
enum class AudioType : std::int32_t {
    Sfx = 0,
    Music = 1,
    Voice = 2,
};

// A mixer group of the current audio output; empty means the master group.
using AudioMixerGroup = Runtime::AudioBus*;
using SceneObject = Runtime::Ref<Runtime::GameObject>;
using PlaybackEndedCallback = std::function<void()>;

// The window a spectrum read-out is taken with.
enum class FFTWindow : std::int32_t {
    Rectangular = 0,
    Triangle = 1,
    Hamming = 2,
    Hanning = 3,
    Blackman = 4,
    BlackmanHarris = 5,
};

// One playing sound, as the audio service hands it out. Without an element (the handle could not
// get one, or it was destroyed) the element settings read false or 0 and writes do nothing.
class ICoreAudioSource {
public:
    virtual ~ICoreAudioSource() = default;

    [[nodiscard]] virtual const std::string& Key() const = 0;
    // After the last sound of the handle's sequence has ended.
    [[nodiscard]] virtual Event<>& SoundPlaybackStopped() = 0;
    // When a clip that arrives later (from the read-only assets folder) is set.
    [[nodiscard]] virtual Event<>& ClipLoaded() = 0;
    [[nodiscard]] virtual bool IsPlaying() const = 0;
    [[nodiscard]] virtual bool IsPaused() const = 0;
    [[nodiscard]] virtual float Volume() const = 0;
    virtual void Volume(float volume) = 0;
    [[nodiscard]] virtual float Time() const = 0;
    virtual void Time(float seconds) = 0;
    [[nodiscard]] virtual float SpatialBlend() const = 0;
    virtual void SpatialBlend(float blend) = 0;
    [[nodiscard]] virtual bool Spatialize() const = 0;
    virtual void Spatialize(bool spatialize) = 0;
    [[nodiscard]] virtual float Pitch() const = 0;
    virtual void Pitch(float pitch) = 0;
    [[nodiscard]] virtual bool Loop() const = 0;
    virtual void Loop(bool loop) = 0;
    [[nodiscard]] virtual bool Mute() const = 0;
    virtual void Mute(bool mute) = 0;
    [[nodiscard]] virtual bool IgnoreListenerPause() const = 0;
    virtual void IgnoreListenerPause(bool ignore) = 0;
    [[nodiscard]] virtual const std::string& Tag() const = 0;
    virtual void Tag(std::string tag) = 0;
    [[nodiscard]] virtual SceneObject GetSceneObject() const = 0;
    [[nodiscard]] Runtime::AudioClipPtr clip() const { return Clip(); }
    [[nodiscard]] virtual Runtime::AudioClipPtr Clip() const = 0;

    virtual void Play() = 0;
    virtual void Play(PlaybackEndedCallback callback) = 0;
    virtual void Play(float startTime) = 0;
    virtual void Play(PlaybackEndedCallback callback, float startTime) = 0;
    virtual void FadeIn(float fadeTime) = 0;
    virtual void FadeIn(float fadeTime, PlaybackEndedCallback playbackEnded) = 0;
    virtual void FadeOut(float fadeTime) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual void SetAudioMixerGroup(AudioMixerGroup mixerGroup) = 0;
    virtual void ResetAudioMixerGroup() = 0;

    [[nodiscard]] virtual std::int32_t timeSamples() const = 0;
    virtual void timeSamples(std::int32_t samples) = 0;
    // This mixer has no analyser: the samples are left as they are.
    virtual void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) = 0;
};

using CoreAudioSourcePtr = std::shared_ptr<ICoreAudioSource>;

class IPredefinedSound {
public:
    virtual ~IPredefinedSound() = default;
    virtual void Play() = 0;
    virtual void Play(PlaybackEndedCallback playbackEndedCallback) = 0;
};

class IPredefinedSounds {
public:
    virtual ~IPredefinedSounds() = default;
    [[nodiscard]] virtual IPredefinedSound& ButtonClick() = 0;
};

// Sounds by configured key, volumes and mutes, published as Core::Audio. A request for a key that
// is not configured returns nothing. Main thread only.
class IAudioService : public virtual ICoreService {
public:
    using KeysLoaded = std::function<void(std::optional<std::vector<std::string>>)>;

    [[nodiscard]] virtual Event<const std::string&, bool>& MutedAudioWithTag() = 0;
    [[nodiscard]] virtual Event<SoundType, bool>& MutedAudioType() = 0;
    [[nodiscard]] virtual Event<bool>& MutedAllAudio() = 0;

    // Managed sounds: played on a pooled element that goes back when the playback has ended.
    virtual CoreAudioSourcePtr Play(const std::string& key) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, PlaybackEndedCallback playbackEndedCallback) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, float startTime) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, float startTime, AudioMixerGroup mixerGroup) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup,
                                    PlaybackEndedCallback playbackEndedCallback) = 0;
    // At the scene object, following it; an empty one is a programming error and plays nothing.
    virtual CoreAudioSourcePtr Play(const std::string& key, SceneObject sceneObject) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup,
                                    SceneObject sceneObject) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, SceneObject sceneObject,
                                    PlaybackEndedCallback playbackEndedCallback) = 0;
    virtual CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup,
                                    SceneObject sceneObject, PlaybackEndedCallback playbackEndedCallback) = 0;

    // Starts from silence and rises to the sound's volume over `fadeTime` seconds. An empty scene
    // object plays a flat pooled sound.
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime,
                                      PlaybackEndedCallback playbackEndedCallback) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                      PlaybackEndedCallback playbackEndedCallback) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, SceneObject sceneObject) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                      SceneObject sceneObject) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, SceneObject sceneObject,
                                      PlaybackEndedCallback playbackEndedCallback) = 0;
    virtual CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                      SceneObject sceneObject,
                                      PlaybackEndedCallback playbackEndedCallback) = 0;

    // Unmanaged sounds: their element lives until DeleteCoreAudioSource.
    virtual CoreAudioSourcePtr GetAudioSource(const std::string& key) = 0;
    virtual CoreAudioSourcePtr GetAudioSource(const std::string& key, AudioMixerGroup mixerGroup) = 0;
    virtual CoreAudioSourcePtr GetAudioSource(const std::string& key, SceneObject sceneObject) = 0;
    virtual CoreAudioSourcePtr GetAudioSource(const std::string& key, SceneObject sceneObject,
                                              AudioMixerGroup mixerGroup) = 0;

    [[nodiscard]] virtual IPredefinedSounds* PredefinedSounds() = 0;
    // Tears down an unmanaged handle and always clears the caller's reference.
    virtual void DeleteCoreAudioSource(CoreAudioSourcePtr& handle) = 0;

    virtual void SetMute(bool isMuted) = 0;
    virtual void SetMute(bool isMuted, float fadeTime) = 0;
    virtual void SetMute(bool isMuted, SoundType soundType) = 0;
    virtual void SetMute(bool isMuted, SoundType soundType, float fadeTime) = 0;
    virtual void SetMute(bool isMuted, const std::string& tag) = 0;
    virtual void SetMute(bool isMuted, const std::string& tag, float fadeTime) = 0;
    virtual void SetTemporaryMute(bool mute) = 0;
    virtual void SetTemporaryMute(bool mute, float fadeTime) = 0;
    // Counted: every mute needs its own unmute before the sound comes back. Never stored.
    virtual void SetMuteTemporary(bool mute) = 0;
    virtual void SetMuteTemporary(bool mute, float fadeTime) = 0;
    [[nodiscard]] virtual bool IsMuted() = 0;
    [[nodiscard]] virtual bool IsMuted(SoundType soundType) = 0;
    [[nodiscard]] virtual bool IsMuted(const std::string& tag) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetVolume(float volume, SoundType soundType) = 0;
    virtual void SetVolume(float volume, const std::string& tag) = 0;
    [[nodiscard]] virtual float GetVolume() = 0;
    [[nodiscard]] virtual float GetVolume(SoundType soundType) = 0;
    [[nodiscard]] virtual float GetVolume(const std::string& tag) = 0;

    // Clips of the "ResourceBundle" sounds found in the bundle, kept by sound key until unloaded.
    virtual std::optional<std::vector<std::string>>
    LoadResourceBundleSounds(const std::shared_ptr<Runtime::ResourceBundle>& bundle) = 0;
    virtual void LoadResourceBundleSoundsAsync(const std::shared_ptr<Runtime::ResourceBundle>& bundle,
                                               KeysLoaded audioAssetsLoaded) = 0;
    virtual void UnloadResourceBundleSounds(const std::vector<std::string>& keys) = 0;
    virtual void SetGlobalAudioMixerGroup(AudioMixerGroup group) = 0;
    virtual void ResetOutputAudioMixerGroup() = 0;
};

// Former name.
class IAudioModule : public IAudioService {};

} // namespace Velmora::Audio
