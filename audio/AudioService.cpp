/*
 * Plays configured sounds by key and keeps the handles, pools, mixer output and volume properties
 * they share. The public Play, FadeIn and GetAudioSource overloads funnel into three internal
 * methods, which resolve the key to sound data and create a CoreAudioSource bound to this service.
 * Initialization must come first: it loads the config node, installs the property store, fetches
 * the properties and opens the per-type handle lists. Deinitialization stops the sounds before it
 * takes away the pools, the config and the store. The config node and the application's pause and
 * focus flags are static, so every instance sees the same ones.
 */
#include "audio/AudioService.h"

#include "audio/AudioProperties.h"
#include "audio/DataServiceAudioPropertyStore.h"
#include "audio/Supervisor.h"
#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"

#include <algorithm>

namespace Velmora::Audio {

using Configuration::AudioConfigNode;
using Configuration::SoundData;

namespace {
// Shared by all service instances. The node is set on initialization and dropped on
// deinitialization; the two flags keep their last value across a restart.
struct StaticState {
    std::shared_ptr<AudioConfigNode> audioConfigNode;
    bool applicationPaused = false;
    bool applicationFocused = true;
};
StaticState& Statics() {
    static StaticState state;
    return state;
}

// The key arrays in OnInitialize are indexed by the number of the enum value, so their entries
// must stay in enum order.
constexpr std::array<SoundType, 3> AllTypes{SoundType::Sfx, SoundType::Music, SoundType::Voice};
} // namespace

// The name also becomes part of the key that AudioProperties::TypeFadeKey builds, so it is more
// than log text. Any value other than Music and Voice reads as "Sfx".
const char* SoundTypeName(SoundType type) {
    switch (type) {
    case SoundType::Music:
        return "Music";
    case SoundType::Voice:
        return "Voice";
    default:
        return "Sfx";
    }
}

AudioService::AudioService() = default;

AudioService::~AudioService() {
    *alive_ = false;
    // AudioProperties holds only a raw pointer to the store, so it has to be taken out before the
    // member that owns the store is destroyed.
    RemoveDataPropertyStore();
    Stop(muteFade_);
    Stop(temporaryMuteRoutine_);
}

// A host set on this service wins over the framework's one. The choice is made on each call, so a
// host that appears later is found.
Engine::IBehaviourHostService* AudioService::Host() const {
    return host_ != nullptr ? host_ : Core::BehaviourHost();
}

const std::shared_ptr<AudioConfigNode>& AudioService::ConfigNode() {
    return Statics().audioConfigNode;
}
bool AudioService::ApplicationPaused() {
    return Statics().applicationPaused;
}
bool AudioService::ApplicationFocused() {
    return Statics().applicationFocused;
}

// --- start and stop ------------------------------------------------------------------------------

void AudioService::OnInitialize(std::function<void(bool)> callback) {
    auto node = Config::ConfigTools::LoadConfig()->GetConfigNode<AudioConfigNode>(AudioConfigNode::ConfigKey);
    // A missing node is replaced by a default one, so the code below can read it without checks.
    if (!node)
        node = std::make_shared<AudioConfigNode>();
    Statics().audioConfigNode = node;
    // Must run before the first property is fetched: without a store, the getters return private
    // properties that are not saved.
    InstallDataPropertyStore();

    masterVolumeSmartProperty_ = AudioProperties::GetPersistentFloatProperty(
        node->masterVolumeConfigurationKey, node->defaultMasterVolume);
    const std::array<const std::string*, 3> volumeKeys{&node->sfxVolumeConfigurationKey,
                                                       &node->musicVolumeConfigurationKey,
                                                       &node->voiceVolumeConfigurationKey};
    for (const SoundType type : AllTypes) {
        // Looks for the configured default of this type. With entries for Sfx and Music only,
        // Voice starts from 1 and a warning is logged. The default is handed to the property
        // store, which decides between it and a saved value.
        const auto entry =
            std::find_if(node->defaultSoundsTypesVolumes.begin(), node->defaultSoundsTypesVolumes.end(),
                         [type](const auto& volume) { return volume.type == type; });
        float defaultVolume = 1.0f;
        if (entry != node->defaultSoundsTypesVolumes.end())
            defaultVolume = entry->volume;
        else
            Log::WarningFormat("There is no default volume of the sound type '{0}' in the Audio Config Node; "
                               "1 is used.",
                               SoundTypeName(type));
        Settings(type).volume = AudioProperties::GetPersistentFloatProperty(
            *volumeKeys[static_cast<std::size_t>(type)], defaultVolume);
    }

    masterMuteSmartProperty_ = AudioProperties::GetPersistentBoolProperty("AudioCoreMute", false);
    // The volume is brought up to date before the event is raised, so listeners already find the
    // new state. The handler captures this, which is why the connection is kept and cut on
    // deinitialization.
    masterMuteChanged_ = masterMuteSmartProperty_->ValueChanged().Add([this](const bool& muted) {
        UpdateMasterVolume();
        mutedAllAudio_.Raise(muted);
    });
    const std::array<const char*, 3> muteKeys{"AudioCoreSfxMute", "AudioCoreMusicMute", "AudioCoreVoiceMute"};
    for (const SoundType type : AllTypes) {
        auto& settings = Settings(type);
        settings.mute =
            AudioProperties::GetPersistentBoolProperty(muteKeys[static_cast<std::size_t>(type)], false);
        // The type is captured by value, since the loop variable is gone when the handler runs.
        settings.muteChanged = settings.mute->ValueChanged().Add([this, type](const bool& muted) {
            UpdateVolume(type);
            mutedAudioType_.Raise(type, muted);
        });
    }

    // Indexing the map creates an empty list for each type. A map with entries also marks the
    // service as running: AddAudioSource ignores handles while it is empty.
    soundTypesAs_.clear();
    for (const SoundType type : AllTypes)
        soundTypesAs_[type];

    // Points into the config node, so it is valid only while the node lives; deinitialization
    // clears both.
    predefinedSounds_ = &node->predefinedSounds;
    // The handlers only set a flag. No fade is started from inside the semaphore's event.
    semaphoreLocked_ = temporaryMuteSemaphore_.Locked.Add([this] { shouldTemporaryMuteFadeOut_ = true; });
    semaphoreUnlocked_ = temporaryMuteSemaphore_.Unlocked.Add([this] { shouldTemporaryMuteFadeIn_ = true; });

    Log::Info("Core Audio service initialized.");
    callback(true);

    if (auto* host = Host()) {
        // These handlers write static state only and capture nothing, so they do not depend on
        // this instance.
        hostPause_ = host->ApplicationPause().Add([](bool paused) { Statics().applicationPaused = paused; });
        hostFocus_ =
            host->ApplicationFocus().Add([](bool focused) { Statics().applicationFocused = focused; });
    }
}

void AudioService::OnDeinitialize(std::function<void()> callback) {
    // Each list is copied before its handles are stopped, so RemoveAudioSource can erase from the
    // real list during the loop. The copy also keeps every handle alive until it has been stopped.
    if (!soundTypesAs_.empty())
        for (auto& [type, handles] : soundTypesAs_)
            for (const auto& handle : std::vector(handles))
                if (handle)
                    handle->Stop();
    // Cut before the rest is torn down, so a later change of a mute property no longer reaches
    // this service.
    masterMuteChanged_.Disconnect();
    for (auto& settings : types_)
        settings.muteChanged.Disconnect();
    // The pools go after the handles were stopped, because playing sounds use their elements.
    GetAudioSourceObjectPool().Clear();
    internalAudioSourceObjectPool_.reset();
    GetAudioSceneObjectObjectPool().Clear();
    internalAudioSceneObjectObjectPool_.reset();
    // Pools replaced through the setters were kept until now, so that elements taken from them
    // still had their pool.
    for (auto& pool : replacedSourcePools_)
        pool->Clear();
    replacedSourcePools_.clear();
    for (auto& pool : replacedSceneObjectPools_)
        pool->Clear();
    replacedSceneObjectPools_.clear();
    semaphoreLocked_.Disconnect();
    semaphoreUnlocked_.Disconnect();
    Supervisor::Deinitialize();
    mutedAudioWithTag_.Clear();
    mutedAudioType_.Clear();
    mutedAllAudio_.Clear();
    // Dropped only after the sounds and pools are done, since ConfigNode() returns null from here
    // on.
    Statics().audioConfigNode.reset();
    // The empty map makes AddAudioSource turn new handles away until the next initialization.
    soundTypesAs_.clear();
    predefinedSounds_ = nullptr;
    hostPause_.Disconnect();
    hostFocus_.Disconnect();
    RemoveDataPropertyStore();
    if (callback)
        callback();
}

// Does nothing without a data service, and leaves a store that someone else installed in place. In
// both cases dataPropertyStore_ is not touched, so RemoveDataPropertyStore knows that there is
// nothing of its own to remove.
void AudioService::InstallDataPropertyStore() {
    auto* dataService = Core::Data();
    if (dataService == nullptr || AudioProperties::PersistentStore() != nullptr)
        return;
    dataPropertyStore_ = std::make_unique<DataServiceAudioPropertyStore>(*dataService);
    AudioProperties::SetPersistentStore(dataPropertyStore_.get());
}

void AudioService::RemoveDataPropertyStore() {
    if (!dataPropertyStore_)
        return;
    // Another store may have been installed in the meantime; only our own is taken out.
    if (AudioProperties::PersistentStore() == dataPropertyStore_.get())
        AudioProperties::SetPersistentStore(nullptr);
    dataPropertyStore_.reset();
}

// --- sounds by key -------------------------------------------------------------------------------

std::optional<std::vector<SoundData>> AudioService::GetSoundData(const std::string& key) {
    // Resolves a key in two steps: groups are searched first, so a group hides a sound that has
    // the same key. The result is none for an unknown key, but an empty list for a group without
    // any usable member; GetAudioSourceInternal treats both alike.
    const auto& node = ConfigNode();
    if (!node) {
        Log::ErrorFormat("There is no sound with a key: '{0}' in the Audio Config Node.", key);
        return std::nullopt;
    }
    const auto group = std::find_if(node->soundGroupsData.begin(), node->soundGroupsData.end(),
                                    [&key](const auto& candidate) { return candidate.groupKey == key; });
    if (group != node->soundGroupsData.end()) {
        std::vector<SoundData> result;
        // Members keep the order of the group's keys. For the keys "a", "x" and "b" with no sound
        // "x", the result holds "a" and "b", and one error is logged.
        for (const auto& memberKey : group->soundsKeys.keys) {
            const auto sound =
                std::find_if(node->soundsData.begin(), node->soundsData.end(),
                             [&memberKey](const auto& candidate) { return candidate.key == memberKey; });
            if (sound == node->soundsData.end()) {
                // A broken group still plays its other members.
                Log::ErrorFormat("There is no sound with a key: '{0}' in the Audio Config Node.", memberKey);
                continue;
            }
            // The group's settings are applied before the entry is copied into the result, so the
            // copy carries them. The order of play always comes from the group, the playback data
            // only when the group overrides it.
            if (group->overridePlaybackDataForSounds)
                sound->soundPlaybackData = group->soundPlaybackData;
            sound->sequenceOfPlay = group->sequenceOfPlay;
            result.push_back(*sound);
        }
        return result;
    }
    std::vector<SoundData> result;
    // Every entry with the key is taken, not just the first: two sounds configured as "hit" give a
    // list of two.
    for (const auto& sound : node->soundsData)
        if (sound.key == key)
            result.push_back(sound);
    if (result.empty()) {
        Log::ErrorFormat("There is no sound with a key: '{0}' in the Audio Config Node.", key);
        return std::nullopt;
    }
    return result;
}

std::shared_ptr<CoreAudioSource>
AudioService::GetAudioSourceInternal(const std::string& key, bool shouldCoreManage, SceneObject sceneObject,
                                     AudioMixerGroup mixerGroup, bool overwriteMixer) {
    auto sounds = GetSoundData(key);
    // A handle is created only when there is at least one sound to play, so callers have to expect
    // null.
    if (!sounds || sounds->empty())
        return nullptr;
    return CoreAudioSource::Create(std::move(*sounds), shouldCoreManage, key, std::move(sceneObject),
                                   mixerGroup, overwriteMixer, {}, this);
}

CoreAudioSourcePtr AudioService::PlayInternal(const std::string& key, float time, AudioMixerGroup mixerGroup,
                                              SceneObject sceneObject,
                                              PlaybackEndedCallback playbackEndedCallback,
                                              bool overwriteMixer) {
    // The handle is created as managed by the service, unlike those from GetAudioSource, and
    // started at once. The caller gets it back to control the sound and may ignore it.
    auto handle = GetAudioSourceInternal(key, true, std::move(sceneObject), mixerGroup, overwriteMixer);
    if (!handle)
        return nullptr;
    handle->Play(std::move(playbackEndedCallback), time);
    return handle;
}

CoreAudioSourcePtr AudioService::FadeInInternal(const std::string& key, float fadeTime,
                                                AudioMixerGroup mixerGroup, SceneObject sceneObject,
                                                bool overwriteMixer,
                                                PlaybackEndedCallback playbackEndedCallback) {
    // Same path as PlayInternal, except that the sound starts through a fade of fadeTime.
    auto handle = GetAudioSourceInternal(key, true, std::move(sceneObject), mixerGroup, overwriteMixer);
    if (!handle)
        return nullptr;
    handle->FadeIn(fadeTime, std::move(playbackEndedCallback));
    return handle;
}

// The result matters even though an error is raised: callers test it and return null, so no sound
// starts if Throw comes back.
bool AudioService::CheckSceneObject(const SceneObject& sceneObject) const {
    if (sceneObject)
        return true;
    Exceptions::Throw(ArgumentNullException(NullSceneObjectException));
    return false;
}

// The Play overloads differ only in what they fill in. The last argument is true exactly in those
// that take a mixer group, so a group passed as null still counts as a choice by the caller and
// not as "none given".
CoreAudioSourcePtr AudioService::Play(const std::string& key) {
    return PlayInternal(key, 0.0f, nullptr, {}, {}, false);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, PlaybackEndedCallback playbackEndedCallback) {
    return PlayInternal(key, 0.0f, nullptr, {}, std::move(playbackEndedCallback), false);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, AudioMixerGroup mixerGroup) {
    return PlayInternal(key, 0.0f, mixerGroup, {}, {}, true);
}
// The start time goes to the handle's Play as it is; the overloads without one pass 0.
CoreAudioSourcePtr AudioService::Play(const std::string& key, float startTime) {
    return PlayInternal(key, startTime, nullptr, {}, {}, false);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, float startTime, AudioMixerGroup mixerGroup) {
    return PlayInternal(key, startTime, mixerGroup, {}, {}, true);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, AudioMixerGroup mixerGroup,
                                      PlaybackEndedCallback playbackEndedCallback) {
    return PlayInternal(key, 0.0f, mixerGroup, {}, std::move(playbackEndedCallback), true);
}
// A caller that names a scene object expects a positioned sound, so an empty one is reported here
// and not played as a flat sound.
CoreAudioSourcePtr AudioService::Play(const std::string& key, SceneObject sceneObject) {
    if (!CheckSceneObject(sceneObject))
        return nullptr;
    return PlayInternal(key, 0.0f, nullptr, std::move(sceneObject), {}, false);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, AudioMixerGroup mixerGroup,
                                      SceneObject sceneObject) {
    if (!CheckSceneObject(sceneObject))
        return nullptr;
    return PlayInternal(key, 0.0f, mixerGroup, std::move(sceneObject), {}, true);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, SceneObject sceneObject,
                                      PlaybackEndedCallback playbackEndedCallback) {
    if (!CheckSceneObject(sceneObject))
        return nullptr;
    return PlayInternal(key, 0.0f, nullptr, std::move(sceneObject), std::move(playbackEndedCallback), false);
}
CoreAudioSourcePtr AudioService::Play(const std::string& key, AudioMixerGroup mixerGroup,
                                      SceneObject sceneObject, PlaybackEndedCallback playbackEndedCallback) {
    if (!CheckSceneObject(sceneObject))
        return nullptr;
    return PlayInternal(key, 0.0f, mixerGroup, std::move(sceneObject), std::move(playbackEndedCallback),
                        true);
}

// The fade overloads follow the same mixer rule as Play: true is passed exactly when the caller
// gives a group.
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime) {
    return FadeInInternal(key, fadeTime, nullptr, {}, false, {});
}
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup) {
    return FadeInInternal(key, fadeTime, mixerGroup, {}, true, {});
}
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime,
                                        PlaybackEndedCallback playbackEndedCallback) {
    return FadeInInternal(key, fadeTime, nullptr, {}, false, std::move(playbackEndedCallback));
}
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                        PlaybackEndedCallback playbackEndedCallback) {
    return FadeInInternal(key, fadeTime, mixerGroup, {}, true, std::move(playbackEndedCallback));
}
// The fade overloads hand the scene object on as given, without the CheckSceneObject step of Play.
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime, SceneObject sceneObject) {
    return FadeInInternal(key, fadeTime, nullptr, std::move(sceneObject), false, {});
}
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                        SceneObject sceneObject) {
    return FadeInInternal(key, fadeTime, mixerGroup, std::move(sceneObject), true, {});
}
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime, SceneObject sceneObject,
                                        PlaybackEndedCallback playbackEndedCallback) {
    return FadeInInternal(key, fadeTime, nullptr, std::move(sceneObject), false,
                          std::move(playbackEndedCallback));
}
CoreAudioSourcePtr AudioService::FadeIn(const std::string& key, float fadeTime, AudioMixerGroup mixerGroup,
                                        SceneObject sceneObject,
                                        PlaybackEndedCallback playbackEndedCallback) {
    return FadeInInternal(key, fadeTime, mixerGroup, std::move(sceneObject), true,
                          std::move(playbackEndedCallback));
}

