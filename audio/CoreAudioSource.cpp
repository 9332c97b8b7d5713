/*
 * Plays one sound, or a queue of sounds, through a runtime audio element that is either borrowed
 * from the audio service's pools or held by the handle itself. Create picks the clips, acquires an
 * element, copies the sound's settings to its voice and starts loading; a Play that comes before
 * the clip is parked and started on arrival. While a voice plays, an observer watches for its end,
 * and SoundStoppedPlaying then moves to the next clip or reports the end and gives a pooled
 * element back. Code that touches the element goes through Voice(), which may be null at any step.
 * Routines and event handlers hold weak pointers, so none of them keeps a handle alive while
 * waiting.
 */
#include "audio/CoreAudioSource.h"

#include "audio/AudioProperties.h"
#include "audio/AudioService.h"
#include "core/Core.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/ExtensionMethods.h"
#include "runtime/audio/AudioBus.h"
#include "runtime/objects/World.h"
#include "runtime/random/Random.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace Velmora::Audio {

using Configuration::SequenceOfPlay;
using Configuration::SoundData;
using Configuration::SoundSource;

namespace {
// The smallest positive float, so "above Epsilon" or "at least Epsilon" in the checks below
// amounts to a test for a value above zero, not to a tolerance.
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

Runtime::AudioRolloffMode RolloffOf(Configuration::AudioRolloffMode mode) {
    switch (mode) {
    case Configuration::AudioRolloffMode::Linear:
        return Runtime::AudioRolloffMode::Linear;
    case Configuration::AudioRolloffMode::Custom:
        return Runtime::AudioRolloffMode::Custom;
    // Covers Logarithmic and also any value outside the enum, which configuration data could
    // carry.
    default:
        return Runtime::AudioRolloffMode::Logarithmic;
    }
}

// A location of the read-only assets folder, as the platform's requests name it.
std::string ReadOnlyAssetLocation(const std::string& path) {
    const std::string joined =
        (std::filesystem::path(Engine::Application::ReadOnlyAssetsPath) / path).string();
    return Format("file://{0}", joined);
}
} // namespace

std::shared_ptr<CoreAudioSource>
CoreAudioSource::Create(SoundsData soundsDataList, bool shouldAudioServiceManage, const std::string& soundKey,
                        SceneObject sceneObject, AudioMixerGroup mixerGroup, bool overwriteMixer,
                        std::function<void(CoreAudioSource&)> onClipLoaded, AudioService* service) {
    // Set-up is a second step after the constructor because Construct calls weak_from_this and
    // shared_from_this, which work only once a shared_ptr owns the object. Construct can give up
    // early; the caller still gets a non-null handle, just one without a voice.
    std::shared_ptr<CoreAudioSource> handle(new CoreAudioSource());
    handle->Construct(std::move(soundsDataList), shouldAudioServiceManage, soundKey, std::move(sceneObject),
                      mixerGroup, overwriteMixer, std::move(onClipLoaded), service);
    return handle;
}

CoreAudioSource::~CoreAudioSource() {
    // The fade routine would quit by itself at its next step, when its weak pointer no longer
    // locks; this stops it without waiting for that.
    if (fade_)
        if (auto* host = Host())
            host->StopRoutine(fade_);
}

