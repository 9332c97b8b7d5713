/*
 * Keeps one voice's playback state and adds its resampled sound to the mix. The setters force
 * values into range, so the mixing code can use them unchecked. In each mix, `MixInto` takes the
 * target gains from `CurrentGains`, works out the step through the clip, and lets `Render`
 * interpolate the samples while ramping from the last gains to the new ones. The cursor, in
 * fractional clip frames, is shared by the transport calls, which place it, and by `Render`, which
 * moves it.
 */
#include "runtime/audio/AudioVoice.h"

#include "runtime/audio/AudioEngine.h"
#include "runtime/base/Log.h"

#include <algorithm>
#include <cmath>

namespace Runtime {
namespace {

// Needed before each clamp, because std::clamp hands a NaN straight back.
float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

AudioVoice::~AudioVoice() {
    if (engine_ != nullptr)
        engine_->Forget(*this);
}

void AudioVoice::SetClip(AudioClipPtr clip) {
    // Must come before the swap: the cursor counts frames of the old clip and could lie outside
    // the new one.
    Stop();
    clip_ = std::move(clip);
}

void AudioVoice::Play() {
    if (!enabled_) {
        WriteLog(LogLevel::Warning, "A disabled audio voice cannot be played.");
        return;
    }
    if (engine_ == nullptr || clip_ == nullptr || clip_->samples() == 0)
        return;
    // A paused voice counts as playing here, so it starts over instead of resuming. It already has
    // its place in the engine and skips `Admit`. With a negative pitch the start is the last
    // frame, since from frame 0 the first step would leave the clip.
    if (playing_)
        cursor_ = pitch_ < 0.0f ? static_cast<double>(clip_->samples() - 1) : 0.0;
    else if (!engine_->Admit(*this))
        return;
    playing_ = true;
    paused_ = false;
    freshStart_ = true;
    startSerial_ = ++engine_->starts_;
}

void AudioVoice::Pause() {
    if (playing_)
        paused_ = true;
}

void AudioVoice::UnPause() {
    if (playing_ && paused_) {
        paused_ = false;
        // Gains may have changed during the pause, so the next mix takes the new ones at once
        // instead of ramping from those applied before it.
        freshStart_ = true;
    }
}

void AudioVoice::Stop() {
    playing_ = false;
    paused_ = false;
    cursor_ = 0.0;
}

double AudioVoice::time() const {
    return clip_ != nullptr ? cursor_ / clip_->frequency() : 0.0;
}

void AudioVoice::SetTime(double seconds) {
    // A time just inside the clip can fall beyond its last frame: in a clip of 100 frames, frame
    // 99.6 becomes 99. A NaN fails the comparisons and changes nothing.
    if (clip_ != nullptr && seconds >= 0.0 && seconds < clip_->length())
        cursor_ = std::min(seconds * clip_->frequency(), static_cast<double>(clip_->samples() - 1));
}

std::int64_t AudioVoice::timeSamples() const {
    return static_cast<std::int64_t>(cursor_);
}

void AudioVoice::SetTimeSamples(std::int64_t frames) {
    if (clip_ != nullptr && frames >= 0 && frames < clip_->samples())
        cursor_ = static_cast<double>(frames);
}

void AudioVoice::SetVolume(float volume) {
    volume_ = std::clamp(Finite(volume, 0.0f), 0.0f, 1.0f);
}

void AudioVoice::SetPitch(float pitch) {
    pitch_ = std::clamp(Finite(pitch, 1.0f), -3.0f, 3.0f);
}

void AudioVoice::SetPriority(int priority) {
    priority_ = std::clamp(priority, 0, 256);
}

void AudioVoice::SetStereoPan(float pan) {
    stereoPan_ = std::clamp(Finite(pan, 0.0f), -1.0f, 1.0f);
}

void AudioVoice::SetSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(Finite(blend, 0.0f), 0.0f, 1.0f);
}

void AudioVoice::SetMinDistance(float distance) {
    minDistance_ = std::max(Finite(distance, 1.0f), 0.0f);
}

void AudioVoice::SetMaxDistance(float distance) {
    maxDistance_ = std::max(Finite(distance, 500.0f), 0.0f);
}

void AudioVoice::SetSpread(float degrees) {
    spread_ = std::clamp(Finite(degrees, 0.0f), 0.0f, 360.0f);
}

void AudioVoice::SetDopplerLevel(float level) {
    dopplerLevel_ = std::clamp(Finite(level, 1.0f), 0.0f, 5.0f);
}

void AudioVoice::SetReverbZoneMix(float mix) {
    reverbZoneMix_ = std::clamp(Finite(mix, 1.0f), 0.0f, 1.1f);
}

void AudioVoice::SetEnabled(bool enabled) {
    if (!enabled)
        Stop();
    // Enabling does not restart a voice that disabling stopped; it has to be played again.
    enabled_ = enabled;
}

void AudioVoice::CurrentGains(float& left, float& right) const {
    left = right = 0.0f;
    if (engine_ == nullptr || mute_)
        return;
    const AudioBus& bus = output_ != nullptr ? *output_ : engine_->master();
    float gain = volume_ * bus.EffectiveVolume();
    float pan = stereoPan_;
    if (spatialBlend_ > 0.0f) {
        // The conjugate undoes a unit rotation, so this is the offset as the listener sees it,
        // with x along the right-left axis.
        const glm::vec3 local =
            glm::conjugate(engine_->listenerRotation()) * (position_ - engine_->listenerPosition());
        const float distance = glm::length(local);
        const float attenuation = AudioRolloff(rolloffMode_, distance, minDistance_, maxDistance_);
        const float width = 1.0f - std::min(spread_, 180.0f) / 180.0f;
        // At the listener's own position there is no direction, and dividing by the distance would
        // give NaN; the voice stays centred.
        const float spatialPan = distance > 1e-6f ? local.x / distance * width : 0.0f;
        // Blends from 1 towards the roll-off gain: an attenuation of 0.25 at blend 0.5 gives a
        // factor of 0.625.
        gain *= 1.0f + (attenuation - 1.0f) * spatialBlend_;
        pan += (spatialPan - pan) * spatialBlend_;
    }
    // Balance: the centre keeps both sides at full gain, a side turns the other one down.
    pan = std::clamp(pan, -1.0f, 1.0f);
    // A pan of 0.5 halves the left side and leaves the right at full gain.
    left = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    right = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
}

void AudioVoice::MixInto(float* out, int frames) {
    if (!playing_ || paused_ || clip_ == nullptr || (engine_->paused() && !ignoreListenerPause_))
        return;
    float toLeft = 0.0f, toRight = 0.0f;
    CurrentGains(toLeft, toRight);
    const float fromLeft = freshStart_ ? toLeft : appliedLeft_;
    const float fromRight = freshStart_ ? toRight : appliedRight_;
    freshStart_ = false;
    // Stored before the early return below, so a voice held at pitch 0 still follows gain changes.
    appliedLeft_ = toLeft;
    appliedRight_ = toRight;
    const AudioBus& bus = output_ != nullptr ? *output_ : engine_->master();
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 moves 0.91875 frames for each one
    // mixed at 48 kHz.
    const double step =
        static_cast<double>(pitch_) * bus.EffectivePitch() * clip_->frequency() / AudioEngine::kSampleRate;
    if (std::abs(step) < 1e-9)
        return; // a pitch of 0 holds the voice where it is
    if (clip_->channels() == 1)
        Render<1>(out, frames, step, fromLeft, fromRight, toLeft, toRight);
    else
        Render<2>(out, frames, step, fromLeft, fromRight, toLeft, toRight);
}

template <int Channels>
void AudioVoice::Render(float* out, int frames, double step, float fromL, float fromR, float toL, float toR) {
    const float* data = clip_->data().data();
    const std::int64_t count = clip_->samples();
    const double end = static_cast<double>(count);
    // Leaving the clip at either end: wrap when looping, else stop at position 0.
    const auto leftClip = [&] {
        if (cursor_ < end && cursor_ >= 0.0)
            return false;
        if (!loop_) {
            playing_ = false;
            paused_ = false;
            cursor_ = 0.0;
            return true;
        }
        // fmod keeps the sign, so a backward wrap needs the length added: with 100 frames, 100.5
        // becomes 0.5 and -0.5 becomes 99.5.
        cursor_ = std::fmod(cursor_, end);
        if (cursor_ < 0.0)
            cursor_ += end;
        return false;
    };
    const float rampL = (toL - fromL) / static_cast<float>(frames);
    const float rampR = (toR - fromR) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        if (leftClip())
            return;
        const auto i0 = static_cast<std::int64_t>(cursor_);
        const float frac = static_cast<float>(cursor_ - static_cast<double>(i0));
        // The frame to interpolate towards. After the last frame comes the first when looping,
        // which keeps the seam smooth; otherwise the last frame is held, so nothing is read past
        // the data.
        const std::int64_t i1 = i0 + 1 < count ? i0 + 1 : (loop_ ? 0 : i0);
        // Counting from i + 1 brings the last frame of the block exactly to the target, where the
        // next ramp begins.
        const float gainL = fromL + rampL * static_cast<float>(i + 1);
        const float gainR = fromR + rampR * static_cast<float>(i + 1);
        if constexpr (Channels == 1) {
            const float a = data[i0];
            const float sample = a + frac * (data[i1] - a);
            out[2 * i] += sample * gainL;
            out[2 * i + 1] += sample * gainR;
        } else {
            const float al = data[2 * i0], ar = data[2 * i0 + 1];
            out[2 * i] += (al + frac * (data[2 * i1] - al)) * gainL;
            out[2 * i + 1] += (ar + frac * (data[2 * i1 + 1] - ar)) * gainR;
        }
        // The check after the loop stops a voice whose last step left the clip, so it does not
        // count as playing until the next mix.
        cursor_ += step;
    }
    (void)leftClip();
}

} // namespace Runtime