// These handles are created with shouldCoreManage false and are not started. The caller plays them
// and ends them with DeleteCoreAudioSource.
CoreAudioSourcePtr AudioService::GetAudioSource(const std::string& key) {
    return GetAudioSourceInternal(key, false, {}, nullptr, false);
}
CoreAudioSourcePtr AudioService::GetAudioSource(const std::string& key, AudioMixerGroup mixerGroup) {
    return GetAudioSourceInternal(key, false, {}, mixerGroup, true);
}
CoreAudioSourcePtr AudioService::GetAudioSource(const std::string& key, SceneObject sceneObject) {
    return GetAudioSourceInternal(key, false, std::move(sceneObject), nullptr, false);
}
CoreAudioSourcePtr AudioService::GetAudioSource(const std::string& key, SceneObject sceneObject,
                                                AudioMixerGroup mixerGroup) {
    return GetAudioSourceInternal(key, false, std::move(sceneObject), mixerGroup, true);
}

void AudioService::DeleteCoreAudioSource(CoreAudioSourcePtr& handle) {
    // The cast gives null for an empty handle and for one of another implementation; then only the
    // caller's pointer is reset.
    if (auto* source = dynamic_cast<CoreAudioSource*>(handle.get())) {
        // An unmanaged handle leaves the list too, so that deleted handles do not pile up there.
        if (!source->IsManagedByAudioService())
            for (auto& [type, handles] : soundTypesAs_)
                std::erase_if(handles, [source](const auto& listed) { return listed.get() == source; });
        // The caller's handle still holds a share here, so the source stays alive after leaving
        // the lists and until the reset below.
        source->Destroy();
    }
    handle.reset();
}