void CoreAudioSource::Construct(SoundsData soundsDataList, bool shouldAudioServiceManage,
                                const std::string& soundKey, SceneObject sceneObject,
                                AudioMixerGroup mixerGroup, bool overwriteMixer,
                                std::function<void(CoreAudioSource&)> onClipLoaded, AudioService* service) {
    if (service == nullptr) {
        if (!Core::IsInitialized() || Core::IsDeinitializing())
            return;
        service = dynamic_cast<AudioService*>(Core::Audio());
    }
    if (service == nullptr) {
        Log::Error(
            "There's no Audio Service available. 'CoreAudioSource' may only be used with Audio Service.");
        return;
    }
    // A service that is not initialized yet is not bound here but by the handler below. Until then
    // audioService_ stays null, so a managed handle gets no element and UpdateVolume does nothing.
    if (service->IsInitialized())
        Bind(service);
    const std::weak_ptr<CoreAudioSource> weak = weak_from_this();
    serviceInitialized_ = service->InitializationSucceeded().Add([weak] {
        if (auto self = weak.lock())
            self->Bind(dynamic_cast<AudioService*>(Core::Audio()));
    });
    // The service is unbound before Destroy, so that the clean-up takes its host from Core instead
    // of from the service that is shutting down. For a managed handle Destroy does nothing.
    serviceDeinitialized_ = service->Deinitialized().Add([weak] {
        if (auto self = weak.lock()) {
            self->Bind(nullptr);
            self->Destroy();
        }
    });
    isManagedByAudioService_ = shouldAudioServiceManage;
    if (soundsDataList.empty())
        return;
    // Must be read before the list is moved away, and SelectSequence switches on it.
    sequenceOfPlay_ = soundsDataList.front().sequenceOfPlay;
    clipsToPlay_ = SelectSequence(std::move(soundsDataList), soundKey);
    if (clipsToPlay_.empty())
        return;
    // The first selected clip becomes the current sound; the rest stay in clipsToPlay_ until
    // SoundStoppedPlaying takes them one by one.
    soundData_ = clipsToPlay_.front();
    clipsToPlay_.erase(clipsToPlay_.begin());
    referenceSceneObject_ = std::move(sceneObject);
    audioMixerGroup_ = mixerGroup;
    overwriteAudioMixerGroup_ = overwriteMixer;
    // The reference object has to be stored by now, because AcquireElement chooses the pool or the
    // scene object by it.
    if (!AcquireElement()) {
        Log::ErrorFormat("Audio Source is empty. The Sound with a key: '{0}' won't be played.", soundKey);
        return;
    }
    // Set-up comes before loading because the bundle route looks up key_, which SetUpSound fills
    // in. Resource and bundle clips load within this call, so onClipLoaded can run before Create
    // has returned the handle; that is why it receives the handle as an argument.
    SetUpSound();
    LoadSound(std::move(onClipLoaded));
}

// Returns the clips to play in order. The list must not be empty, which Construct checks before
// calling.
CoreAudioSource::SoundsData CoreAudioSource::SelectSequence(SoundsData sounds, const std::string& soundKey) {
    switch (sequenceOfPlay_) {
    case SequenceOfPlay::PlayOneRandomSound: {
        // The index is used unchecked, so the upper bound passed to Range has to be exclusive:
        // three sounds give Range(0, 3) and the indices 0 to 2.
        const int index = Runtime::Random::Global().Range(0, static_cast<int>(sounds.size()));
        return {sounds[static_cast<std::size_t>(index)]};
    }
    case SequenceOfPlay::PlayAllSoundsRandomlyOneByOne:
        ExtensionMethods::Shuffle(sounds);
        return sounds;
    case SequenceOfPlay::PlayAllSoundsOneByOne:
        return sounds;
    case SequenceOfPlay::PlayOneSound: {
        // Successive handles for the same key step through the list by a persistent counter. With
        // three sounds the stored value goes 0, 1, 2, 3; the 3 is out of range, so index 0 plays
        // and 1 is stored. The same check covers a list that has become shorter since the counter
        // was saved.
        const auto counter = AudioProperties::GetPersistentIntProperty(soundKey + "_PlayOneSound", 0);
        std::int32_t index = counter->Value();
        if (index < 0 || index >= static_cast<std::int32_t>(sounds.size()))
            index = 0;
        counter->Value(index + 1);
        return {sounds[static_cast<std::size_t>(index)]};
    }
    }
    Exceptions::Throw(ArgumentOutOfRangeException(
        "sequenceOfPlay", Format("No sound sequence {0}.", static_cast<std::int32_t>(sequenceOfPlay_))));
    return {};
}

// Logs when no service is bound. Code for which a missing service is a normal case reads
// audioService_ directly instead.
AudioService* CoreAudioSource::GetAudioService() const {
    if (audioService_ == nullptr)
        Log::Error(
            "There's no Audio Service available. 'CoreAudioSource' may only be used with Audio Service.");
    return audioService_;
}

// May return null; LoadSound, FadeIn and FadeOut each have a path for running without a host.
Engine::IBehaviourHostService* CoreAudioSource::Host() const {
    return audioService_ != nullptr ? audioService_->Host() : Core::BehaviourHost();
}

// Null when there is no element or when it is already being destroyed. Fetch the pointer again
// after a frame wait, a callback or an element change instead of keeping it.
Runtime::AudioVoice* CoreAudioSource::Voice() const {
    auto* element = audioSource_.Get();
    return element != nullptr && !element->IsDestroying() ? &element->voice() : nullptr;
}

// --- elements ------------------------------------------------------------------------------------

