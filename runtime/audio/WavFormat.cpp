/*
 * Reads WAV files into float clips and writes float WAV files, either in memory or as a stream to
 * disk. Decoding first finds the format and data chunks, then checks the format, and only then
 * converts samples, so the conversion loop can rely on a known layout. Both ways of writing share
 * `FloatHeader`. The streaming writer starts with a header for zero frames, counts frames as they
 * come, and fills in the sizes on `Close`, so a file is complete only after that.
 */
#include "runtime/audio/WavFormat.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

namespace Runtime {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// Marks a format chunk whose real format code is in the first two bytes of its sub-format GUID.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The GUID of an extensible format's sub-format after its first two bytes (the format code).
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, low byte first, so neither the host's byte order nor the pointer's alignment
// matters: 0x34 0x12 reads as 0x1234.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    // Exactly four characters; the string's terminator is not copied.
    out.insert(out.end(), tag, tag + 4);
}

// The 58-byte header of a float file: RIFF, "fmt " (18 bytes), "fact", "data".
std::vector<std::uint8_t> FloatHeader(int channels, int sampleRate, std::uint64_t frames) {
    // Computed in 64 bits so that sizes beyond the 32-bit fields are held at their maximum instead
    // of wrapping round.
    const std::uint64_t dataBytes = frames * static_cast<std::uint64_t>(channels) * 4;
    const auto clamp32 = [](std::uint64_t v) {
        return static_cast<std::uint32_t>(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v);
    };
    std::vector<std::uint8_t> out;
    out.reserve(58);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 58 - 8 = 50 header bytes, plus the
    // data.
    Put32(out, clamp32(50 + dataBytes));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    // 16 bytes of basic format plus the 2-byte extension length, written as 0 below.
    Put32(out, 18);
    Put16(out, kFormatFloat);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 4 = 384000.
    Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 4));
    Put16(out, static_cast<std::uint16_t>(channels * 4));
    Put16(out, 32);
    Put16(out, 0);
    PutTag(out, "fact");
    Put32(out, 4);
    Put32(out, clamp32(frames));
    PutTag(out, "data");
    Put32(out, clamp32(dataBytes));
    return out;
}

AudioClipResult Fail(const std::string& name, std::string_view why) {
    return {nullptr, "'" + name + "' is not a readable WAV file: " + std::string(why)};
}

// NaN and infinite samples become silence, as a single one would spread through all that is mixed
// with it.
float Sanitized(double value) {
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

} // namespace

AudioClipResult DecodeWav(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(name, "no RIFF/WAVE header");
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // Chunks start after the 12-byte RIFF header, whose size field is not checked. Fewer than 8
    // bytes at the end cannot hold a chunk header and are ignored.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = U32(chunk + 4);
        const std::size_t left = bytes.size() - at - 8;
        // Comparing with the bytes left, which the loop condition keeps from going below zero,
        // means everything `fmt` and `data` point to lies inside the input.
        if (size > left)
            return Fail(name, "a chunk runs past the end of the file (truncated?)");
        // The first chunk of each kind counts; repeated and unknown ones are skipped.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && fmt == nullptr) {
            fmt = chunk + 8;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0 && data == nullptr) {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks are padded to an even length that their size does not include: a size of 5 moves
        // on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (fmt == nullptr)
        return Fail(name, "no format chunk");
    if (data == nullptr)
        return Fail(name, "no data chunk");
    if (fmtSize < 16)
        return Fail(name, "format chunk too short");
    std::uint16_t format = U16(fmt);
    const int channels = U16(fmt + 2);
    const std::uint32_t sampleRate = U32(fmt + 4);
    const int blockAlign = U16(fmt + 12);
    const int bits = U16(fmt + 14);
    if (format == kFormatExtensible) {
        // The 16 basic bytes, the 2-byte extension length and a 22-byte extension make 40, enough
        // to read the GUID at bytes 24 to 39.
        if (fmtSize < 40 || U16(fmt + 16) < 22)
            return Fail(name, "extensible format chunk too short");
        if (std::memcmp(fmt + 26, kGuidTail, sizeof kGuidTail) != 0)
            return Fail(name, "unknown extensible sub-format");
        format = U16(fmt + 24);
    }
    if (format != kFormatPcm && format != kFormatFloat)
        return Fail(name, "compressed formats (code " + std::to_string(format) + ") are not supported");
    if (channels < 1 || channels > 2)
        return Fail(name, std::to_string(channels) + " channels (only mono and stereo are supported)");
    if (sampleRate < 1000 || sampleRate > 768000)
        return Fail(name, "sample rate " + std::to_string(sampleRate) + " Hz is out of range");
    const bool pcmBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if ((format == kFormatPcm && !pcmBits) || (format == kFormatFloat && bits != 32 && bits != 64))
        return Fail(name, std::to_string(bits) + "-bit samples are not supported in this format");
    const int bytesPerSample = bits / 8;
    // Also keeps the division below from dividing by zero, as channels and bytes per sample are
    // both at least 1 here.
    if (blockAlign != channels * bytesPerSample)
        return Fail(name, "block size does not match channels and sample size");

    // A trailing partial frame (a writer cut short) is dropped.
    const std::size_t values = dataSize / blockAlign * channels;
    // The division comes first, so only whole frames count: 10 bytes of 16-bit stereo give 10 / 4
    // * 2 = 4 values.
    std::vector<float> samples(values);
    const std::uint8_t* p = data;
    for (std::size_t i = 0; i < values; ++i, p += bytesPerSample) {
        if (format == kFormatFloat) {
            if (bits == 32) {
                float v;
                const std::uint32_t raw = U32(p);
                std::memcpy(&v, &raw, 4);
                samples[i] = Sanitized(v);
            } else {
                double v;
                const std::uint64_t raw = U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
                std::memcpy(&v, &raw, 8);
                samples[i] = Sanitized(v);
            }
            continue;
        }
        switch (bits) {
        case 8:
            // 8-bit samples are unsigned with their centre at 128: 0 becomes -1, 128 becomes 0 and
            // 255 becomes about 0.992.
            samples[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
            break;
        case 16:
            samples[i] = static_cast<std::int16_t>(U16(p)) / 32768.0f;
            break;
        case 24: {
            // The three bytes go to the top of a 32-bit integer, and shifting back down copies the
            // sign bit: FF FF FF becomes 0xFFFFFF00, then -1.
            const std::int32_t v = static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (p[2] << 24)) >> 8;
            samples[i] = static_cast<float>(v / 8388608.0);
            break;
        }
        default:
            // Divided as a double, so the 32-bit value is rounded to float only once.
            samples[i] = static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
            break;
        }
    }
    return {std::make_shared<const AudioClip>(std::move(name), channels, static_cast<int>(sampleRate),
                                              std::move(samples)),
            {}};
}