// --- lists, pools and outputs --------------------------------------------------------------------

void AudioService::AddAudioSource(const std::shared_ptr<CoreAudioSource>& handle, SoundType type) {
    // An empty map means that the service is not running. The test has to come before the indexing
    // below, which would create an entry and make the map look initialized.
    if (soundTypesAs_.empty())
        return;
    auto& handles = soundTypesAs_[type];
    // A handle that is added again, for example when it is played a second time, stays listed
    // once.
    if (std::find(handles.begin(), handles.end(), handle) == handles.end())
        handles.push_back(handle);
}

void AudioService::RemoveAudioSource(const CoreAudioSource& handle, SoundType type) {
    // Searched with find because indexing would add a list for the type after shutdown.
    const auto found = soundTypesAs_.find(type);
    if (found != soundTypesAs_.end())
        std::erase_if(found->second, [&handle](const auto& listed) { return listed.get() == &handle; });
}

// Null means that there is no list for the type, as before initialization; a running service
// without sounds gives an empty list. The pointer leads to the live list, so copy it before doing
// anything that adds or removes handles.
const std::vector<std::shared_ptr<CoreAudioSource>>* AudioService::AudioSources(SoundType type) const {
    const auto found = soundTypesAs_.find(type);
    return found != soundTypesAs_.end() ? &found->second : nullptr;
}