bool CoreAudioSource::AcquireElement() {
    if (isManagedByAudioService_) {
        // When a queue moves on, the previous clip's element is still held, so it goes back to its
        // pool before another is taken.
        if (audioSource_)
            ReturnElement();
        auto* service = GetAudioService();
        if (service == nullptr)
            return false;
        // Without a reference object a bare audio source is enough. With one, a whole pooled scene
        // object is taken, because SetUpSound attaches it to the reference object. ReturnElement
        // repeats this test to find the right pool, so referenceSceneObject_ must not change while
        // an element is held.
        if (!referenceSceneObject_) {
            audioSource_ = service->GetAudioSourceObjectPool().Get();
        } else {
            sceneObject_ = service->GetAudioSceneObjectObjectPool().Get();
            audioSource_ = sceneObject_ ? sceneObject_->GetComponent<Runtime::AudioSource>() : nullptr;
        }
        return Voice() != nullptr;
    }
    // An unmanaged handle plays on the caller's object, or on one it creates once and reuses for
    // the rest of the queue. madeSceneObject_ records that Destroy has to remove it.
    if (referenceSceneObject_) {
        sceneObject_ = referenceSceneObject_;
    } else if (!sceneObject_) {
        sceneObject_ = &Runtime::World::Current().CreateGameObject(soundData_.key);
        madeSceneObject_ = true;
    }
    if (auto* voice = Voice()) {
        // Drops the previous sound's clip; otherwise Clip() would report it as ready while the
        // next one is still loading.
        voice->SetClip(nullptr);
        return true;
    }
    auto* element = sceneObject_->GetComponent<Runtime::AudioSource>();
    audioSource_ = element != nullptr ? element : &sceneObject_->AddComponent<Runtime::AudioSource>();
    return Voice() != nullptr;
}

void CoreAudioSource::ReturnElement() {
    // The clip and output are cleared while the element is still held, so it does not enter the
    // pool with this sound's clip and mixer group.
    if (auto* voice = Voice()) {
        voice->SetClip(nullptr);
        voice->SetOutput(nullptr);
    }
    if (audioService_ != nullptr) {
        if (!referenceSceneObject_)
            audioService_->GetAudioSourceObjectPool().Release(audioSource_);
        else
            audioService_->GetAudioSceneObjectObjectPool().Release(sceneObject_);
    }
    // Only an object taken from the pool is forgotten here. From now on Voice() returns null,
    // which the other methods read as "no element".
    if (referenceSceneObject_)
        sceneObject_ = {};
    audioSource_ = {};
}

// Needs a valid voice: both callers run it only after AcquireElement has returned true, and the
// voice is used below without a null check.
void CoreAudioSource::SetUpSound() {
    key_ = soundData_.key;
    tag_ = soundData_.tag;
    // An untagged sound gets its own neutral properties, not muted and with factors of 1, so
    // UpdateVolume can use one formula for both cases.
    if (tag_.empty()) {
        tagMuted_ = std::make_shared<SmartProperty<bool>>(false);
        tagVolume_ = std::make_shared<SmartProperty<float>>(1.0f);
        tagMuteFadeVolume_ = std::make_shared<SmartProperty<float>>(1.0f);
        typeMuteFadeVolume_ = std::make_shared<SmartProperty<float>>(1.0f);
    } else {
        tagMuted_ = AudioProperties::GetPersistentBoolProperty(AudioProperties::TagMuteKey(tag_), false);
        tagVolume_ = AudioProperties::GetPersistentFloatProperty(AudioProperties::TagVolumeKey(tag_), 1.0f);
        tagMuteFadeVolume_ =
            AudioProperties::GetTemporaryFloatProperty(AudioProperties::TagFadeKey(tag_), 1.0f);
        typeMuteFadeVolume_ =
            AudioProperties::GetTemporaryFloatProperty(AudioProperties::TypeFadeKey(soundData_.type), 1.0f);
    }
    const auto& playback = soundData_.soundPlaybackData;
    auto* voice = Voice();
    voice->SetLoop(playback.loop);
    voice->SetPitch(playback.defaultPitch);
    volume_ = Clamp01(playback.defaultVolume);
    UpdateVolume();
    voice->bypassEffects = playback.bypassEffects;
    voice->bypassListenerEffects = playback.bypassListenerEffects;
    voice->bypassReverbZones = playback.bypassReverbZones;
    voice->SetPriority(playback.priority);
    voice->SetStereoPan(playback.stereoPan);
    voice->SetSpatialBlend(playback.spatialBlend);
    voice->SetIgnoreListenerPause(false);
    voice->SetTime(0.0);
    // A null group leaves the output alone. For a pooled element that was used before,
    // ReturnElement has already cleared it.
    if (auto* group = MixerGroup())
        voice->SetOutput(group);
    // These settings are applied only when the sound is at least partly spatial; with a blend of 0
    // the voice keeps the values it had.
    if (playback.spatialBlend >= Epsilon) {
        voice->SetReverbZoneMix(playback.reverbZoneMix);
        voice->SetDopplerLevel(playback.dopplerLevel);
        voice->SetSpread(static_cast<float>(playback.spread));
        voice->SetRolloffMode(RolloffOf(playback.roloffMode));
        voice->SetMinDistance(static_cast<float>(playback.minDistance));
        voice->SetMaxDistance(static_cast<float>(playback.maxDistance));
    }
    // The pooled object becomes a child of the reference object at local position zero, so the
    // sound follows that object.
    if (isManagedByAudioService_ && referenceSceneObject_ && sceneObject_) {
        sceneObject_->transform().SetParent(&referenceSceneObject_->transform(), false);
        sceneObject_->transform().SetLocalPosition(glm::vec3(0.0f));
    }
    if (audioService_ != nullptr) {
        audioService_->AddAudioSource(shared_from_this(), soundData_.type);
        // Remembers the type the handle was listed under, so it can be removed from the same list
        // later. An empty listedAs_ means not listed, which makes a second removal do nothing.
        listedAs_ = soundData_.type;
    }
    UpdateVolume();
}

