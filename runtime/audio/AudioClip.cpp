/*
 * Turns sound files into clips in three layers: a resource name is resolved to a path, the path is
 * read into memory, and the bytes go to the decoder its extension selects. Each failure comes back
 * as an empty clip with a message, not as an exception of its own.
 */
#include "runtime/audio/AudioClip.h"

#include "runtime/audio/OggVorbis.h"
#include "runtime/audio/WavFormat.h"
#include "runtime/platform/Resources.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>

namespace Runtime {

// Needs at least one channel, as the frame count divides by it. That count is taken before the
// samples are moved away, which relies on frames_ being declared ahead of samples_.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate),
      frames_(static_cast<std::int64_t>(samples.size()) / channels), samples_(std::move(samples)) {
    // Drops an incomplete last frame: 7 values in stereo make 3 frames, so 6 values stay.
    samples_.resize(static_cast<std::size_t>(frames_) * channels_);
}

AudioClipResult DecodeAudioClip(std::span<const std::uint8_t> bytes, std::string_view extension,
                                std::string name) {
    if (extension == ".wav")
        return DecodeWav(bytes, std::move(name));
    if (extension == ".ogg")
        return DecodeOggVorbis(bytes, std::move(name));
    static constexpr std::array<std::string_view, 6> kKnownUndecoded = {".mp3", ".aif", ".xm",
                                                                        ".mod", ".it",  ".s3m"};
    for (const auto known : kKnownUndecoded)
        if (extension == known)
            return {nullptr, "'" + name + "': " + std::string(extension) +
                                 " sound files cannot be decoded in this build; use .wav or .ogg."};
    return {nullptr, "'" + name + "' is not a sound file (" +
                         (extension.empty() ? std::string("no extension") : std::string(extension)) +
                         "); sounds are .wav or .ogg files."};
}

AudioClipResult LoadAudioClip(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {nullptr, "The sound file '" + path.string() + "' could not be opened."};
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (in.bad())
        return {nullptr, "The sound file '" + path.string() + "' could not be read."};
    // The extension keeps its dot, as the decoder choice expects: "car_crash.ogg" gives ".ogg" and
    // the name "car_crash".
    return DecodeAudioClip(bytes, path.extension().string(), path.stem().string());
}

AudioClipResult LoadAudioClipResource(std::string_view resourcePath) {
    const auto found = CurrentResources().Find(resourcePath);
    if (!found)
        return {nullptr, "There is no sound resource '" + std::string(resourcePath) + "'."};
    return LoadAudioClip(*found);
}

} // namespace Runtime