// `channels` must not be 0, as the frame count is divided by it. The samples are stored bit for
// bit, so values beyond -1 to 1 are kept.
std::vector<std::uint8_t> EncodeWavFloat(std::span<const float> interleaved, int channels, int sampleRate) {
    std::vector<std::uint8_t> out = FloatHeader(channels, sampleRate, interleaved.size() / channels);
    const std::size_t header = out.size();
    out.resize(header + interleaved.size() * 4);
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        std::uint32_t raw;
        std::memcpy(&raw, &interleaved[i], 4);
        for (int b = 0; b < 4; ++b)
            out[header + i * 4 + b] = static_cast<std::uint8_t>(raw >> (8 * b));
    }
    return out;
}

WavFileWriter::~WavFileWriter() {
    (void)Close();
}

bool WavFileWriter::Open(const std::filesystem::path& path, int channels, int sampleRate,
                         std::string* error) {
    (void)Close();
    // A file still open was completed by the `Close` above; its result is dropped, so call `Close`
    // first when it matters.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        if (error != nullptr)
            *error = "'" + path.string() + "' could not be opened for writing: " + std::strerror(errno);
        return false;
    }
    channels_ = channels;
    frames_ = 0;
    failed_ = false;
    const auto header = FloatHeader(channels, sampleRate, 0);
    // A short write does not make `Open` fail; it is remembered, and `Close` reports it.
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    // The rate is kept in the header written now; `Close` rewrites only the sizes.
    return true;
}

// After one failed write the rest is ignored, so the file gets no samples after a gap. Each call
// should bring whole frames, because the count drops a remainder.
void WavFileWriter::Write(std::span<const float> interleaved) {
    if (file_ == nullptr || failed_)
        return;
    // The host is little-endian (x86-64, ARM64), as the file is.
    failed_ = std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), file_) != interleaved.size();
    frames_ += static_cast<std::int64_t>(interleaved.size()) / channels_;
}

bool WavFileWriter::Close(std::string* error) {
    // With nothing open there is nothing to report, so a second call succeeds even if the first
    // one failed.
    if (file_ == nullptr)
        return true;
    std::vector<std::uint8_t> sizes;
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames_) * channels_ * 4;
    const auto patch = [&](long offset, std::uint64_t value) {
        sizes.clear();
        Put32(sizes, static_cast<std::uint32_t>(value > 0xFFFFFFFFu ? 0xFFFFFFFFu : value));
        return std::fseek(file_, offset, SEEK_SET) == 0 && std::fwrite(sizes.data(), 1, 4, file_) == 4;
    };
    // The offsets follow `FloatHeader`: RIFF size at 4, frame count of "fact" at 46, data size at
    // 54. After a failed write the header is left as it was.
    bool ok = !failed_ && patch(4, 50 + dataBytes) && patch(46, static_cast<std::uint64_t>(frames_)) &&
              patch(54, dataBytes);
    // fclose stands first so that it runs even after a failure. It also flushes buffered data, so
    // its own result decides whether the file is whole.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok && error != nullptr)
        *error = "the WAV file could not be completely written";
    return ok;
}

} // namespace Runtime