// --- loading -------------------------------------------------------------------------------------

void CoreAudioSource::LoadSound(std::function<void(CoreAudioSource&)> onClipLoaded) {
    const std::string& source = soundData_.soundSource;
    const std::string& path = soundData_.pathToAudioFile;
    loadFailed_ = false;
    if (source == SoundSource::ReadOnlyAssets) {
        // The routine's handle is discarded, so Stop does not cancel a load; it only clears
        // playPending_. Without a host the load counts as a missing clip.
        if (auto* host = Host()) {
            // The request arrives on a later frame, as the platform's file requests do.
            auto read = [](std::weak_ptr<CoreAudioSource> weak, std::string location,
                           std::function<void(CoreAudioSource&)> loaded) -> Runtime::Routine {
                // What the routine needs arrives as parameters, which the coroutine keeps in its
                // own frame. Lambda captures would belong to the local lambda object, which is
                // gone by the time the routine resumes. The handle may be gone by then too, hence
                // the lock after the wait.
                co_await Runtime::NextFrame{};
                auto self = weak.lock();
                if (!self)
                    co_return;
                constexpr std::string_view Scheme = "file://";
                const std::string file =
                    location.starts_with(Scheme) ? location.substr(Scheme.size()) : location;
                auto result = Runtime::LoadAudioClip(file);
                if (!result) {
                    Log::Error(result.error);
                    self->LoadFailed();
                    co_return;
                }
                self->OnAudioClipLoaded(result.clip, loaded);
                self->clipLoaded_.Raise();
                // Still set only if a load callback was given: OnAudioClipLoaded leaves the parked
                // Play alone in that case, so that it starts here after the callback.
                if (self->playPending_) {
                    self->playPending_ = false;
                    self->StartPlaying(std::move(self->pendingCallback_), self->pendingStartTime_);
                }
            };
            (void)host->StartRoutine(
                read(weak_from_this(), ReadOnlyAssetLocation(path), std::move(onClipLoaded)));
            return;
        }
        OnAudioClipLoaded(nullptr, onClipLoaded);
        return;
    }
    if (source == SoundSource::Resources) {
        OnAudioClipLoaded(Runtime::LoadAudioClipResource(path).clip, onClipLoaded);
        return;
    }
    if (source == SoundSource::ResourceBundle) {
        // The bundle's clips must have been loaded beforehand. The lookup uses key_; the path
        // appears only in the error text. A key that is not found continues with a null clip and
        // ends in LoadFailed.
        auto* loader = audioService_ != nullptr ? audioService_->BundleSoundLoader() : nullptr;
        if (loader == nullptr || !loader->HasClips()) {
            Log::ErrorFormat(
                "You're trying to load a sound from the ResourceBundle, but it appears that you forgot "
                "to load the Resource Bundle first. Requested asset: '{0}'.",
                path);
            LoadFailed();
            return;
        }
        Runtime::AudioClipPtr clip;
        if (!loader->TryGetClip(key_, clip))
            Log::WarningFormat(
                "You're trying to load a sound with a key: '{0}' from the ResourceBundle, but it "
                "appears that there is no sound with a given key.",
                key_);
        OnAudioClipLoaded(clip, onClipLoaded);
        return;
    }
    // A source string that matches none of the routes is treated like a clip that could not be
    // found.
    OnAudioClipLoaded(nullptr, onClipLoaded);
}

