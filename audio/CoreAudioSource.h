#pragma once

#include "audio/Supervisor.h"
#include "audio/configuration/AudioConfigNode.h"
#include "core/base/Event.h"
#include "core/facade/IAudioService.h"
#include "core/values/SmartProperty.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/routines/Routine.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Engine {
class IBehaviourHostService;
}

namespace Velmora::Audio {

class AudioService;

// One playing sound: picks the sounds of its key by their sequence, takes an element, applies the
// playback settings, loads the clip, plays it, notices its end through the supervisor and moves on
// to the next sound of the sequence or hands the element back.
//
// Managed handles (Play, FadeIn) play on a pooled element that goes back when the last sound has
// ended, and leave the service's list then. Unmanaged handles (GetAudioSource) keep their element,
// stay listed and may play again, until Destroy. Its element's volume is the product of its own
// volume and the service's factors, or 0 while something mutes it. Main thread only.
class CoreAudioSource final : public ICoreAudioSource, public std::enable_shared_from_this<CoreAudioSource> {
public:
    using SoundsData = std::vector<Configuration::SoundData>;

    // A handle stays empty (never plays) when the framework is not up or has no audio service.
    [[nodiscard]] static std::shared_ptr<CoreAudioSource>
    Create(SoundsData soundsDataList, bool shouldAudioServiceManage, const std::string& soundKey = {},
           SceneObject sceneObject = {}, AudioMixerGroup mixerGroup = nullptr, bool overwriteMixer = false,
           std::function<void(CoreAudioSource&)> onClipLoaded = {}, AudioService* service = nullptr);
    ~CoreAudioSource() override;
    CoreAudioSource(const CoreAudioSource&) = delete;
    CoreAudioSource& operator=(const CoreAudioSource&) = delete;

    [[nodiscard]] const std::string& Key() const override { return key_; }
    [[nodiscard]] Event<>& SoundPlaybackStopped() override { return soundPlaybackStopped_; }
    [[nodiscard]] Event<>& ClipLoaded() override { return clipLoaded_; }
    [[nodiscard]] bool IsPlaying() const override;
    [[nodiscard]] bool IsPaused() const override { return isPaused_; }
    [[nodiscard]] float Volume() const override { return volume_; }
    void Volume(float volume) override;
    [[nodiscard]] float Time() const override;
    void Time(float seconds) override;
    [[nodiscard]] float SpatialBlend() const override;
    void SpatialBlend(float blend) override;
    [[nodiscard]] bool Spatialize() const override;
    void Spatialize(bool spatialize) override;
    [[nodiscard]] float Pitch() const override;
    void Pitch(float pitch) override;
    [[nodiscard]] bool Loop() const override;
    void Loop(bool loop) override;
    [[nodiscard]] bool Mute() const override;
    void Mute(bool mute) override;
    [[nodiscard]] bool IgnoreListenerPause() const override;
    void IgnoreListenerPause(bool ignore) override;
    [[nodiscard]] const std::string& Tag() const override { return tag_; }
    void Tag(std::string tag) override { tag_ = std::move(tag); }
    [[nodiscard]] SceneObject GetSceneObject() const override { return sceneObject_; }
    [[nodiscard]] Runtime::AudioClipPtr Clip() const override;

    void Play() override { Play(PlaybackEndedCallback{}, 0.0f); }
    void Play(PlaybackEndedCallback callback) override { Play(std::move(callback), 0.0f); }
    void Play(float startTime) override { Play(PlaybackEndedCallback{}, startTime); }
    void Play(PlaybackEndedCallback callback, float startTime) override;
    void FadeIn(float fadeTime) override { FadeIn(fadeTime, PlaybackEndedCallback{}); }
    void FadeIn(float fadeTime, PlaybackEndedCallback playbackEnded) override;
    void FadeOut(float fadeTime) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void SetAudioMixerGroup(AudioMixerGroup mixerGroup) override;
    void ResetAudioMixerGroup() override;
    [[nodiscard]] std::int32_t timeSamples() const override;
    void timeSamples(std::int32_t samples) override;
    void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) override;

