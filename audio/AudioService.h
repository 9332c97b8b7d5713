/*
 * Decides how loud each listed sound is, and holds the live handles, the master and temporary fade
 * factors and the element pools. A volume setter writes a stored property, then UpdateVolume,
 * UpdateMasterVolume or RefreshTag walks the lists in soundTypesAs_ and has the handles work out
 * their volume again. A fade does the same from a routine, once per frame, after the call that
 * starts it has stopped an earlier fade of the same target, so two routines do not move one
 * factor. The lists are empty before initialization, so a setter called earlier has no handle to
 * reach.
 */
#pragma once

#include "audio/AudioPools.h"
#include "audio/CoreAudioSource.h"
#include "audio/ResourceBundleSoundLoader.h"
#include "audio/configuration/AudioConfigNode.h"
#include "core/facade/IAudioService.h"
#include "core/services/AsyncCoreService.h"
#include "core/utility/Semaphore.h"
#include "core/values/SmartProperty.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Engine {
// A forward declaration is enough, because this header just stores and passes a pointer; code that
// calls the host includes the full interface.
class IBehaviourHostService;
}

namespace Velmora::Audio {

// Incomplete here although a unique_ptr member owns one, so the constructor and destructor have to
// be defined where the full type is known.
class DataServiceAudioPropertyStore;

// The framework's audio service: sounds by configured key (groups first), handles listed per
// sound type, the two element pools, the global mixer group, sounds from resource bundles, and
// the stored volumes and mutes with their fades and the counted temporary mute. While it runs, the
// stored settings are properties of the framework's data service, unless a store was installed
// before its start.
//
// A handle's element volume is the product of its own volume, the type's and master volumes, the
// tag's volume and fade factor, the type's fade factor, the master fade factor and the temporary
// mute factor; any stored mute of master, type or tag, or a held temporary mute at 0, silences it.
// Fades run on the behaviour host, one step per frame of real time, each step at most
// `maximumFadeStepInFrames` target frames long. Main thread only.
class AudioService final : public AsyncCoreService, public IAudioService {
public:
    // Null is not a way to leave the scene object out: the message sends callers to the overloads
    // without that parameter.
    static constexpr const char* NullSceneObjectException =
        "Referenced SceneObject is null. Pass not null argument or use member with a different signature.";

    AudioService();
    ~AudioService() override;
    // Fade routines work through this object's address and the pools have a single owner, so the
    // service is not copied, nor moved, since no move is declared.
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // The host that runs fades and routines; Core::BehaviourHost() when none is set.
    void SetBehaviourHost(Engine::IBehaviourHostService* host) { host_ = host; }
    // The result can be null; Start() and Stop() test it before use, and new callers need to do
    // the same.
    [[nodiscard]] Engine::IBehaviourHostService* Host() const;

    // Shared by every instance for the life of the process.
    [[nodiscard]] static const std::shared_ptr<Configuration::AudioConfigNode>& ConfigNode();
    [[nodiscard]] static bool ApplicationPaused();
    [[nodiscard]] static bool ApplicationFocused();

    // Returns the service's own event by reference, so listeners connect to the very object that
    // SetMute raises.
    [[nodiscard]] Event<const std::string&, bool>& MutedAudioWithTag() override { return mutedAudioWithTag_; }
    [[nodiscard]] Event<SoundType, bool>& MutedAudioType() override { return mutedAudioType_; }
    [[nodiscard]] Event<bool>& MutedAllAudio() override { return mutedAllAudio_; }