void CoreAudioSource::OnAudioClipLoaded(Runtime::AudioClipPtr clip,
                                        const std::function<void(CoreAudioSource&)>& onClipLoaded) {
    // Every route reports a missing clip this way. The load callback is not called then; a parked
    // Play is ended by LoadFailed.
    if (!clip) {
        Log::WarningFormat("There is no sound with a key: '{0}' and a source: '{1}' at a path: '{2}'.", key_,
                           soundData_.soundSource, soundData_.pathToAudioFile);
        LoadFailed();
        return;
    }
    if (auto* voice = Voice()) {
        voice->SetClip(clip);
        // With a negative pitch the clip runs backwards, so it has to start at its last sample:
        // 44100 samples give position 44099. From 0 there would be nothing left to play.
        if (voice->pitch() < 0.0f)
            voice->SetTimeSamples(clip->samples() - 1);
    }
    if (playPending_ && !onClipLoaded) {
        playPending_ = false;
        StartPlaying(std::move(pendingCallback_), pendingStartTime_);
    }
    if (onClipLoaded)
        onClipLoaded(*this);
}

// A clip that cannot come ends the playback at once rather than keeping the element forever.
void CoreAudioSource::LoadFailed() {
    // Remembered so that a later Play on this handle fails at once instead of waiting for a clip
    // that will not come. LoadSound resets it for the next sound.
    loadFailed_ = true;
    if (playPending_) {
        playPending_ = false;
        Log::ErrorFormat("Error while trying to start playing sound with a key: '{0}'.", key_);
        // Inside a queue the pending callback is empty and the caller's callback already sits in
        // playCallback_, so it must not be overwritten with nothing.
        if (pendingCallback_)
            playCallback_ = std::move(pendingCallback_);
        // If clips remain in the queue, this goes on to the next one, so a single failed clip does
        // not end the sequence.
        SoundStoppedPlaying();
    }
}

// --- playback ------------------------------------------------------------------------------------

void CoreAudioSource::Play(PlaybackEndedCallback callback, float startTime) {
    // Puts back the volume a running fade had changed. FadeIn must not come through here, as it
    // would stop its own routine.
    StopFade();
    PlayWithoutFadeChange(std::move(callback), startTime);
}

void CoreAudioSource::StartPlaying(PlaybackEndedCallback callback, float startTime) {
    auto* voice = Voice();
    if (voice == nullptr || !voice->clip()) {
        Log::ErrorFormat("Error while trying to start playing sound with a key: '{0}'.", key_);
        return;
    }
    // A paused voice only continues where it was; the callback and start time passed in are
    // ignored, as they are when the voice is already playing.
    if (isPaused_) {
        Resume();
        return;
    }
    if (voice->isPlaying())
        return;
    if (callback)
        playCallback_ = std::move(callback);
    // A start time of 0 leaves the position untouched, which keeps the last-sample start of a clip
    // with negative pitch.
    if (startTime > 0.0f)
        voice->SetTime(startTime);
    // A muted effect is not played at all: it counts as stopped at once and its callback is
    // dropped uncalled. Music and voice do play while muted, at volume 0, so they can be heard
    // when the mute is lifted midway.
    if (audioService_ != nullptr && soundData_.type == SoundType::Sfx &&
        (audioService_->MasterMuted() || audioService_->TypeMuted(soundData_.type))) {
        playCallback_ = {};
        SoundStoppedPlaying();
        return;
    }
    if (!voice->enabled())
        voice->SetEnabled(true);
    voice->Play();
    UpdateVolume();
    // One observer per handle. After Stop and a quick second Play the first one may still be
    // waiting, and two would report the same end twice.
    if (!watched_) {
        watched_ = true;
        Supervisor::Observe<std::weak_ptr<CoreAudioSource>>(
            weak_from_this(),
            [](const std::weak_ptr<CoreAudioSource>& weak) {
                auto self = weak.lock();
                return !self || self->HasEnded();
            },
            [](const std::weak_ptr<CoreAudioSource>& weak) {
                if (auto self = weak.lock()) {
                    // Cleared first, because SoundStoppedPlaying may start the next clip right
                    // away, and that clip needs an observer of its own.
                    self->watched_ = false;
                    self->SoundStoppedPlaying();
                }
            });
    }
}

bool CoreAudioSource::HasEnded() const {
    const auto* voice = Voice();
    if (voice == nullptr)
        return true;
    if (voice->isPlaying() || isPaused_)
        return false;
    // A voice that is silent while the application is paused or unfocused has not ended; otherwise
    // losing focus would advance the queue or give the element back.
    return !AudioService::ApplicationPaused() && AudioService::ApplicationFocused();
}

