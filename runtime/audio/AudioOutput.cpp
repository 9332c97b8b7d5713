/*
 * Drives the mixer from real time: each frame the elapsed seconds go to the sink, which says how
 * many frames it wants, and that many are mixed and written to both sink and capture. The newest
 * output is the current one, and each remembers the one before it.
 */
#include "runtime/audio/AudioOutput.h"

#include "runtime/base/Log.h"
#include "runtime/loop/App.h"
#include "runtime/time/Time.h"

#include <algorithm>

namespace Runtime {
namespace {

constexpr std::int64_t kBlockFrames = 1024;

AudioOutput* currentOutput = nullptr;

} // namespace

std::unique_ptr<AudioOutput>
AudioOutput::Create(bool useDevice, const std::optional<std::filesystem::path>& capture, std::string& error) {
    std::unique_ptr<AudioSink> sink;
    if (useDevice) {
        std::string deviceError;
        sink = DeviceAudioSink::Open(deviceError);
        // A missing device is only a warning; the null sink takes its place, so callers get an
        // output either way. Only a capture that fails to open makes Create return null.
        if (!sink)
            WriteLog(LogLevel::Warning, deviceError + "; sound is mixed but not heard.");
    }
    if (!sink)
        sink = std::make_unique<NullAudioSink>();
    auto output = std::make_unique<AudioOutput>(std::move(sink));
    if (capture && !output->StartCapture(*capture, error))
        return nullptr;
    return output;
}

AudioOutput::AudioOutput(std::unique_ptr<AudioSink> sink)
    : sink_(std::move(sink)), block_(kBlockFrames * AudioEngine::kChannels), previous_(currentOutput) {
    currentOutput = this;
}

AudioOutput::~AudioOutput() {
    // The frame handler holds a bare pointer to this object, so it is cut before anything else is
    // torn down.
    Detach();
    std::string ignored;
    (void)StopCapture(ignored);
    // An output that is no longer the newest leaves the current one alone.
    if (currentOutput == this)
        currentOutput = previous_;
}

AudioOutput* AudioOutput::Current() {
    return currentOutput;
}

bool AudioOutput::StartCapture(const std::filesystem::path& path, std::string& error) {
    std::string why;
    if (!capture_.Open(path, AudioEngine::kChannels, AudioEngine::kSampleRate, &why)) {
        error = "The audio capture file cannot be written: " + why;
        return false;
    }
    return true;
}

bool AudioOutput::StopCapture(std::string& error) {
    std::string why;
    if (!capture_.Close(&why)) {
        error = "The audio capture file is incomplete: " + why;
        return false;
    }
    return true;
}

void AudioOutput::Advance(double elapsedSeconds) {
    std::int64_t left = sink_->FramesWanted(elapsedSeconds);
    while (left > 0) {
        // Split to fit the one reused buffer: 2500 frames go out as 1024, 1024 and 452.
        const std::int64_t frames = std::min(left, kBlockFrames);
        const std::span<float> block(block_.data(),
                                     static_cast<std::size_t>(frames * AudioEngine::kChannels));
        engine_.Mix(block);
        sink_->Write(block);
        capture_.Write(block);
        left -= frames;
    }
}

void AudioOutput::Attach(App& app) {
    // Starts the clock here, so the first frame does not ask for all the time since startup.
    lastRealtime_ = Time::realtimeSinceStartup();
    frameConnection_ = app.render.Add([this] {
        const double now = Time::realtimeSinceStartup();
        Advance(now - lastRealtime_);
        // Uses the time read before mixing, so the time Advance takes is counted in the next frame
        // and not lost.
        lastRealtime_ = now;
    });
}

void AudioOutput::Detach() {
    frameConnection_.Disconnect();
}

} // namespace Runtime