    // The overloads differ just in which of start time, mixer group, scene object and end callback
    // the caller supplies.
    CoreAudioSourcePtr Play(const std::string& key) override;
    CoreAudioSourcePtr Play(const std::string& key, PlaybackEndedCallback playbackEndedCallback) override;
    CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup) override;
    CoreAudioSourcePtr Play(const std::string& key, float startTime) override;
    CoreAudioSourcePtr Play(const std::string& key, float startTime, AudioMixerGroup mixerGroup) override;
    CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup,
                            PlaybackEndedCallback playbackEndedCallback) override;
    CoreAudioSourcePtr Play(const std::string& key, SceneObject sceneObject) override;
    CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup,
                            SceneObject sceneObject) override;
    CoreAudioSourcePtr Play(const std::string& key, SceneObject sceneObject,
                            PlaybackEndedCallback playbackEndedCallback) override;
    CoreAudioSourcePtr Play(const std::string& key, AudioMixerGroup mixerGroup, SceneObject sceneObject,
                            PlaybackEndedCallback playbackEndedCallback) override;

    // The float after the key is a duration here but a start position in Play, so changing a call
    // from one to the other changes what the number means.
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime,
                              PlaybackEndedCallback playbackEndedCallback) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                              PlaybackEndedCallback playbackEndedCallback) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, SceneObject sceneObject) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                              SceneObject sceneObject) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, SceneObject sceneObject,
                              PlaybackEndedCallback playbackEndedCallback) override;
    CoreAudioSourcePtr FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                              SceneObject sceneObject, PlaybackEndedCallback playbackEndedCallback) override;

    CoreAudioSourcePtr GetAudioSource(const std::string& key) override;
    CoreAudioSourcePtr GetAudioSource(const std::string& key, AudioMixerGroup mixerGroup) override;
    CoreAudioSourcePtr GetAudioSource(const std::string& key, SceneObject sceneObject) override;
    // The mixer group comes after the scene object here, but before it in Play and FadeIn.
    CoreAudioSourcePtr GetAudioSource(const std::string& key, SceneObject sceneObject,
                                      AudioMixerGroup mixerGroup) override;

    // Can be null, as predefinedSounds_ starts out that way, so test it before use.
    [[nodiscard]] IPredefinedSounds* PredefinedSounds() override { return predefinedSounds_; }
    void DeleteCoreAudioSource(CoreAudioSourcePtr& handle) override;

    // The forms without a fade time pass 0, which takes the instant path: the mute is stored
    // within the call and no routine is started.
    void SetMute(bool isMuted) override { SetMute(isMuted, 0.0f); }
    void SetMute(bool isMuted, float fadeTime) override;
    void SetMute(bool isMuted, SoundType soundType) override { SetMute(isMuted, soundType, 0.0f); }
    void SetMute(bool isMuted, SoundType soundType, float fadeTime) override;
    void SetMute(bool isMuted, const std::string& tag) override { SetMute(isMuted, tag, 0.0f); }
    void SetMute(bool isMuted, const std::string& tag, float fadeTime) override;
    // SetTemporaryMute and SetMuteTemporary are two names for one counter, so a mute taken through
    // either can be given back through the other.
    void SetTemporaryMute(bool mute) override { SetMuteTemporary(mute, 0.0f); }
    void SetTemporaryMute(bool mute, float fadeTime) override { SetMuteTemporary(mute, fadeTime); }
    void SetMuteTemporary(bool mute) override { SetMuteTemporary(mute, 0.0f); }
    void SetMuteTemporary(bool mute, float fadeTime) override;
    [[nodiscard]] bool IsMuted() override;
    [[nodiscard]] bool IsMuted(SoundType soundType) override;
    [[nodiscard]] bool IsMuted(const std::string& tag) override;
    void SetVolume(float volume) override { MasterVolume(volume); }
    void SetVolume(float volume, SoundType soundType) override;
    void SetVolume(float volume, const std::string& tag) override;
    [[nodiscard]] float GetVolume() override { return MasterVolume(); }
    [[nodiscard]] float GetVolume(SoundType soundType) override;
    [[nodiscard]] float GetVolume(const std::string& tag) override;

    // Test the optional before reading it. The keys have the form UnloadResourceBundleSounds
    // takes, so keep them if the sounds are to be unloaded later.
    std::optional<std::vector<std::string>>
    LoadResourceBundleSounds(const std::shared_ptr<Runtime::ResourceBundle>& bundle) override;
    void LoadResourceBundleSoundsAsync(const std::shared_ptr<Runtime::ResourceBundle>& bundle,
                                       KeysLoaded audioAssetsLoaded) override;
    void UnloadResourceBundleSounds(const std::vector<std::string>& keys) override;
    void SetGlobalAudioMixerGroup(AudioMixerGroup group) override;
    // Null stands for no global group, which is also the value audioMixerGroup_ starts with.
    void ResetOutputAudioMixerGroup() override { SetOutputAudioMixerGroupInternal(nullptr); }

    // The volumes behind the product (stored, so they survive restarts).
    [[nodiscard]] float MasterVolume() const;
    // Clamps to 0..1 before storing, so 1.4 is kept as 1, then refreshes the handles of all types,
    // since the master volume is a factor in each of them.
    void MasterVolume(float volume);
    // The reads use TypeVolume because GetVolume is not const; the writes share SetVolume and with
    // it the clamping and the refresh.
    [[nodiscard]] float SfxVolume() const { return TypeVolume(SoundType::Sfx); }
    void SfxVolume(float volume) { SetVolume(volume, SoundType::Sfx); }
    [[nodiscard]] float MusicVolume() const { return TypeVolume(SoundType::Music); }
    void MusicVolume(float volume) { SetVolume(volume, SoundType::Music); }
    [[nodiscard]] float VoiceVolume() const { return TypeVolume(SoundType::Voice); }
    void VoiceVolume(float volume) { SetVolume(volume, SoundType::Voice); }
    // Kept apart from the master volume, so a fade leaves the stored setting alone: with master at
    // 0.8 and a fade half done, the product is 0.8 * 0.5 = 0.4, and it is 0.8 again once the
    // factor is back at 1.
    [[nodiscard]] float MuteFadeVolume() const { return muteFadeVolume_; }
    void MuteFadeVolume(float volume);
    [[nodiscard]] float TemporaryMuteVolume() const { return temporaryMuteVolume_; }
    [[nodiscard]] const Semaphore& TemporaryMuteSemaphore() const { return temporaryMuteSemaphore_; }

    // For the handles.
    [[nodiscard]] std::optional<std::vector<Configuration::SoundData>> GetSoundData(const std::string& key);
    // Being listed is what lets a handle follow volume changes. The list holds a share of it, so
    // the handle stays alive at least until it is taken out again.
    void AddAudioSource(const std::shared_ptr<CoreAudioSource>& handle, SoundType type);
    // Takes a plain reference, so a handle can pass itself. The type has to be the one it was
    // added under, since the lists are kept per type.
    void RemoveAudioSource(const CoreAudioSource& handle, SoundType type);
    // Test for null, and copy the vector before calling anything that might add or remove handles,
    // as UpdateVolume does.
    [[nodiscard]] const std::vector<std::shared_ptr<CoreAudioSource>>* AudioSources(SoundType type) const;
    void UpdateVolume(SoundType soundType);
    void UpdateMasterVolume();
    [[nodiscard]] float TypeVolume(SoundType type) const;
    [[nodiscard]] bool TypeMuted(SoundType type) const;
    [[nodiscard]] bool MasterMuted() const;
    [[nodiscard]] AudioMixerGroup GlobalMixerGroup() const { return audioMixerGroup_; }
    // Created with their starting stock on first read.
    [[nodiscard]] AudioSourceObjectPool& GetAudioSourceObjectPool();
    [[nodiscard]] AudioSceneObjectObjectPool& GetAudioSceneObjectObjectPool();
    // Setting a pool replaces the one in use (none: a new one on the next read). The replaced pool
    // is kept, with its objects, until shut-down, so sounds playing on its elements play on.
    void SetAudioSourceObjectPool(std::unique_ptr<AudioSourceObjectPool> pool);
    void SetAudioSceneObjectObjectPool(std::unique_ptr<AudioSceneObjectObjectPool> pool);
    // Older names of the two pools.
    [[nodiscard]] AudioSourceObjectPool& audioSourceObjectPool() { return GetAudioSourceObjectPool(); }
    void audioSourceObjectPool(std::unique_ptr<AudioSourceObjectPool> pool) {
        SetAudioSourceObjectPool(std::move(pool));
    }
    [[nodiscard]] AudioSourceObjectPool& sourceObjectPool() { return GetAudioSourceObjectPool(); }
    void sourceObjectPool(std::unique_ptr<AudioSourceObjectPool> pool) {
        SetAudioSourceObjectPool(std::move(pool));
    }
    [[nodiscard]] AudioSceneObjectObjectPool& audioSceneObjectObjectPool() {
        return GetAudioSceneObjectObjectPool();
    }
    void audioSceneObjectObjectPool(std::unique_ptr<AudioSceneObjectObjectPool> pool) {
        SetAudioSceneObjectObjectPool(std::move(pool));
    }
    // Can be null, unlike the result of the private Loader(), which is a reference.
    [[nodiscard]] ResourceBundleSoundLoader* BundleSoundLoader() const {
        return resourceBundleSoundLoader_.get();
    }

