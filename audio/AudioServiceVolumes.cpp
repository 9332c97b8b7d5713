// The audio service's volumes, mutes and fades: stored values behind the factors of every handle's
// volume, the operations that change them and the routines that move them frame by frame.
#include "audio/AudioProperties.h"
#include "audio/AudioService.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/text/Format.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <limits>

namespace Velmora::Audio {

namespace {
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
// Type and tag fade-outs end once their factor is this low.
constexpr float FadeOutFloor = 0.05f;

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Maps every value but Music and Voice to Sfx, which keeps the index into types_ in range and
// gives each type a single set of keys.
SoundType Normalized(SoundType type) {
    return type == SoundType::Music || type == SoundType::Voice ? type : SoundType::Sfx;
}

std::string TypeRoutineKey(SoundType type) {
    return Format("AudioMutedTypeFadeEnumerator_{0}", SoundTypeName(type));
}
// The prefix differs from the one for types, so a tag that is spelled like a sound type still gets
// a routine entry of its own.
std::string TagRoutineKey(const std::string& tag) {
    return "AudioMutedFadeTagEnumerator_" + tag;
}
} // namespace

AudioService::TypeSettings& AudioService::Settings(SoundType type) {
    return types_[static_cast<std::size_t>(Normalized(type))];
}
const AudioService::TypeSettings& AudioService::Settings(SoundType type) const {
    return types_[static_cast<std::size_t>(Normalized(type))];
}

float AudioService::MasterVolume() const {
    return ValueOf(masterVolumeSmartProperty_.get());
}
void AudioService::MasterVolume(float volume) {
    if (masterVolumeSmartProperty_)
        masterVolumeSmartProperty_->Value(Clamp01(volume));
    UpdateMasterVolume();
}
float AudioService::TypeVolume(SoundType type) const {
    return ValueOf(Settings(type).volume.get());
}
bool AudioService::TypeMuted(SoundType type) const {
    return ValueOf(Settings(type).mute.get());
}
bool AudioService::MasterMuted() const {
    return ValueOf(masterMuteSmartProperty_.get());
}

// Writes and refreshes the same normalized type: an unknown value changes the Sfx volume, so it is
// the Sfx handles that need updating.
void AudioService::SetVolume(float volume, SoundType soundType) {
    if (auto& property = Settings(soundType).volume)
        property->Value(Clamp01(volume));
    UpdateVolume(Normalized(soundType));
}
float AudioService::GetVolume(SoundType soundType) {
    return TypeVolume(soundType);
}
bool AudioService::IsMuted() {
    return MasterMuted();
}
bool AudioService::IsMuted(SoundType soundType) {
    return TypeMuted(soundType);
}

// The property is looked up by tag on each call, so a tag needs no registration; one without a
// stored volume counts as 1.
void AudioService::SetVolume(float volume, const std::string& tag) {
    AudioProperties::GetPersistentFloatProperty(AudioProperties::TagVolumeKey(tag), 1.0f)
        ->Value(Clamp01(volume));
    RefreshTag(tag);
}
float AudioService::GetVolume(const std::string& tag) {
    return AudioProperties::GetPersistentFloatProperty(AudioProperties::TagVolumeKey(tag), 1.0f)->Value();
}
// Reads the stored mute alone, so it stays false during a fade-out until the routine has reached
// its end.
bool AudioService::IsMuted(const std::string& tag) {
    return AudioProperties::GetPersistentBoolProperty(AudioProperties::TagMuteKey(tag), false)->Value();
}

// Moves the factor without touching the stored mute. A master fade that is running carries on from
// the new value at its next step.
void AudioService::MuteFadeVolume(float volume) {
    muteFadeVolume_ = Clamp01(volume);
    UpdateMasterVolume();
}

void AudioService::UpdateVolume(SoundType soundType) {
    const auto found = soundTypesAs_.find(soundType);
    if (found == soundTypesAs_.end())
        return;
    // Walks a copy, because a handle that is added or removed during the update would invalidate
    // iteration over the live list. The copied pointers also keep each handle alive for the length
    // of the loop.
    for (const auto& handle : std::vector(found->second))
        if (handle)
            handle->UpdateVolume();
}

// The map itself is walked live and just the inner lists are copied, so nothing reached from here
// may erase a type's entry.
void AudioService::UpdateMasterVolume() {
    for (const auto& [type, handles] : soundTypesAs_)
        UpdateVolume(type);
}

// A tag can occur under several sound types, so all lists are searched.
void AudioService::RefreshTag(const std::string& tag) {
    for (const auto& [type, handles] : soundTypesAs_)
        for (const auto& handle : std::vector(handles))
            if (handle && handle->Tag() == tag)
                handle->UpdateVolume();
}

// --- routines ------------------------------------------------------------------------------------

Runtime::RoutineHandle AudioService::Start(Runtime::Routine routine) {
    // Without a host the result is an empty handle, which Stop() later treats as nothing to stop.
    auto* host = Host();
    return host != nullptr ? host->StartRoutine(std::move(routine)) : Runtime::RoutineHandle{};
}

void AudioService::Stop(Runtime::RoutineHandle& routine) {
    if (!routine)
        return;
    if (auto* host = Host())
        host->StopRoutine(routine);
    // Cleared even when there is no host, so the caller's field does not go on naming a routine
    // that was given up.
    routine = {};
}

// A long frame advances a fade by at most this much time.
float AudioService::FadeStepCap() const {
    // A target below 1 counts as 60 frames per second. With 3 frames the cap is then 3 / 60 = 0.05
    // s; a target of 30 gives 3 / 30 = 0.1 s.
    const int targetFrameRate = Runtime::Time::targetFrameRate();
    const float frameRate = targetFrameRate < 1 ? 60.0f : static_cast<float>(targetFrameRate);
    const int frames = ConfigNode() ? ConfigNode()->maximumFadeStepInFrames : 3;
    return static_cast<float>(frames) / frameRate;
}

namespace {
// Unscaled time keeps fades moving while the game's time scale is 0. With a cap of 0.05 s, a frame
// of 0.4 s moves the fade by just 0.05 s, so a hitch stretches the fade instead of making the
// volume jump.
float StepTime(float cap) {
    return std::min(Runtime::Time::unscaledDeltaTime(), cap);
}
} // namespace

// --- master mute ---------------------------------------------------------------------------------

void AudioService::SetMute(bool isMuted, float fadeTime) {
    // Needed for an instant change too: a fade still running would overwrite the factor set below
    // at its next step.
    Stop(muteFade_);
    if (fadeTime > Epsilon) {
        muteFade_ = Start(isMuted ? MasterFadeOut(fadeTime) : MasterFadeIn(fadeTime));
        return;
    }
    if (masterMuteSmartProperty_)
        masterMuteSmartProperty_->Value(isMuted);
    // Set together with the stored mute, so that a later fade begins at the right end: a fade-in
    // at 0, a fade-out at 1.
    muteFadeVolume_ = isMuted ? 0.0f : 1.0f;
    UpdateMasterVolume();
}

// The step is scaled by the starting factor, so the fade takes about fadeTime from wherever it
// begins: from 0.5 over 2 s, a frame of 0.02 s takes off 0.5 * 0.02 / 2 = 0.005, which makes 100
// steps. The stored mute comes last because it would silence the sounds at once.
Runtime::Routine AudioService::MasterFadeOut(float fadeTime) {
    // The routine's own share of the flag, still readable when the service is gone. It is tested
    // right after each resume, before a member is touched.
    const auto alive = alive_;
    const float cap = FadeStepCap();
    const float start = muteFadeVolume_;
    while (muteFadeVolume_ > Epsilon) {
        muteFadeVolume_ = Clamp01(muteFadeVolume_ - start * StepTime(cap) / fadeTime);
        UpdateMasterVolume();
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    muteFadeVolume_ = 0.0f;
    UpdateMasterVolume();
    // Cleared before the stored mute changes: if a listener to that change starts a new fade,
    // clearing afterwards would lose its handle.
    muteFade_ = {};
    if (masterMuteSmartProperty_)
        masterMuteSmartProperty_->Value(true);
}

// The step is not scaled by the start, so a fade-in from partway is shorter: from 0.5 over 2 s,
// frames of 0.02 s add 0.01 each and reach 1 after 50 steps, or 1 s.
Runtime::Routine AudioService::MasterFadeIn(float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    // The stored mute has to go first, since the handles stay silent while it is set, whatever the
    // factor is.
    if (masterMuteSmartProperty_)
        masterMuteSmartProperty_->Value(false);
    while (muteFadeVolume_ < 1.0f) {
        muteFadeVolume_ = Clamp01(muteFadeVolume_ + StepTime(cap) / fadeTime);
        UpdateMasterVolume();
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    muteFadeVolume_ = 1.0f;
    UpdateMasterVolume();
    muteFade_ = {};
}

// --- type mute -----------------------------------------------------------------------------------

void AudioService::SetMute(bool isMuted, SoundType soundType, float fadeTime) {
    // The handle is kept under a key made from the type, so each type fades by itself: muting
    // Music leaves a running Voice fade alone.
    const auto routine = AudioProperties::GetTemporaryRoutineProperty(TypeRoutineKey(Normalized(soundType)));
    if (routine->Value()) {
        // Stop() empties just this copy, so the property is cleared separately.
        Runtime::RoutineHandle running = routine->Value();
        Stop(running);
        routine->Value({});
    }
    const SoundType type = Normalized(soundType);
    if (fadeTime > Epsilon) {
        routine->Value(Start(isMuted ? TypeFadeOut(type, fadeTime) : TypeFadeIn(type, fadeTime)));
        return;
    }
    // The factor is set before the stored mute, so whatever reacts to the mute already reads the
    // new factor.
    AudioProperties::GetTemporaryFloatProperty(AudioProperties::TypeFadeKey(type), 1.0f)
        ->Value(isMuted ? 0.0f : 1.0f);
    if (auto& mute = Settings(type).mute)
        mute->Value(isMuted);
}

// The loop ends at FadeOutFloor and the rest is dropped in one step: from 1 over 2 s it reaches
// 0.05 after about 1.9 s. A factor that starts at or below the floor skips the loop and the type
// is muted at once.
Runtime::Routine AudioService::TypeFadeOut(SoundType type, float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    const auto factor = AudioProperties::GetTemporaryFloatProperty(AudioProperties::TypeFadeKey(type), 1.0f);
    const float start = factor->Value();
    while (factor->Value() > FadeOutFloor) {
        factor->Value(Clamp01(factor->Value() - start * StepTime(cap) / fadeTime));
        UpdateMasterVolume();
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    UpdateMasterVolume();
    factor->Value(0.0f);
    AudioProperties::GetTemporaryRoutineProperty(TypeRoutineKey(type))->Value({});
    if (auto& mute = Settings(type).mute)
        mute->Value(true);
}

Runtime::Routine AudioService::TypeFadeIn(SoundType type, float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    if (auto& mute = Settings(type).mute)
        mute->Value(false);
    // The default of 0 lets a type without a factor rise from silence; after an interrupted
    // fade-out the loop goes on from the value that was left.
    const auto factor = AudioProperties::GetTemporaryFloatProperty(AudioProperties::TypeFadeKey(type), 0.0f);
    while (factor->Value() < 1.0f) {
        factor->Value(Clamp01(factor->Value() + StepTime(cap) / fadeTime));
        UpdateMasterVolume();
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    factor->Value(1.0f);
    AudioProperties::GetTemporaryRoutineProperty(TypeRoutineKey(type))->Value({});
}

// --- tag mute ------------------------------------------------------------------------------------

void AudioService::SetMute(bool isMuted, const std::string& tag, float fadeTime) {
    const auto mute = AudioProperties::GetPersistentBoolProperty(AudioProperties::TagMuteKey(tag), false);
    const auto routine = AudioProperties::GetTemporaryRoutineProperty(TagRoutineKey(tag));
    if (routine->Value()) {
        Runtime::RoutineHandle running = routine->Value();
        Stop(running);
        routine->Value({});
    }
    // The stored mute is left to the routine here: a fade-out sets it at its end, a fade-in clears
    // it at its start.
    if (fadeTime > Epsilon) {
        routine->Value(Start(isMuted ? TagFadeOut(tag, fadeTime) : TagFadeIn(tag, fadeTime)));
        return;
    }
    mute->Value(isMuted);
    AudioProperties::GetTemporaryFloatProperty(AudioProperties::TagFadeKey(tag), 1.0f)
        ->Value(isMuted ? 0.0f : 1.0f);
    // Comes after both values are in place, so no handle works out its volume from the new mute
    // and the old factor. Listeners are told last and find the handles up to date.
    RefreshTag(tag);
    mutedAudioWithTag_.Raise(tag, isMuted);
}

Runtime::Routine AudioService::TagFadeOut(std::string tag, float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    const auto factor = AudioProperties::GetTemporaryFloatProperty(AudioProperties::TagFadeKey(tag), 1.0f);
    const float start = factor->Value();
    // From 0.5 the floor is reached after (0.5 - 0.05) / 0.5 = 90 percent of fadeTime, since the
    // steps are scaled by the start.
    while (factor->Value() > FadeOutFloor) {
        factor->Value(Clamp01(factor->Value() - start * StepTime(cap) / fadeTime));
        RefreshTag(tag);
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    factor->Value(0.0f);
    RefreshTag(tag);
    AudioProperties::GetTemporaryRoutineProperty(TagRoutineKey(tag))->Value({});
    AudioProperties::GetPersistentBoolProperty(AudioProperties::TagMuteKey(tag), false)->Value(true);
    // A second refresh, because the stored mute also counts in the volume and has changed since
    // the one above.
    RefreshTag(tag);
}

Runtime::Routine AudioService::TagFadeIn(std::string tag, float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    // Needs no refresh of its own: the first step of the loop does one, and so does the end if the
    // factor is already 1.
    AudioProperties::GetPersistentBoolProperty(AudioProperties::TagMuteKey(tag), false)->Value(false);
    const auto factor = AudioProperties::GetTemporaryFloatProperty(AudioProperties::TagFadeKey(tag), 0.0f);
    while (factor->Value() < 1.0f) {
        factor->Value(Clamp01(factor->Value() + StepTime(cap) / fadeTime));
        RefreshTag(tag);
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    factor->Value(1.0f);
    RefreshTag(tag);
    AudioProperties::GetTemporaryRoutineProperty(TagRoutineKey(tag))->Value({});
}

// --- counted temporary mute ----------------------------------------------------------------------

void AudioService::SetMuteTemporary(bool mute, float fadeTime) {
    if (mute) {
        // The count moves before the flag is read, so a flag set while Raise() runs is acted on in
        // this same call.
        temporaryMuteSemaphore_.Raise();
        if (!std::exchange(shouldTemporaryMuteFadeOut_, false))
            return;
        // A fade in either direction may be running, and both write temporaryMuteVolume_.
        Stop(temporaryMuteRoutine_);
        if (fadeTime <= Epsilon) {
            temporaryMuteVolume_ = 0.0f;
            UpdateMasterVolume();
        } else {
            temporaryMuteRoutine_ = Start(TemporaryFadeOut(fadeTime));
        }
        return;
    }
    temporaryMuteSemaphore_.Release();
    // Reading and clearing in one step means that one setting of the flag leads to one change of
    // volume; later releases find it false and return.
    if (!std::exchange(shouldTemporaryMuteFadeIn_, false))
        return;
    Stop(temporaryMuteRoutine_);
    if (fadeTime <= Epsilon) {
        temporaryMuteVolume_ = 1.0f;
        UpdateMasterVolume();
    } else {
        temporaryMuteRoutine_ = Start(TemporaryFadeIn(fadeTime));
    }
}

// Runs down to 0 without a floor, since no stored mute follows and the factor alone has to silence
// the sounds. From 0.4, left by an interrupted fade-in, it still takes about fadeTime.
Runtime::Routine AudioService::TemporaryFadeOut(float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    const float start = temporaryMuteVolume_;
    while (temporaryMuteVolume_ > Epsilon) {
        temporaryMuteVolume_ = Clamp01(temporaryMuteVolume_ - start * StepTime(cap) / fadeTime);
        UpdateMasterVolume();
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    temporaryMuteVolume_ = 0.0f;
    UpdateMasterVolume();
    temporaryMuteRoutine_ = {};
}

// Covers just what is missing: from 0.4 it rises by 0.6 and takes about 60 percent of fadeTime.
Runtime::Routine AudioService::TemporaryFadeIn(float fadeTime) {
    const auto alive = alive_;
    const float cap = FadeStepCap();
    while (temporaryMuteVolume_ < 1.0f) {
        temporaryMuteVolume_ = Clamp01(temporaryMuteVolume_ + StepTime(cap) / fadeTime);
        UpdateMasterVolume();
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
    }
    temporaryMuteVolume_ = 1.0f;
    UpdateMasterVolume();
    // Emptied so that the next Stop() does not ask the host to stop a routine that has already
    // ended.
    temporaryMuteRoutine_ = {};
}

} // namespace Velmora::Audio
