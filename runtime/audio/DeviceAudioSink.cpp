#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/AudioSink.h"
#include "runtime/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace Runtime {
namespace {

constexpr int kDeviceFrames = 512;        // per callback: about 11 ms
constexpr std::int64_t kAhead = 2400;     // frames kept queued: 50 ms
constexpr std::size_t kRingFrames = 8192; // a power of two, above kAhead + one long frame

} // namespace

// Frame counters only grow; the difference is the fill. The main thread writes `written`, the
// device thread `read`; each side reads the other's with acquire and publishes its own with release.
struct DeviceAudioSink::Ring {
    std::array<float, kRingFrames * AudioEngine::kChannels> samples{};
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> read{0};
};

namespace {

void Pull(void* context, Uint8* stream, int length) {
    auto& ring = *static_cast<DeviceAudioSink::Ring*>(context);
    auto* out = reinterpret_cast<float*>(stream);
    const std::uint64_t wanted =
        static_cast<std::uint64_t>(length) / (sizeof(float) * AudioEngine::kChannels);
    const std::uint64_t read = ring.read.load(std::memory_order_relaxed);
    const std::uint64_t available = ring.written.load(std::memory_order_acquire) - read;
    const std::uint64_t frames = std::min(wanted, available);
    for (std::uint64_t i = 0; i < frames; ++i) {
        const std::size_t at = ((read + i) & (kRingFrames - 1)) * AudioEngine::kChannels;
        // The mix is not limited; the device gets values it can take.
        out[2 * i] = std::clamp(ring.samples[at], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(ring.samples[at + 1], -1.0f, 1.0f);
    }
    std::memset(out + frames * AudioEngine::kChannels, 0,
                (wanted - frames) * AudioEngine::kChannels * sizeof(float));
    ring.read.store(read + frames, std::memory_order_release);
}

} // namespace

std::unique_ptr<DeviceAudioSink> DeviceAudioSink::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL could not start its audio subsystem: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<DeviceAudioSink> sink(new DeviceAudioSink());
    sink->ring_ = std::make_unique<Ring>();
    SDL_AudioSpec wanted{};
    wanted.freq = AudioEngine::kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioEngine::kChannels;
    wanted.samples = kDeviceFrames;
    wanted.callback = Pull;
    wanted.userdata = sink->ring_.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (sink->device_ == 0) {
        error = std::string("No audio device could be opened: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(sink->device_, 0);
    WriteLog(LogLevel::Info,
             std::string("Audio device opened (") + SDL_GetCurrentAudioDriver() + ", 48000 Hz stereo)");
    return sink;
}

DeviceAudioSink::~DeviceAudioSink() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::int64_t DeviceAudioSink::FramesWanted(double /*elapsedSeconds*/) {
    const std::uint64_t queued =
        ring_->written.load(std::memory_order_relaxed) - ring_->read.load(std::memory_order_acquire);
    return std::max<std::int64_t>(kAhead - static_cast<std::int64_t>(queued), 0);
}

void DeviceAudioSink::Write(std::span<const float> interleaved) {
    std::uint64_t written = ring_->written.load(std::memory_order_relaxed);
    const std::size_t frames = interleaved.size() / AudioEngine::kChannels;
    for (std::size_t i = 0; i < frames; ++i, ++written) {
        const std::size_t at = (written & (kRingFrames - 1)) * AudioEngine::kChannels;
        ring_->samples[at] = interleaved[2 * i];
        ring_->samples[at + 1] = interleaved[2 * i + 1];
    }
    ring_->written.store(written, std::memory_order_release);
}

} // namespace Runtime