void CoreAudioSource::SoundStoppedPlaying() {
    // Leaving the service's list or running the callback may release the last outside reference,
    // so the handle holds itself until this method is done.
    const auto self = shared_from_this();
    const auto leaveList = [this] {
        if (listedAs_ && audioService_ != nullptr)
            audioService_->RemoveAudioSource(*this, *listedAs_);
        listedAs_.reset();
    };
    const auto finish = [this] {
        soundPlaybackStopped_.Raise();
        // The callback is taken out before it runs, so it fires once and may itself set a new one
        // through Play.
        if (auto callback = std::exchange(playCallback_, {}))
            callback();
    };
    // With the element gone the queue is not continued; the end is reported at once.
    if (Voice() == nullptr) {
        finish();
        if (isManagedByAudioService_)
            leaveList();
        return;
    }
    // Between clips neither the event nor the callback fires; both wait for the end of the queue.
    // The handle leaves the list before soundData_ changes, and SetUpSound lists it again under
    // the next clip's type.
    if (!clipsToPlay_.empty()) {
        leaveList();
        soundData_ = clipsToPlay_.front();
        clipsToPlay_.erase(clipsToPlay_.begin());
        if (!AcquireElement()) {
            Log::ErrorFormat("Audio Source is empty. The Sound with a key: '{0}' won't be played.",
                             soundData_.key);
            // The voice is null after a failed acquire, so this call ends in the branch above and
            // does not recurse further.
            SoundStoppedPlaying();
            return;
        }
        SetUpSound();
        // Set before LoadSound, because the resource and bundle routes start the clip inside that
        // call.
        playPending_ = true;
        pendingCallback_ = {};
        pendingStartTime_ = 0.0f;
        LoadSound({});
        return;
    }
    // Listeners are told while the element is still held, so they can still query it. An unmanaged
    // handle keeps its element for another Play.
    finish();
    if (isManagedByAudioService_) {
        leaveList();
        ReturnElement();
    }
}

void CoreAudioSource::FadeIn(float fadeTime, PlaybackEndedCallback playbackEnded) {
    StopFade();
    auto* host = Host();
    if (host == nullptr) {
        Play(std::move(playbackEnded), 0.0f);
        return;
    }
    auto routine = [](std::weak_ptr<CoreAudioSource> weak, float fadeTime,
                      PlaybackEndedCallback playbackEnded) -> Runtime::Routine {
        float target = 0.0f;
        if (auto self = weak.lock()) {
            // The target is saved before the volume drops to 0, so StopFade can restore it after a
            // cancel. The voice is silenced before it starts, which avoids a moment at full
            // volume.
            target = self->volume_;
            self->fadeRestoreVolume_ = target;
            self->volume_ = 0.0f;
            self->UpdateVolume();
            self->PlayWithoutFadeChange(std::move(playbackEnded), 0.0f);
        }
        for (;;) {
            {
                // The strong pointer lives only inside this block, so the handle can be destroyed
                // while the routine waits for the next frame.
                auto self = weak.lock();
                if (!self)
                    co_return;
                if (self->volume_ >= target)
                    break;
                // The step is a share of the target by unscaled time. A target of 0.8 over 2
                // seconds with 0.02-second frames adds 0.008 per frame, so it takes about 100
                // frames. A fade time of 0 gives a step of 1 and finishes in the first pass.
                const float step =
                    fadeTime > Epsilon ? target * Runtime::Time::unscaledDeltaTime() / fadeTime : 1.0f;
                self->volume_ = Clamp01(self->volume_ + step);
                self->UpdateVolume();
                if (self->volume_ >= target)
                    break;
            }
            co_await Runtime::NextFrame{};
        }
        if (auto self = weak.lock()) {
            // The last step can overshoot a target below 1, so the exact value is set.
            self->volume_ = target;
            self->UpdateVolume();
            self->fade_ = {};
            self->fadeRestoreVolume_.reset();
        }
    };
    fade_ = host->StartRoutine(routine(weak_from_this(), fadeTime, std::move(playbackEnded)));
}

void CoreAudioSource::FadeOut(float fadeTime) {
    StopFade();
    auto* host = Host();
    if (host == nullptr) {
        Stop();
        return;
    }
    auto routine = [](std::weak_ptr<CoreAudioSource> weak, float fadeTime) -> Runtime::Routine {
        float start = 0.0f;
        if (auto self = weak.lock()) {
            start = self->volume_;
            self->fadeRestoreVolume_ = start;
        }
        for (;;) {
            {
                auto self = weak.lock();
                if (!self)
                    co_return;
                if (self->volume_ <= Epsilon)
                    break;
                // Proportional to the starting volume, so loud and quiet sounds take the same
                // time: from 0.5 over 1 second, a 0.1-second frame removes 0.05.
                const float step =
                    fadeTime > Epsilon ? start * Runtime::Time::unscaledDeltaTime() / fadeTime : 1.0f;
                self->volume_ = Clamp01(self->volume_ - step);
                self->UpdateVolume();
                if (self->volume_ <= Epsilon)
                    break;
            }
            co_await Runtime::NextFrame{};
        }
        if (auto self = weak.lock()) {
            // The old volume is put back for a later Play, and no frame passes before Stop. fade_
            // must be empty by then, because Stop calls StopFade, which would otherwise stop the
            // routine that is running this code.
            self->volume_ = start;
            self->UpdateVolume();
            self->fade_ = {};
            self->fadeRestoreVolume_.reset();
            self->Stop();
        }
    };
    fade_ = host->StartRoutine(routine(weak_from_this(), fadeTime));
}