// Built on first use and filled to the configured size. Without a config node the pool starts
// unfilled.
AudioSourceObjectPool& AudioService::GetAudioSourceObjectPool() {
    if (!internalAudioSourceObjectPool_) {
        internalAudioSourceObjectPool_ = std::make_unique<AudioSourceObjectPool>();
        if (const auto& node = ConfigNode())
            internalAudioSourceObjectPool_->Populate(node->audioSourcePoolSize);
    }
    return *internalAudioSourceObjectPool_;
}

// Works like the pool above, with its own configured size for positioned sounds.
AudioSceneObjectObjectPool& AudioService::GetAudioSceneObjectObjectPool() {
    if (!internalAudioSceneObjectObjectPool_) {
        internalAudioSceneObjectObjectPool_ = std::make_unique<AudioSceneObjectObjectPool>();
        if (const auto& node = ConfigNode())
            internalAudioSceneObjectObjectPool_->Populate(node->audio3DPoolSize);
    }
    return *internalAudioSceneObjectObjectPool_;
}

// The old pool is set aside rather than destroyed, because sounds may still hold its elements;
// OnDeinitialize clears it. Passing null makes the next GetAudioSourceObjectPool build a default
// pool.
void AudioService::SetAudioSourceObjectPool(std::unique_ptr<AudioSourceObjectPool> pool) {
    if (internalAudioSourceObjectPool_)
        replacedSourcePools_.push_back(std::move(internalAudioSourceObjectPool_));
    internalAudioSourceObjectPool_ = std::move(pool);
}

