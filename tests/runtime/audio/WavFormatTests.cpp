/*
 * Checks the WAV decoder and the float writers against files put together in memory byte by byte.
 * Helpers turn numbers into bytes, Wav wraps them in RIFF chunks, and table-driven tests hand the
 * result to DecodeWav and compare the clip or the error text. Several refused files are made by
 * patching fixed offsets of one good file, so a change to the layout in Wav moves the bytes those
 * patches hit.
 */
#include "runtime/audio/WavFormat.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low `bytes` bytes of the value, lowest first, whatever the byte order of the host.
// Higher bytes are dropped, so a negative number comes out in two's complement at the asked width:
// -1 in 3 bytes gives FF FF FF.
void Put(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Tag(Bytes& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A WAV file with a format chunk of `format`, sample `bits`, and `data` as the data chunk; a
// "LIST" chunk of odd length sits between them, as editors write.
Bytes Wav(std::uint16_t format, int channels, int bits, const Bytes& data, int rate = 22050,
          bool extensible = false) {
    Bytes body;
    Tag(body, "WAVE");
    Tag(body, "fmt ");
    // The extensible form is 24 bytes longer than the plain one: a 2-byte extension size, then the
    // 22 bytes it counts, which are 2 for the valid bits, 4 for the speaker mask and 16 for the
    // sub-format.
    Put(body, extensible ? 40 : 16, 4);
    Put(body, extensible ? 0xFFFE : format, 2);
    Put(body, channels, 2);
    Put(body, rate, 4);
    Put(body, rate * channels * bits / 8, 4);
    Put(body, channels * bits / 8, 2);
    Put(body, bits, 2);
    if (extensible) {
        Put(body, 22, 2);
        Put(body, bits, 2);
        Put(body, channels == 2 ? 3 : 4, 4);
        // The real format code opens the sub-format, because the usual format field holds 0xFFFE
        // here.
        Put(body, format, 2);
        const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail, tail + 14);
    }
    Tag(body, "LIST");
    // The size says 3 but four bytes follow, since RIFF pads a chunk to an even length without
    // counting the pad. A reader that skipped only 3 bytes would look for the data chunk one byte
    // too early.
    Put(body, 3, 4);
    body.insert(body.end(), {'a', 'b', 'c', 0});
    Tag(body, "data");
    Put(body, data.size(), 4);
    body.insert(body.end(), data.begin(), data.end());
    Bytes file;
    Tag(file, "RIFF");
    Put(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes Samples(std::initializer_list<std::int64_t> values, int bytes) {
    Bytes out;
    for (const auto v : values)
        Put(out, static_cast<std::uint64_t>(v), bytes);
    return out;
}

Bytes Floats(std::initializer_list<float> values) {
    Bytes out;
    for (const float v : values) {
        std::uint32_t raw;
        // Copies the bit pattern instead of converting the value, so NaN and infinity reach the
        // file too.
        std::memcpy(&raw, &v, 4);
        Put(out, raw, 4);
    }
    return out;
}

Bytes Doubles(std::initializer_list<double> values) {
    Bytes out;
    for (const double v : values) {
        std::uint64_t raw;
        std::memcpy(&raw, &v, 8);
        Put(out, raw, 8);
    }
    return out;
}

struct DecodeCase {
    const char* name;
    Bytes file;
    int channels;
    std::vector<float> expected;
};

TEST(WavFormat, DecodesEverySupportedSampleFormatToFloat) {
    // Integer samples are expected as value / 2^(bits - 1), and 8-bit ones are shifted by 128
    // first: 192 gives (192 - 128) / 128 = 0.5. In the partial-frame case three 2-byte values make
    // 6 bytes while a stereo frame takes 4, so the last 2 are ignored.
    const DecodeCase cases[] = {
        {"8-bit unsigned", Wav(1, 1, 8, {0, 128, 192, 255}), 1, {-1.0f, 0.0f, 0.5f, 127 / 128.0f}},
        {"16-bit",
         Wav(1, 1, 16, Samples({-32768, 0, 16384, 32767}, 2)),
         1,
         {-1.0f, 0.0f, 0.5f, 32767 / 32768.0f}},
        {"24-bit", Wav(1, 1, 24, Samples({-8388608, 4194304, -1}, 3)), 1, {-1.0f, 0.5f, -1 / 8388608.0f}},
        {"32-bit", Wav(1, 1, 32, Samples({-2147483648LL, 1073741824}, 4)), 1, {-1.0f, 0.5f}},
        {"float", Wav(3, 1, 32, Floats({0.25f, -0.75f})), 1, {0.25f, -0.75f}},
        {"double", Wav(3, 1, 64, Doubles({0.125, -1.0})), 1, {0.125f, -1.0f}},
        {"stereo 16-bit",
         Wav(1, 2, 16, Samples({16384, -16384, 0, 32767}, 2)),
         2,
         {0.5f, -0.5f, 0.0f, 32767 / 32768.0f}},
        {"extensible 16-bit", Wav(1, 2, 16, Samples({16384, -16384}, 2), 48000, true), 2, {0.5f, -0.5f}},
        {"extensible float", Wav(3, 1, 32, Floats({0.5f}), 48000, true), 1, {0.5f}},
        {"non-finite floats become silence",
         Wav(3, 1, 32,
             Floats({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f})),
         1,
         {0.0f, 0.0f, 0.5f}},
        {"a trailing partial frame is dropped",
         Wav(1, 2, 16, Samples({16384, -16384, 5}, 2)),
         2,
         {0.5f, -0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Runtime::DecodeWav(c.file, "clip");
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.clip->channels(), c.channels);
        const auto data = result.clip->data();
        ASSERT_EQ(data.size(), c.expected.size());
        for (std::size_t i = 0; i < data.size(); ++i)
            EXPECT_FLOAT_EQ(data[i], c.expected[i]) << "value " << i;
    }
}

TEST(WavFormat, ReadsRateAndLengthFromTheHeader) {
    // A 16-bit stereo frame takes 4 bytes, so samples() has to count frames and not single values:
    // 44100 frames at 44100 Hz last one second.
    const auto result = Runtime::DecodeWav(Wav(1, 2, 16, Bytes(44100 * 4, 0), 44100), "clip");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.clip->frequency(), 44100);
    EXPECT_EQ(result.clip->samples(), 44100);
    EXPECT_DOUBLE_EQ(result.clip->length(), 1.0);
}

TEST(WavFormat, RefusesMalformedAndUnsupportedFilesWithAReason) {
    const Bytes good = Wav(1, 1, 16, Samples({1, 2, 3, 4}, 2));
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes noWave = good;
    std::memcpy(noWave.data() + 8, "AVI ", 4);
    // In the good file 56 bytes come before the 8 bytes of samples, so size - 9 is offset 55, the
    // top byte of the data size stored at 52 to 55. The claim becomes 0x7F000008 bytes.
    Bytes lyingSize = good;
    lyingSize[good.size() - 9] = 0x7F; // the data chunk claims far more than is there
    Bytes badBlock = good;
    badBlock[32] = 3; // block align of a 16-bit mono file is 2
    // The first 36 bytes end right after the plain format chunk. The RIFF size is set to match: 36
    // less the 8 bytes of the RIFF tag and the size itself.
    Bytes fmtOnly(good.begin(), good.begin() + 36);
    fmtOnly[4] = 28;
    Bytes dataOnly;
    Tag(dataOnly, "RIFF");
    Put(dataOnly, 16, 4);
    Tag(dataOnly, "WAVE");
    Tag(dataOnly, "data");
    Put(dataOnly, 0, 4);
    const struct {
        const char* name;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "no RIFF/WAVE header"},
        {"not WAVE", noWave, "no RIFF/WAVE header"},
        {"truncated", truncated, "truncated"},
        {"chunk size past the end", lyingSize, "truncated"},
        {"no data chunk", fmtOnly, "no data chunk"},
        {"no format chunk", dataOnly, "no format chunk"},
        {"ADPCM", Wav(2, 1, 4, {0, 0}), "compressed formats (code 2)"},
        {"three channels", Wav(1, 3, 16, Bytes(6, 0)), "3 channels"},
        {"no channels", Wav(1, 0, 16, Bytes(6, 0)), "0 channels"},
        {"12-bit", Wav(1, 1, 12, Bytes(4, 0)), "12-bit samples"},
        {"16-bit float", Wav(3, 1, 16, Bytes(4, 0)), "16-bit samples"},
        {"rate 0", Wav(1, 1, 16, Bytes(4, 0), 0), "sample rate 0 Hz"},
        {"block size", badBlock, "block size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Runtime::DecodeWav(c.file, "bad");
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("'bad' is not a readable WAV file"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

TEST(WavFormat, FloatFilesReadBackExactly) {
    // 1e-7 is far below one 16-bit step (1 / 32768), so it survives only if the samples are stored
    // as floats.
    const std::vector<float> frames = {0.0f, 1.0f, -0.5f, 0.25f, 1e-7f, -1.0f};
    const auto memory = Runtime::DecodeWav(Runtime::EncodeWavFloat(frames, 2, 48000), "memory");
    ASSERT_TRUE(memory) << memory.error;

    Testing::TempDir dir;
    Runtime::WavFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(dir / "out.wav", 2, 48000, &error)) << error;
    // Two uneven writes, one frame and then two, must give the same bytes as the one-shot encoder,
    // header sizes included, although Open is not told the total.
    writer.Write(std::span(frames).first(2));
    writer.Write(std::span(frames).subspan(2));
    ASSERT_TRUE(writer.Close(&error)) << error;
    std::ifstream in(dir / "out.wav", std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Runtime::EncodeWavFloat(frames, 2, 48000))
        << "streamed and in-memory files are the same";

    const auto file = Runtime::DecodeWav(bytes, "file");
    ASSERT_TRUE(file) << file.error;
    EXPECT_EQ(file.clip->frequency(), 48000);
    EXPECT_EQ(file.clip->samples(), 3);
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), file.clip->data().begin(), file.clip->data().end()));
}

TEST(WavFormat, WriterReportsAFileThatCannotBeOpened) {
    Testing::TempDir dir;
    Runtime::WavFileWriter writer;
    std::string error;
    // The directory `missing` is not there, and Open is expected to fail instead of creating it.
    EXPECT_FALSE(writer.Open(dir / "missing" / "out.wav", 2, 48000, &error));
    EXPECT_NE(error.find("could not be opened for writing"), std::string::npos) << error;
}

} // namespace