// One fade at a time: a cancelled fade leaves the handle at the volume it was fading to or from.
void CoreAudioSource::StopFade() {
    if (!fade_)
        return;
    if (auto* host = Host())
        host->StopRoutine(fade_);
    fade_ = {};
    if (fadeRestoreVolume_) {
        volume_ = *fadeRestoreVolume_;
        fadeRestoreVolume_.reset();
        UpdateVolume();
    }
}

void CoreAudioSource::PlayWithoutFadeChange(PlaybackEndedCallback callback, float startTime) {
    if (Clip()) {
        StartPlaying(std::move(callback), startTime);
        return;
    }
    // Parked until the clip arrives; a second call before that replaces the first one's callback
    // and start time.
    pendingCallback_ = std::move(callback);
    pendingStartTime_ = startTime;
    playPending_ = true;
    if (loadFailed_ && Voice() != nullptr)
        LoadFailed();
}

void CoreAudioSource::Pause() {
    auto* voice = Voice();
    if (voice != nullptr && voice->isPlaying() && !isPaused_) {
        // Set before the voice halts, and Resume clears it only after the voice runs again, so
        // HasEnded does not take the pause for the end.
        isPaused_ = true;
        voice->Pause();
    }
}

void CoreAudioSource::Resume() {
    auto* voice = Voice();
    if (voice != nullptr && isPaused_) {
        voice->UnPause();
        isPaused_ = false;
    }
}

void CoreAudioSource::Stop() {
    StopFade();
    // A paused voice never counts as ended, so the flag must go for the observer to report the
    // stop. Clearing playPending_ keeps a clip that is still loading from starting when it
    // arrives.
    isPaused_ = false;
    playPending_ = false;
    if (auto* voice = Voice())
        voice->Stop();
}

// --- volume and output ---------------------------------------------------------------------------

void CoreAudioSource::Volume(float volume) {
    // Fades work on the same volume_, so a value set during a fade lasts only until the fade ends
    // and writes back its saved one.
    volume_ = Clamp01(volume);
    UpdateVolume();
}

void CoreAudioSource::UpdateVolume() {
    auto* voice = Voice();
    if (audioService_ == nullptr || voice == nullptr)
        return;
    const AudioService& service = *audioService_;
    const SoundType type = soundData_.type;
    if (service.MasterMuted() || service.TypeMuted(type) || (tagMuted_ && tagMuted_->Value())) {
        voice->SetVolume(0.0f);
        return;
    }
    // While the temporary mute is still fading, the product below applies its factor; this branch
    // takes over once that factor has reached 0.
    if (service.TemporaryMuteSemaphore().IsLocked() && service.TemporaryMuteVolume() <= Epsilon) {
        voice->SetVolume(0.0f);
        return;
    }
    // Each factor scales the rest: an own volume of 0.8, a type volume of 0.5 and a master volume
    // of 0.5, with the others at 1, give 0.2.
    voice->SetVolume(volume_ * service.TypeVolume(type) * service.MasterVolume() * ValueOf(tagVolume_.get()) *
                     ValueOf(tagMuteFadeVolume_.get()) * ValueOf(typeMuteFadeVolume_.get()) *
                     service.MuteFadeVolume() * service.TemporaryMuteVolume());
}

AudioMixerGroup CoreAudioSource::MixerGroup() const {
    // The override wins even when it is null, so SetAudioMixerGroup(nullptr) means no group, not
    // the service's global one.
    if (overwriteAudioMixerGroup_)
        return audioMixerGroup_;
    return audioService_ != nullptr ? audioService_->GlobalMixerGroup() : nullptr;
}

void CoreAudioSource::SetGlobalAudioMixerGroup() {
    // Applies whichever group is in force, the override included. Unlike SetUpSound, it passes a
    // null group on and so clears the output.
    if (auto* voice = Voice())
        voice->SetOutput(MixerGroup());
}

