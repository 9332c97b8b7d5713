/*
 * Passes a wired sound key or the configured button click to the audio service, which is looked up
 * anew on each call.
 */
#include "audio/AudioCommands.h"

#include "core/Core.h"
#include "core/facade/IAudioService.h"

namespace Velmora::Audio {

void AudioCommands::Play(const SoundParameter& soundParameter) {
    if (auto* service = Core::Audio())
        (void)service->Play(soundParameter.soundKey);
}

void AudioCommands::PlayPredefinedButtonSound() {
    if (auto* service = Core::Audio())
        if (auto* sounds = service->PredefinedSounds())
            sounds->ButtonClick().Play();
}

} // namespace Velmora::Audio
