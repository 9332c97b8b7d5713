/*
 * Maps a sound file's path to an encoding kind and appends one set of sound entries to another.
 * The path lookup cuts out the extension itself, while the extension check takes text already cut,
 * dot included. Nothing is remembered between calls.
 */
#include "audio/configuration/AudioConfigNode.h"

#include <algorithm>

namespace Velmora::Audio {

namespace {
std::string_view ExtensionOf(std::string_view path) {
    // Only the part after the last slash is searched, so a dot in a folder name is not taken for
    // an extension: "a.b/theme" gives an empty result.
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}
} // namespace

SupportedSoundFileTypes::AudioEncoding SupportedSoundFileTypes::GetAudioType(std::string_view path) {
    const std::string_view extension = ExtensionOf(path);
    if (extension == Mp3)
        return AudioEncoding::Mpeg;
    if (extension == Ogg)
        return AudioEncoding::OggVorbis;
    if (extension == Wav)
        return AudioEncoding::Wav;
    if (extension == Aif)
        return AudioEncoding::Aiff;
    if (extension == Mod)
        return AudioEncoding::Mod;
    if (extension == It)
        return AudioEncoding::ImpulseTracker;
    if (extension == S3M)
        return AudioEncoding::ScreamTracker3;
    if (extension == Xm)
        return AudioEncoding::ExtendedModule;
    // A path with no extension, or with one in capitals such as ".OGG", ends here.
    return AudioEncoding::Unknown;
}

bool SupportedSoundFileTypes::IsAudioExtension(std::string_view extension) {
    return std::find(AudioExtensions.begin(), AudioExtensions.end(), extension) != AudioExtensions.end();
}

} // namespace Velmora::Audio

namespace Velmora::Audio::Configuration {

void AudioConfigNodeExtension::MergeTo(AudioConfigNode& node) const {
    // Repeated keys are kept, and a second call appends the same entries again.
    node.soundsData.insert(node.soundsData.end(), soundsData.begin(), soundsData.end());
    node.soundGroupsData.insert(node.soundGroupsData.end(), soundGroupsData.begin(), soundGroupsData.end());
}

} // namespace Velmora::Audio::Configuration