void AudioService::SetAudioSceneObjectObjectPool(std::unique_ptr<AudioSceneObjectObjectPool> pool) {
    if (internalAudioSceneObjectObjectPool_)
        replacedSceneObjectPools_.push_back(std::move(internalAudioSceneObjectObjectPool_));
    internalAudioSceneObjectObjectPool_ = std::move(pool);
}

// Null is refused with a warning and the present output stays.
void AudioService::SetGlobalAudioMixerGroup(AudioMixerGroup group) {
    if (group == nullptr) {
        Log::Warning("Unable to find specified AudioMixerGroup.");
        return;
    }
    SetOutputAudioMixerGroupInternal(group);
}

void AudioService::SetOutputAudioMixerGroupInternal(AudioMixerGroup group) {
    // Stored before the loop because the handles are told without an argument. Those without an
    // audio element are skipped.
    audioMixerGroup_ = group;
    for (auto& [type, handles] : soundTypesAs_)
        for (const auto& handle : handles)
            if (handle && handle->Element() != nullptr)
                handle->SetGlobalAudioMixerGroup();
}

// --- resource bundles ----------------------------------------------------------------------------

ResourceBundleSoundLoader& AudioService::Loader() {
    // The loader gets a function instead of a host pointer, so it asks for the current host
    // whenever it needs one.
    if (!resourceBundleSoundLoader_)
        resourceBundleSoundLoader_ = std::make_unique<ResourceBundleSoundLoader>([this] { return Host(); });
    return *resourceBundleSoundLoader_;
}

