#pragma once

#include "runtime/image/Image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Runtime {

// A short clip as the video player shows it: frames with how long each stays up. A GIF gives its
// frames and delays; a still picture (PNG, JPEG) one frame for a set time. Real video codecs are
// not decoded: a file of another kind is an error.
struct VideoClip {
    int width = 0;
    int height = 0;
    std::vector<Image> frames;
    std::vector<double> seconds; // per frame, > 0

    [[nodiscard]] double Duration() const;
};

// Limits on what a downloaded file may make us hold.
inline constexpr int MaximumVideoSide = 4096;
inline constexpr std::size_t MaximumVideoBytes = 64u * 1024u * 1024u; // decoded, all frames

// Empty (with why in `error`) for bytes that are no GIF, PNG or JPEG, or too large once decoded.
[[nodiscard]] std::optional<VideoClip> DecodeVideoClip(std::span<const std::uint8_t> bytes, double stillSeconds,
                                                       std::string* error = nullptr);
[[nodiscard]] std::optional<VideoClip> ReadVideoClip(const std::filesystem::path& path, double stillSeconds,
                                                     std::string* error = nullptr);

// `source` scaled (nearest pixel) to width x height.
[[nodiscard]] Image ScaleImage(const Image& source, int width, int height);

} // namespace Runtime