    // The group the element plays into: the handle's own when it overrides, else the service's.
    [[nodiscard]] AudioMixerGroup MixerGroup() const;
    [[nodiscard]] bool IsManagedByAudioService() const { return isManagedByAudioService_; }
    [[nodiscard]] const Configuration::SoundData& CurrentSoundData() const { return soundData_; }
    [[nodiscard]] Runtime::AudioSource* Element() const { return audioSource_.Get(); }
    // The bound service; logs an error when there is none.
    [[nodiscard]] AudioService* GetAudioService() const;

    // Used by the service.
    void UpdateVolume();
    void SetGlobalAudioMixerGroup();
    // Tears down an unmanaged handle's element (and the object it made for it); a managed handle
    // is left alone.
    void Destroy();

private:
    CoreAudioSource() = default;
    void Construct(SoundsData soundsDataList, bool shouldAudioServiceManage, const std::string& soundKey,
                   SceneObject sceneObject, AudioMixerGroup mixerGroup, bool overwriteMixer,
                   std::function<void(CoreAudioSource&)> onClipLoaded, AudioService* service);
    [[nodiscard]] SoundsData SelectSequence(SoundsData sounds, const std::string& soundKey);
    [[nodiscard]] bool AcquireElement();
    void ReturnElement();
    void SetUpSound();
    void LoadSound(std::function<void(CoreAudioSource&)> onClipLoaded);
    void OnAudioClipLoaded(Runtime::AudioClipPtr clip,
                           const std::function<void(CoreAudioSource&)>& onClipLoaded);
    void LoadFailed();
    void StartPlaying(PlaybackEndedCallback callback, float startTime);
    void SoundStoppedPlaying();
    [[nodiscard]] bool HasEnded() const;
    void StopFade();
    void PlayWithoutFadeChange(PlaybackEndedCallback callback, float startTime);
    [[nodiscard]] Runtime::AudioVoice* Voice() const;
    [[nodiscard]] Engine::IBehaviourHostService* Host() const;
    void Bind(AudioService* service) { audioService_ = service; }

    Configuration::SoundData soundData_;
    AudioService* audioService_ = nullptr;
    SoundsData clipsToPlay_;
    bool isManagedByAudioService_ = false;
    SceneObject referenceSceneObject_;
    Configuration::SequenceOfPlay sequenceOfPlay_ = Configuration::SequenceOfPlay::PlayOneSound;
    Runtime::Ref<Runtime::AudioSource> audioSource_;
    Runtime::RoutineHandle fade_;
    // The volume a running fade started from (fade-out) or rises to (fade-in).
    std::optional<float> fadeRestoreVolume_;
    PlaybackEndedCallback playCallback_;
    std::shared_ptr<SmartProperty<bool>> tagMuted_;
    std::shared_ptr<SmartProperty<float>> tagMuteFadeVolume_;
    std::shared_ptr<SmartProperty<float>> tagVolume_;
    std::shared_ptr<SmartProperty<float>> typeMuteFadeVolume_;
    float volume_ = 1.0f;
    bool overwriteAudioMixerGroup_ = false;
    AudioMixerGroup audioMixerGroup_ = nullptr;
    std::string key_;
    std::string tag_;
    SceneObject sceneObject_;
    bool madeSceneObject_ = false;
    bool isPaused_ = false;
    // The type the handle is listed under, while it is listed.
    std::optional<SoundType> listedAs_;
    // A play asked for before the clip arrived, and whether the clip cannot come.
    bool playPending_ = false;
    PlaybackEndedCallback pendingCallback_;
    float pendingStartTime_ = 0.0f;
    bool loadFailed_ = false;
    bool watched_ = false;
    Event<> soundPlaybackStopped_;
    Event<> clipLoaded_;
    ScopedConnection serviceInitialized_;
    ScopedConnection serviceDeinitialized_;
};

} // namespace Velmora::Audio
