/*
 * Adds the audio enums, the configuration records and the audio service to the type registry,
 * pairing each C++ member with a string name. A single pass does it: enums first, then the sound
 * and group records, then the configuration node that refers to them, and the service last.
 * Several records only name a base and add no field, so their content is registered once, on that
 * base. The names are plain strings that the compiler cannot compare with the members, so renaming
 * a member leaves its registered name as it was.
 */
#include "audio/AudioTypes.h"

#include "audio/AudioService.h"
#include "audio/configuration/AudioConfigNode.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"

namespace Velmora::Audio {

void RegisterAudioTypes(TypeRegistry& types) {
    using namespace Configuration;
    constexpr const char* Module = "Core";
    types.Enum<SoundType>("Velmora.Audio.SoundType", Module)
        .Member("Sfx", SoundType::Sfx)
        .Member("Music", SoundType::Music)
        .Member("Voice", SoundType::Voice);
    // Has the same member names as SoundType but is registered as a type of its own; the playback
    // code in CoreAudioSource.cpp works with SoundType.
    types.Enum<AudioType>("Velmora.Audio.AudioType", Module)
        .Member("Sfx", AudioType::Sfx)
        .Member("Music", AudioType::Music)
        .Member("Voice", AudioType::Voice);
    // CoreAudioSource::SelectSequence has a case for each of these four values and throws for
    // anything else, so a new member needs a case there too.
    types.Enum<SequenceOfPlay>("Velmora.Audio.Configuration.SequenceOfPlay", Module)
        .Member("PlayOneRandomSound", SequenceOfPlay::PlayOneRandomSound)
        .Member("PlayAllSoundsRandomlyOneByOne", SequenceOfPlay::PlayAllSoundsRandomlyOneByOne)
        .Member("PlayOneSound", SequenceOfPlay::PlayOneSound)
        .Member("PlayAllSoundsOneByOne", SequenceOfPlay::PlayAllSoundsOneByOne);
    // This is the configuration's own enum, separate from the runtime's. RolloffOf in
    // CoreAudioSource.cpp translates it, and a member not handled there would come out as
    // Logarithmic.
    types.Enum<AudioRolloffMode>("Velmora.Audio.Configuration.AudioRolloffMode", Module)
        .Member("Logarithmic", AudioRolloffMode::Logarithmic)
        .Member("Linear", AudioRolloffMode::Linear)
        .Member("Custom", AudioRolloffMode::Custom);
    types.Record<SoundTypeVolume>("Velmora.Audio.Configuration.SoundTypeVolume", Module)
        .Field("type", &SoundTypeVolume::type)
        .Field("volume", &SoundTypeVolume::volume);
    types.Record<AudioTypesVolume>("Velmora.Audio.Configuration.AudioTypesVolume", Module)
        .Base<SoundTypeVolume>();
    // CoreAudioSource::SetUpSound copies these values to the voice for each sound. It clamps
    // defaultVolume to 0..1, and it applies the reverb mix, Doppler, spread, rolloff and distance
    // fields only when spatialBlend is above 0.
    types.Record<SoundPlaybackData>("Velmora.Audio.Configuration.SoundPlaybackData", Module)
        .Field("bypassEffects", &SoundPlaybackData::bypassEffects)
        .Field("bypassListenerEffects", &SoundPlaybackData::bypassListenerEffects)
        .Field("bypassReverbZones", &SoundPlaybackData::bypassReverbZones)
        .Field("defaultPitch", &SoundPlaybackData::defaultPitch)
        .Field("defaultVolume", &SoundPlaybackData::defaultVolume)
        .Field("dopplerLevel", &SoundPlaybackData::dopplerLevel)
        .Field("loop", &SoundPlaybackData::loop)
        .Field("maxDistance", &SoundPlaybackData::maxDistance)
        .Field("minDistance", &SoundPlaybackData::minDistance)
        .Field("priority", &SoundPlaybackData::priority)
        .Field("reverbZoneMix", &SoundPlaybackData::reverbZoneMix)
        .Field("roloffMode", &SoundPlaybackData::roloffMode)
        .Field("spatialBlend", &SoundPlaybackData::spatialBlend)
        .Field("spread", &SoundPlaybackData::spread)
        .Field("stereoPan", &SoundPlaybackData::stereoPan);
    types.Record<AudioAdditionalData>("Velmora.Audio.Configuration.AudioAdditionalData", Module)
        .Base<SoundPlaybackData>();
    // soundSource picks the loading route: the file and resource routes load pathToAudioFile,
    // while the bundle route looks the clip up by key. When several sounds are handed to one
    // CoreAudioSource, the sequenceOfPlay of the first entry decides for the whole list.
    types.Record<SoundData>("Velmora.Audio.Configuration.SoundData", Module)
        .Field("key", &SoundData::key)
        .Field("pathToAudioFile", &SoundData::pathToAudioFile)
        .Field("sequenceOfPlay", &SoundData::sequenceOfPlay)
        .Field("soundPlaybackData", &SoundData::soundPlaybackData)
        .Field("soundSource", &SoundData::soundSource)
        .Field("tag", &SoundData::tag)
        .Field("type", &SoundData::type);
    types.Record<AudioData>("Velmora.Audio.Configuration.AudioData", Module).Base<SoundData>();
    types.Record<SoundGroupSoundsKeys>("Velmora.Audio.Configuration.SoundGroupSoundsKeys", Module)
        .Field("keys", &SoundGroupSoundsKeys::keys);
    types.Record<AudioGroupKeys>("Velmora.Audio.Configuration.AudioGroupKeys", Module)
        .Base<SoundGroupSoundsKeys>();
    types.Record<SoundGroupData>("Velmora.Audio.Configuration.SoundGroupData", Module)
        .Field("groupKey", &SoundGroupData::groupKey)
        .Field("overridePlaybackDataForSounds", &SoundGroupData::overridePlaybackDataForSounds)
        .Field("sequenceOfPlay", &SoundGroupData::sequenceOfPlay)
        .Field("soundPlaybackData", &SoundGroupData::soundPlaybackData)
        .Field("soundsKeys", &SoundGroupData::soundsKeys);
    types.Record<AudioGroupKeysData>("Velmora.Audio.Configuration.AudioGroupKeysData", Module)
        .Base<SoundGroupData>();
    types.Record<PredefinedSound>("Velmora.Audio.PredefinedSound", Module)
        .Field("key", &PredefinedSound::key);
    types.Record<PredefinedSounds>("Velmora.Audio.PredefinedSounds", Module)
        .Field("buttonClick", &PredefinedSounds::buttonClick);
    types.Record<AudioConfigNode>("Velmora.Audio.Configuration.AudioConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("audio3DPoolSize", &AudioConfigNode::audio3DPoolSize)
        .Field("audioSourcePoolSize", &AudioConfigNode::audioSourcePoolSize)
        .Field("defaultMasterVolume", &AudioConfigNode::defaultMasterVolume)
        .Field("defaultSoundsTypesVolumes", &AudioConfigNode::defaultSoundsTypesVolumes)
        .Field("disableDataServiceWarning", &AudioConfigNode::disableDataServiceWarning)
        .Field("maximumFadeStepInFrames", &AudioConfigNode::maximumFadeStepInFrames)
        .Field("masterVolumeConfigurationKey", &AudioConfigNode::masterVolumeConfigurationKey)
        .Field("musicVolumeConfigurationKey", &AudioConfigNode::musicVolumeConfigurationKey)
        .Field("predefinedSounds", &AudioConfigNode::predefinedSounds)
        .Field("sfxVolumeConfigurationKey", &AudioConfigNode::sfxVolumeConfigurationKey)
        .Field("soundGroupsData", &AudioConfigNode::soundGroupsData)
        .Field("soundsData", &AudioConfigNode::soundsData)
        .Field("voiceVolumeConfigurationKey", &AudioConfigNode::voiceVolumeConfigurationKey);
    // Both attributes name services by string, so a misspelt name still compiles. The behaviour
    // host, on which CoreAudioSource runs its fades and file loads, is listed as required; the
    // data service appears only in the ordering list.
    types.Record<AudioService>("Velmora.Audio.AudioService", Module)
        .Base<AsyncCoreService>()
        .Implements<IAudioService>()
        .With(RequiredServicesAttribute(std::vector<std::string>{"Velmora.Engine.IBehaviourHostService"}))
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Velmora.Data.IDataService"}));
}

} // namespace Velmora::Audio
