#pragma once

#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/AudioSink.h"
#include "runtime/audio/WavFormat.h"
#include "runtime/base/Event.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {

class App;

// The run's sound: one mixer (`engine()`) and the sink its frames go to, optionally copied into a
// WAV file. Attached to an app it mixes once per frame, at the render step, when LateUpdate has
// set the frame's volumes and positions; what it mixes follows real (unscaled) time, as sound
// does when the game's time scale stops.
//
// Only one output is current at a time (`Current()`): the last one made that still exists. The
// framework's audio service and the audio components play through it.
class AudioOutput {
public:
    // A device sink when `useDevice` and a device opens (else a null sink, with a warning);
    // capturing to `capture` when given. None, with the reason in `error`, when the capture file
    // cannot be written.
    [[nodiscard]] static std::unique_ptr<AudioOutput>
    Create(bool useDevice, const std::optional<std::filesystem::path>& capture, std::string& error);
    explicit AudioOutput(std::unique_ptr<AudioSink> sink);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    [[nodiscard]] static AudioOutput* Current();

    [[nodiscard]] AudioEngine& engine() { return engine_; }
    [[nodiscard]] AudioSink& sink() { return *sink_; }

    // Copies everything mixed from now on into a 32-bit float WAV file at 48 kHz, stereo.
    [[nodiscard]] bool StartCapture(const std::filesystem::path& path, std::string& error);
    // Completes the capture file; false, with the reason, when it could not be written whole.
    [[nodiscard]] bool StopCapture(std::string& error);
    [[nodiscard]] bool capturing() const { return capture_.isOpen(); }

    // Mixes what the sink wants after `elapsedSeconds` of real time, and hands it over.
    void Advance(double elapsedSeconds);
    // From the next frame on, `Advance` runs at each frame's render step of `app`, by the real
    // time between frames.
    void Attach(App& app);
    void Detach();

private:
    AudioEngine engine_;
    std::unique_ptr<AudioSink> sink_;
    WavFileWriter capture_;
    std::vector<float> block_;
    ScopedConnection frameConnection_;
    double lastRealtime_ = 0.0;
    AudioOutput* previous_;
};

} // namespace Runtime
