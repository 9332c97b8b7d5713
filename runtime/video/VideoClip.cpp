/*
 * Turns the bytes of a GIF, or of a picture DecodeImage can read, into a VideoClip, and refuses
 * what would take too much memory. ReadVideoClip checks the file's size, loads it and hands the
 * bytes to DecodeVideoClip, which branches on the GIF signature. A GIF passes a size check and a
 * frame count before it is decoded, then gives one Image and one duration per frame; another
 * picture becomes a single frame. Failures come back as an empty optional with the reason in
 * `error`. ScaleImage stands apart and fits a frame to another size.
 */
#include "runtime/video/VideoClip.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>

namespace Runtime {

namespace {

// Only the first four bytes are compared, so both GIF87a and GIF89a pass.
bool IsGif(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == '8';
}

void Fail(std::string* error, std::string why) {
    if (error != nullptr)
        *error = std::move(why);
}

// Walks the GIF's blocks to count its frames before anything is decoded, so that a small file
// cannot make the decoder hold frames beyond the limit. -1 for a broken block structure.
long long CountGifFrames(std::span<const std::uint8_t> bytes) {
    // The signature takes 6 bytes and the logical screen descriptor 7. The flags of the global
    // colour table are at byte 10, inside that header.
    std::size_t at = 13;
    if (bytes.size() < at)
        return -1;
    const auto colourTable = [](std::uint8_t flags) -> std::size_t {
        // Bit 7 says that a table follows, and the low three bits n give 2^(n+1) colours of three
        // bytes. Flags 0xF7 mean 3 * 256 = 768 bytes to skip, 0x80 means 3 * 2 = 6, and 0x70 means
        // none.
        return (flags & 0x80) != 0 ? 3u * (1u << ((flags & 0x07) + 1)) : 0u;
    };
    at += colourTable(bytes[10]);
    // Data comes as runs of a length byte and that many bytes, closed by a zero length. A length
    // that carries `at` past the end stops the loop and counts as broken.
    const auto skipSubBlocks = [&]() -> bool {
        while (at < bytes.size()) {
            const std::size_t length = bytes[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    long long frames = 0;
    while (at < bytes.size()) {
        const std::uint8_t block = bytes[at++];
        if (block == 0x3B)
            return frames;
        if (block == 0x21) {
            // The increment steps over the extension's label byte, which comes before its
            // sub-blocks.
            if (++at > bytes.size() || !skipSubBlocks())
                return -1;
        } else if (block == 0x2C) {
            // An image descriptor has nine bytes after its marker, the last of them the flags read
            // next.
            if (at + 9 > bytes.size())
                return -1;
            const std::uint8_t flags = bytes[at + 8];
            at += 9 + colourTable(flags) + 1; // descriptor, local table, LZW code size
            if (at > bytes.size() || !skipSubBlocks())
                return -1;
            ++frames;
        } else {
            return -1;
        }
    }
    return frames; // no trailer: what was there
}

} // namespace

double VideoClip::Duration() const {
    return std::accumulate(seconds.begin(), seconds.end(), 0.0);
}

std::optional<VideoClip> DecodeVideoClip(std::span<const std::uint8_t> bytes, double stillSeconds, std::string* error) {
    // The decoder takes lengths as int, so a larger size could not be passed on.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        Fail(error, "empty or too large file");
        return std::nullopt;
    }
    VideoClip clip;
    if (IsGif(bytes)) {
        // The header gives the size before any frame is decoded.
        int width = 0, height = 0, components = 0;
        if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components) == 0 ||
            width <= 0 || height <= 0 || width > MaximumVideoSide || height > MaximumVideoSide) {
            Fail(error, "not a GIF picture of a usable size");
            return std::nullopt;
        }
        const long long counted = CountGifFrames(bytes);
        // The product is width * height * 4 bytes * frames. At 1024 x 1024 a frame takes 4 MiB, so
        // 16 frames just fit the 64 MiB limit and 17 are refused.
        if (counted <= 0 ||
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 * static_cast<std::size_t>(counted) >
                MaximumVideoBytes) {
            Fail(error, counted <= 0 ? "a GIF without frames" : "too many frames");
            return std::nullopt;
        }
        int* delays = nullptr;
        int frames = 0;
        std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
            stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &width, &height, &frames,
                                      &components, 4),
            stbi_image_free);
        // The delay array is a second allocation of the decoder; this holder releases it on the
        // error returns too.
        const std::unique_ptr<int, void (*)(void*)> delayHolder(delays, stbi_image_free);
        if (!pixels || frames <= 0 || width <= 0 || height <= 0) {
            // The decoder gives an empty reason for a GIF whose frames hold no picture.
            const char* reason = stbi_failure_reason();
            Fail(error, reason != nullptr && *reason != '\0' ? reason : "undecodable GIF");
            return std::nullopt;
        }
        const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        // Checked again with the decoder's own size and frame count, which are the ones the copies
        // below rely on.
        if (frameBytes * static_cast<std::size_t>(frames) > MaximumVideoBytes) {
            Fail(error, "too many frames");
            return std::nullopt;
        }
        clip.width = width;
        clip.height = height;
        for (int i = 0; i < frames; ++i) {
            Image frame(width, height);
            std::copy_n(pixels.get() + frameBytes * static_cast<std::size_t>(i), frameBytes, frame.pixels.begin());
            clip.frames.push_back(std::move(frame));
            // Players show frames without a delay (or a tiny one) for a tenth of a second.
            const int milliseconds = delays != nullptr ? delays[i] : 0;
            // A delay of 20 ms gives 0.02 s, while 10 ms or less gives 0.1 s. No duration is zero,
            // which VideoPlayer::Update needs to get out of its loop.
            clip.seconds.push_back(milliseconds > 10 ? milliseconds / 1000.0 : 0.1);
        }
        return clip;
    }
    auto picture = DecodeImage(bytes, error);
    if (!picture) {
        // A reason that DecodeImage has already written is kept.
        if (error != nullptr && error->empty())
            *error = "not a GIF, PNG or JPEG picture";
        return std::nullopt;
    }
    if (picture->width > MaximumVideoSide || picture->height > MaximumVideoSide) {
        Fail(error, "picture too large");
        return std::nullopt;
    }
    clip.width = picture->width;
    clip.height = picture->height;
    clip.frames.push_back(std::move(*picture));
    clip.seconds.push_back(stillSeconds > 0.0 ? stillSeconds : 1.0);
    return clip;
}

std::optional<VideoClip> ReadVideoClip(const std::filesystem::path& path, double stillSeconds, std::string* error) {
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    // The size is tested before the read, so a file above 32 MiB is not loaded into memory.
    if (sizeError || size > 32u * 1024u * 1024u) {
        Fail(error, sizeError ? "the file cannot be read" : "the file is too large");
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        Fail(error, "the file cannot be read");
        return std::nullopt;
    }
    return DecodeVideoClip(bytes, stillSeconds, error);
}

Image ScaleImage(const Image& source, int width, int height) {
    Image out(width, height);
    if (source.Empty() || width <= 0 || height <= 0)
        return out;
    for (int y = 0; y < height; ++y) {
        // Nearest pixel by integer division, rounded down, so the index stays below the source's
        // size. From 4 rows to 2, row 1 reads row 1 * 4 / 2 = 2. The product is taken in long long
        // so that large sizes do not overflow.
        const int sy = static_cast<int>(static_cast<long long>(y) * source.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * source.width / width);
            std::copy_n(source.At(sx, sy), 4, out.At(x, y));
        }
    }
    return out;
}

} // namespace Runtime