std::optional<std::vector<std::string>>
AudioService::LoadResourceBundleSounds(const std::shared_ptr<Runtime::ResourceBundle>& bundle) {
    auto& loader = Loader();
    if (!bundle) {
        Log::Error("Unable to load sounds assets from a given ResourceBundle.");
        return std::nullopt;
    }
    // Stands in for the configured sounds while there is no config node. Being static, it outlives
    // the call, and both branches below yield a reference without copying the list.
    static const std::vector<SoundData> none;
    return loader.Load(ConfigNode() ? ConfigNode()->soundsData : none, bundle);
}

void AudioService::LoadResourceBundleSoundsAsync(const std::shared_ptr<Runtime::ResourceBundle>& bundle,
                                                 KeysLoaded audioAssetsLoaded) {
    auto& loader = Loader();
    if (!bundle) {
        Log::Error("Unable to load sounds assets a from given ResourceBundle.");
        // Reported like every other failed load, so that a caller waiting for it goes on.
        if (audioAssetsLoaded)
            audioAssetsLoaded(std::nullopt);
        return;
    }
    static const std::vector<SoundData> none;
    // The callback is moved on to the loader, which takes over reporting from here; only the null
    // bundle above is reported directly.
    loader.LoadAsync(ConfigNode() ? ConfigNode()->soundsData : none, bundle, std::move(audioAssetsLoaded));
}

void AudioService::UnloadResourceBundleSounds(const std::vector<std::string>& keys) {
    Loader().Unload(keys);
}

} // namespace Velmora::Audio
