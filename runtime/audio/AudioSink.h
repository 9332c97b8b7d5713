#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Runtime {

// Where mixed frames go (48 kHz stereo float, interleaved). `AudioOutput` asks how many frames
// are due after each frame of the app loop, mixes exactly that many and hands them over.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Frames to mix now, `elapsedSeconds` of real time after the previous call.
    [[nodiscard]] virtual std::int64_t FramesWanted(double elapsedSeconds) = 0;
    virtual void Write(std::span<const float> interleaved) = 0;
};

// No device: time alone decides. After frames of dt seconds the sink has asked for exactly
// round(total seconds x 48000) frames, so a headless run at 1/60 s takes 800 frames per frame,
// never drifting however long it runs.
class NullAudioSink final : public AudioSink {
public:
    [[nodiscard]] std::int64_t FramesWanted(double elapsedSeconds) override;
    void Write(std::span<const float> /*interleaved*/) override {}

private:
    double seconds_ = 0.0;
    std::int64_t frames_ = 0;
};

// The SDL2 audio device. Its callback runs on SDL's thread and only copies frames out of a
// single-producer, single-consumer ring (atomics, no lock); the main thread keeps the ring filled
// to a little more than two frames of the loop ahead, however long each frame took. When the
// loop stalls (minimised, paused) the ring runs dry and the device plays silence.
class DeviceAudioSink final : public AudioSink {
public:
    // None, with the reason in `error`, when SDL has no audio device to give.
    [[nodiscard]] static std::unique_ptr<DeviceAudioSink> Open(std::string& error);
    ~DeviceAudioSink() override;

    [[nodiscard]] std::int64_t FramesWanted(double elapsedSeconds) override;
    void Write(std::span<const float> interleaved) override;

    struct Ring;

private:
    DeviceAudioSink() = default;

    std::unique_ptr<Ring> ring_;
    std::uint32_t device_ = 0;
};

} // namespace Runtime
