/*
 * Decodes an in-memory Ogg Vorbis stream with stb_vorbis, block by block, into one buffer of
 * interleaved floats that becomes the clip. A failure gives a null clip and a message with the
 * clip's name, and the decoder is closed on every path once it has opened.
 */
#include "runtime/audio/OggVorbis.h"

#include <limits>
#include <vector>

// The decoder's code is compiled once, in runtime/image/StbImpl.cpp.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Runtime {

AudioClipResult DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string name) {
    const auto fail = [&](const std::string& why) {
        return AudioClipResult{nullptr, "'" + name + "' is not a readable Ogg Vorbis file: " + why};
    };
    // The decoder takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return fail("too large");
    int error = 0;
    stb_vorbis* vorbis =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (vorbis == nullptr)
        return fail("no Vorbis stream (decoder error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 1000 || info.sample_rate > 768000) {
        stb_vorbis_close(vorbis);
        return fail(std::to_string(info.channels) + " channels at " + std::to_string(info.sample_rate) +
                    " Hz (only mono and stereo are supported)");
    }
    const int channels = info.channels;
    std::vector<float> samples;
    std::vector<float> block(4096 * static_cast<std::size_t>(channels));
    for (;;) {
        // Takes the block's size in floats but returns frames per channel, hence the
        // multiplication when appending.
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, block.data(),
                                                                    static_cast<int>(block.size()));
        if (frames <= 0)
            break;
        samples.insert(samples.end(), block.begin(), block.begin() + frames * channels);
    }
    // Read before closing, which frees the decoder.
    const int decodeError = stb_vorbis_get_error(vorbis);
    stb_vorbis_close(vorbis);
    // A stream cut short decodes what it has; a stream with nothing in it is no clip.
    if (samples.empty())
        return fail("no audio in the stream (decoder error " + std::to_string(decodeError) + ")");
    // `fail` refers to `name`, so it must not be called once the name has been moved out.
    return {std::make_shared<const AudioClip>(std::move(name), channels, static_cast<int>(info.sample_rate),
                                              std::move(samples)),
            {}};
}

} // namespace Runtime
