/*
 * Ties one mixer voice to a scene object, passing on the object's position and enabled state.
 */
#include "runtime/audio/AudioSource.h"

#include "runtime/audio/AudioOutput.h"
#include "runtime/objects/GameObject.h"

namespace Runtime {

namespace {
AudioEngine& UnheardEngine() {
    static AudioEngine engine;
    return engine;
}
} // namespace

AudioSource::AudioSource() {
    // The output is looked up only here, so the voice stays with the engine that made it.
    AudioOutput* output = AudioOutput::Current();
    voice_ = (output != nullptr ? output->engine() : UnheardEngine()).CreateVoice();
}

AudioSource::~AudioSource() = default;

void AudioSource::OnEnable() {
    voice_->SetEnabled(true);
    // Placed at once, without waiting for the first LateUpdate.
    voice_->SetPosition(gameObject().transform().position());
}

void AudioSource::LateUpdate() {
    voice_->SetPosition(gameObject().transform().position());
}

void AudioSource::OnDisable() {
    voice_->SetEnabled(false);
}

} // namespace Runtime