void CoreAudioSource::SetAudioMixerGroup(AudioMixerGroup mixerGroup) {
    overwriteAudioMixerGroup_ = true;
    audioMixerGroup_ = mixerGroup;
    SetGlobalAudioMixerGroup();
}

void CoreAudioSource::ResetAudioMixerGroup() {
    overwriteAudioMixerGroup_ = false;
    audioMixerGroup_ = nullptr;
    SetGlobalAudioMixerGroup();
}

void CoreAudioSource::Destroy() {
    // The element of a managed handle belongs to the service's pools and goes back through
    // ReturnElement.
    if (isManagedByAudioService_)
        return;
    serviceInitialized_.Disconnect();
    serviceDeinitialized_.Disconnect();
    StopFade();
    // An object made by this handle is removed whole; an object supplied by the caller stays and
    // only its audio element is destroyed.
    if (madeSceneObject_ && sceneObject_) {
        Runtime::World::Current().Destroy(*sceneObject_);
        sceneObject_ = {};
        madeSceneObject_ = false;
    } else if (auto* element = audioSource_.Get()) {
        element->voice().Stop();
        Runtime::World::Current().Destroy(*element);
    }
    audioSource_ = {};
}

// --- element settings ----------------------------------------------------------------------------

bool CoreAudioSource::IsPlaying() const {
    // Without a voice, this and the getters below return false, 0 or null, and the setters do
    // nothing. Values go straight to the voice, so SetUpSound overwrites spatial blend, pitch and
    // loop when the next clip begins.
    const auto* voice = Voice();
    return voice != nullptr && voice->isPlaying();
}

float CoreAudioSource::Time() const {
    const auto* voice = Voice();
    return voice != nullptr ? static_cast<float>(voice->time()) : 0.0f;
}

void CoreAudioSource::Time(float seconds) {
    auto* voice = Voice();
    if (voice == nullptr || !voice->clip())
        return;
    const double length = voice->clip()->length();
    // A position equal to the length is refused as well: for a 10-second clip 9.9 is set, while 10
    // only logs the warning and leaves the position as it was.
    if (seconds < length) {
        voice->SetTime(seconds);
        return;
    }
    Log::WarningFormat(
        "Playback position you are trying to set ({0}) is greater than the Audio Clip's length ({1}).",
        seconds, static_cast<float>(length));
}

float CoreAudioSource::SpatialBlend() const {
    const auto* voice = Voice();
    return voice != nullptr ? voice->spatialBlend() : 0.0f;
}
void CoreAudioSource::SpatialBlend(float blend) {
    if (auto* voice = Voice())
        voice->SetSpatialBlend(Clamp01(blend));
}
bool CoreAudioSource::Spatialize() const {
    const auto* voice = Voice();
    return voice != nullptr && voice->spatialize;
}
void CoreAudioSource::Spatialize(bool spatialize) {
    if (auto* voice = Voice())
        voice->spatialize = spatialize;
}
float CoreAudioSource::Pitch() const {
    const auto* voice = Voice();
    return voice != nullptr ? voice->pitch() : 0.0f;
}
void CoreAudioSource::Pitch(float pitch) {
    if (auto* voice = Voice())
        voice->SetPitch(pitch);
}
bool CoreAudioSource::Loop() const {
    const auto* voice = Voice();
    return voice != nullptr && voice->loop();
}
void CoreAudioSource::Loop(bool loop) {
    if (auto* voice = Voice())
        voice->SetLoop(loop);
}
bool CoreAudioSource::Mute() const {
    const auto* voice = Voice();
    return voice != nullptr && voice->mute();
}
void CoreAudioSource::Mute(bool mute) {
    if (auto* voice = Voice())
        voice->SetMute(mute);
}
bool CoreAudioSource::IgnoreListenerPause() const {
    const auto* voice = Voice();
    return voice != nullptr && voice->ignoreListenerPause();
}
void CoreAudioSource::IgnoreListenerPause(bool ignore) {
    if (auto* voice = Voice())
        voice->SetIgnoreListenerPause(ignore);
}
Runtime::AudioClipPtr CoreAudioSource::Clip() const {
    const auto* voice = Voice();
    return voice != nullptr ? voice->clip() : nullptr;
}
std::int32_t CoreAudioSource::timeSamples() const {
    const auto* voice = Voice();
    return voice != nullptr ? static_cast<std::int32_t>(voice->timeSamples()) : 0;
}
void CoreAudioSource::timeSamples(std::int32_t samples) {
    if (auto* voice = Voice())
        voice->SetTimeSamples(samples);
}
void CoreAudioSource::GetSpectrumData(std::span<float> /*samples*/, int /*channel*/, FFTWindow /*window*/) {}

} // namespace Velmora::Audio
