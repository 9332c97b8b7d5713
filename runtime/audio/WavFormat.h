#pragma once

#include "runtime/audio/AudioClip.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Runtime {

// RIFF/WAVE files. Reading takes PCM of 8 (unsigned), 16, 24 and 32 bits and IEEE float of 32 and
// 64 bits, plain or in the extensible form, mono or stereo; chunks it does not need are skipped.
// Every size in the file is checked against what is left, so a truncated or lying file fails
// with a message instead of being read past its end.
[[nodiscard]] AudioClipResult DecodeWav(std::span<const std::uint8_t> bytes, std::string name);

// A 32-bit float WAV file in memory (tests, generated sounds).
[[nodiscard]] std::vector<std::uint8_t> EncodeWavFloat(std::span<const float> interleaved, int channels,
                                                       int sampleRate);

// Streams 32-bit float frames into a WAV file; the sizes in the header are written by `Close`
// (and by the destructor), so a file is valid once closed.
class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    [[nodiscard]] bool Open(const std::filesystem::path& path, int channels, int sampleRate,
                            std::string* error);
    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
    void Write(std::span<const float> interleaved);
    // False when a write failed on the way (disk full, ...): the file is then incomplete.
    [[nodiscard]] bool Close(std::string* error = nullptr);
    [[nodiscard]] std::int64_t framesWritten() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    int channels_ = 2;
    std::int64_t frames_ = 0;
    bool failed_ = false;
};

} // namespace Runtime