protected:
    void OnInitialize(std::function<void(bool)> callback) override;
    void OnDeinitialize(std::function<void()> callback) override;

private:
    // The stored settings of one sound type. Both pointers are null until filled in, and SetVolume
    // and SetMute test for that before they write.
    struct TypeSettings {
        std::shared_ptr<SmartProperty<float>> volume;
        std::shared_ptr<SmartProperty<bool>> mute;
        ScopedConnection muteChanged;
    };

    // A null mixerGroup cannot say by itself whether the caller asked for no group or named none;
    // overwriteMixer carries that difference.
    CoreAudioSourcePtr PlayInternal(const std::string& key, float time, AudioMixerGroup mixerGroup,
                                    SceneObject sceneObject, PlaybackEndedCallback playbackEndedCallback,
                                    bool overwriteMixer);
    CoreAudioSourcePtr FadeInInternal(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                      SceneObject sceneObject, bool overwriteMixer,
                                      PlaybackEndedCallback playbackEndedCallback);
    std::shared_ptr<CoreAudioSource> GetAudioSourceInternal(const std::string& key, bool shouldCoreManage,
                                                            SceneObject sceneObject,
                                                            AudioMixerGroup mixerGroup, bool overwriteMixer);
    [[nodiscard]] bool CheckSceneObject(const SceneObject& sceneObject) const;
    void SetOutputAudioMixerGroupInternal(AudioMixerGroup group);
    void InstallDataPropertyStore();
    void RemoveDataPropertyStore();
    [[nodiscard]] ResourceBundleSoundLoader& Loader();
    [[nodiscard]] TypeSettings& Settings(SoundType type);
    [[nodiscard]] const TypeSettings& Settings(SoundType type) const;
    void RefreshTag(const std::string& tag);
    Runtime::RoutineHandle Start(Runtime::Routine routine);
    // Takes the handle by reference and leaves it empty, so stopping the same field twice does
    // nothing the second time.
    void Stop(Runtime::RoutineHandle& routine);
    [[nodiscard]] float FadeStepCap() const;

    // Start these through the matching mute call, which first stops the fade already running;
    // started directly, two loops could pull one factor in opposite directions.
    Runtime::Routine MasterFadeOut(float fadeTime);
    Runtime::Routine MasterFadeIn(float fadeTime);
    Runtime::Routine TypeFadeOut(SoundType type, float fadeTime);
    Runtime::Routine TypeFadeIn(SoundType type, float fadeTime);
    // The tag is taken by value because a coroutine copies its parameters into its frame; a
    // reference could dangle after the first suspension, when the caller's string may be gone.
    Runtime::Routine TagFadeOut(std::string tag, float fadeTime);
    Runtime::Routine TagFadeIn(std::string tag, float fadeTime);
    Runtime::Routine TemporaryFadeOut(float fadeTime);
    Runtime::Routine TemporaryFadeIn(float fadeTime);

    Semaphore temporaryMuteSemaphore_;
    std::unique_ptr<ResourceBundleSoundLoader> resourceBundleSoundLoader_;
    AudioMixerGroup audioMixerGroup_ = nullptr;
    // The pools are declared before soundTypesAs_, and members are destroyed in reverse order, so
    // the handle lists go before the pools.
    std::unique_ptr<AudioSceneObjectObjectPool> internalAudioSceneObjectObjectPool_;
    std::unique_ptr<AudioSourceObjectPool> internalAudioSourceObjectPool_;
    std::vector<std::unique_ptr<AudioSceneObjectObjectPool>> replacedSceneObjectPools_;
    std::vector<std::unique_ptr<AudioSourceObjectPool>> replacedSourcePools_;
    std::shared_ptr<SmartProperty<float>> masterVolumeSmartProperty_;
    std::shared_ptr<SmartProperty<bool>> masterMuteSmartProperty_;
    ScopedConnection masterMuteChanged_;
    // Indexed by the numeric value of SoundType, so the three types must have the values 0 to 2. A
    // further type needs a larger array and its own case in Normalized().
    std::array<TypeSettings, 3> types_;
    // Empty while no master fade runs: the routine clears it when it ends, and Stop() clears it
    // when the fade is cut short.
    Runtime::RoutineHandle muteFade_;
    float muteFadeVolume_ = 1.0f;
    // One-shot flags that SetMuteTemporary reads and clears right after it moves the semaphore. If
    // the flag is false, that call changes the count and nothing else.
    bool shouldTemporaryMuteFadeIn_ = false;
    bool shouldTemporaryMuteFadeOut_ = false;
    // Live handles per sound type; empty before Initialize and after shut-down.
    std::map<SoundType, std::vector<std::shared_ptr<CoreAudioSource>>> soundTypesAs_;
    // Shared by both directions of the temporary fade, so starting one can stop the other.
    Runtime::RoutineHandle temporaryMuteRoutine_;
    // Held in memory, unlike the stored mutes, so a new service starts with the temporary mute
    // off.
    float temporaryMuteVolume_ = 1.0f;
    Event<const std::string&, bool> mutedAudioWithTag_;
    Event<SoundType, bool> mutedAudioType_;
    Event<bool> mutedAllAudio_;
    IPredefinedSounds* predefinedSounds_ = nullptr;
    ScopedConnection semaphoreLocked_;
    ScopedConnection semaphoreUnlocked_;
    ScopedConnection hostPause_;
    ScopedConnection hostFocus_;
    // Not owned, so the host must stay valid for as long as it is set here.
    Engine::IBehaviourHostService* host_ = nullptr;
    // Installed as the persistent store from start to shut-down.
    std::unique_ptr<DataServiceAudioPropertyStore> dataPropertyStore_;
    // Cleared by the destructor, so routines that outlive the service end at their next step.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The name becomes part of the key that holds a type's fade routine, so it must differ between
// types; otherwise muting one would stop the other's fade.
[[nodiscard]] const char* SoundTypeName(SoundType type);

} // namespace Velmora::Audio
