#pragma once

#include "audio/PredefinedSounds.h"
#include "core/config/ConfigNode.h"
#include "core/facade/IAudioService.h"
#include "runtime/audio/AudioRolloff.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Audio {

// The sound file extensions the game's configuration may name, compared exactly.
struct SupportedSoundFileTypes {
    static constexpr std::string_view Ogg = ".ogg";
    static constexpr std::string_view Mp3 = ".mp3";
    static constexpr std::string_view Aif = ".aif";
    static constexpr std::string_view Wav = ".wav";
    static constexpr std::string_view Xm = ".xm";
    static constexpr std::string_view Mod = ".mod";
    static constexpr std::string_view It = ".it";
    static constexpr std::string_view S3M = ".s3m";
    static constexpr std::array<std::string_view, 8> AudioExtensions{Ogg, Mp3, Aif, Wav, Xm, Mod, It, S3M};

    // The encoding kind of a file, by its extension.
    enum class AudioEncoding : std::int32_t {
        Unknown = 0,
        Mpeg = 1,
        OggVorbis = 2,
        Wav = 3,
        Aiff = 4,
        Mod = 5,
        ImpulseTracker = 6,
        ScreamTracker3 = 7,
        ExtendedModule = 8,
    };
    [[nodiscard]] static AudioEncoding GetAudioType(std::string_view path);
    [[nodiscard]] static bool IsAudioExtension(std::string_view extension);
};

// Former name.
struct EngineAudioType : SupportedSoundFileTypes {};

} // namespace Velmora::Audio

namespace Velmora::Audio::Configuration {

enum class SequenceOfPlay : std::int32_t {
    PlayOneRandomSound = 0,
    PlayAllSoundsRandomlyOneByOne = 1,
    PlayOneSound = 2,
    PlayAllSoundsOneByOne = 3,
};

// The attenuation curve, spelled as the stored documents spell it.
enum class AudioRolloffMode : std::int32_t {
    Logarithmic = 0,
    Linear = 1,
    Custom = 2,
};

// Where a sound's clip comes from.
struct SoundSource {
    static constexpr const char* Resources = "Resources";
    static constexpr const char* ReadOnlyAssets = "ReadOnlyAssets";
    static constexpr const char* ResourceBundle = "ResourceBundle";
    [[nodiscard]] static std::vector<std::string> GetAllSources() {
        return {Resources, ReadOnlyAssets, ResourceBundle};
    }
};

struct SoundTypeVolume {
    SoundType type = SoundType::Sfx;
    float volume = 1.0f;
};

// How a sound is played; each value goes to the element's setting of the same meaning. Distance,
// Doppler, reverb-zone mix, spread and roll-off apply only to positioned sounds.
struct SoundPlaybackData {
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    // A negative pitch starts each clip at its last sample.
    float defaultPitch = 1.0f;
    float defaultVolume = 1.0f;
    float dopplerLevel = 1.0f;
    bool loop = false;
    std::int32_t maxDistance = 500;
    std::int32_t minDistance = 0;
    std::int32_t priority = 128;
    float reverbZoneMix = 1.0f;
    AudioRolloffMode roloffMode = AudioRolloffMode::Logarithmic;
    float spatialBlend = 0.0f;
    std::int32_t spread = 0;
    float stereoPan = 0.0f;
};

// One sound entry. Entries sharing a key take turns as one set.
struct SoundData {
    std::string key;
    std::string pathToAudioFile;
    SequenceOfPlay sequenceOfPlay = SequenceOfPlay::PlayOneSound;
    SoundPlaybackData soundPlaybackData;
    std::string soundSource = SoundSource::Resources;
    // Sounds of one tag share a volume and a mute.
    std::string tag;
    SoundType type = SoundType::Sfx;

    [[nodiscard]] SoundPlaybackData& additionalData() { return soundPlaybackData; }
};

struct SoundGroupSoundsKeys {
    std::vector<std::string> keys;
    [[nodiscard]] std::vector<std::string>& audioKeys() { return keys; }
};

// One key standing for several sound entries; it takes precedence over entries of the same key.
struct SoundGroupData {
    std::string groupKey;
    bool overridePlaybackDataForSounds = false;
    SequenceOfPlay sequenceOfPlay = SequenceOfPlay::PlayOneRandomSound;
    SoundPlaybackData soundPlaybackData;
    SoundGroupSoundsKeys soundsKeys;

    [[nodiscard]] SoundPlaybackData& additionalData() { return soundPlaybackData; }
    [[nodiscard]] SoundGroupSoundsKeys& audioGroupKeys() { return soundsKeys; }
    [[nodiscard]] bool& overrideAudioSettings() { return overridePlaybackDataForSounds; }
};

// The node "audio": every sound by key, the groups, the pools' starting stocks, the fade step
// cap, the default volumes and the property keys of the player's settings.
class AudioConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "audio";
    static constexpr const char* DefaultNodeFileName = "Audio Config Node";

    std::int32_t audio3DPoolSize = 5;
    std::int32_t audioSourcePoolSize = 5;
    float defaultMasterVolume = 1.0f;
    std::vector<SoundTypeVolume> defaultSoundsTypesVolumes{
        {SoundType::Sfx, 1.0f}, {SoundType::Music, 1.0f}, {SoundType::Voice, 1.0f}};
    bool disableDataServiceWarning = false;
    std::int32_t maximumFadeStepInFrames = 3;
    std::string masterVolumeConfigurationKey = "masterVolume";
    std::string musicVolumeConfigurationKey = "musicVolume";
    PredefinedSounds predefinedSounds;
    std::string sfxVolumeConfigurationKey = "sfxVolume";
    std::vector<SoundGroupData> soundGroupsData;
    std::vector<SoundData> soundsData;
    std::string voiceVolumeConfigurationKey = "voiceVolume";

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    [[nodiscard]] bool SupportsCache() const override { return false; }

    [[nodiscard]] std::vector<SoundTypeVolume>& defaultAudioTypesVolumes() {
        return defaultSoundsTypesVolumes;
    }
    [[nodiscard]] std::vector<SoundGroupData>& audioGroupKeysData() { return soundGroupsData; }
    [[nodiscard]] std::vector<SoundData>& audioData() { return soundsData; }
};

// Extra sounds and groups a tool keeps apart from the node; MergeTo appends them.
class AudioConfigNodeExtension {
public:
    std::vector<SoundGroupData> soundGroupsData;
    std::vector<SoundData> soundsData;

    void MergeTo(AudioConfigNode& node) const;
};

// Former names.
struct AudioData : SoundData {};
struct AudioAdditionalData : SoundPlaybackData {};
struct AudioGroupKeys : SoundGroupSoundsKeys {};
struct AudioGroupKeysData : SoundGroupData {};
struct AudioTypesVolume : SoundTypeVolume {};

} // namespace Velmora::Audio::Configuration
