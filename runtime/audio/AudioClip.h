#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// Decoded sound: 32-bit float frames, interleaved, one or two channels, at the file's own rate
// (voices resample it while mixing). Immutable once made, so one clip is shared by any number of
// voices through `std::shared_ptr<const AudioClip>`.
class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] int frequency() const { return sampleRate_; }
    // Frames (one value per channel each); the clip's length in "samples" as callers count it.
    [[nodiscard]] std::int64_t samples() const { return frames_; }
    [[nodiscard]] double length() const { return static_cast<double>(frames_) / sampleRate_; }
    [[nodiscard]] std::span<const float> data() const { return samples_; }

private:
    std::string name_;
    int channels_;
    int sampleRate_;
    std::int64_t frames_;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

struct AudioClipResult {
    AudioClipPtr clip; // empty on failure
    std::string error; // set on failure
    explicit operator bool() const { return clip != nullptr; }
};

// The formats a clip is decoded from, chosen by the file's extension (compared exactly, so
// ".WAV" is not one): ".wav" (PCM 8/16/24/32-bit, 32/64-bit float) and ".ogg" (Vorbis). The
// other sound extensions the game names (".mp3", ".aif", ".xm", ".mod", ".it", ".s3m") have no
// decoder here and fail with a message that says so.
[[nodiscard]] AudioClipResult DecodeAudioClip(std::span<const std::uint8_t> bytes, std::string_view extension,
                                              std::string name);
[[nodiscard]] AudioClipResult LoadAudioClip(const std::filesystem::path& path);
// A clip from the shipped resources, named without extension ("Sounds/car_crash").
[[nodiscard]] AudioClipResult LoadAudioClipResource(std::string_view resourcePath);

} // namespace Runtime
