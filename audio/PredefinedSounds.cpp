/*
 * Forwards a configured key to the audio service, which does the playing.
 */
#include "audio/PredefinedSounds.h"

#include "core/Core.h"
#include "core/logging/Log.h"

namespace Velmora::Audio {

void PredefinedSound::Play() {
    if (key.empty()) {
        Log::Error("PredefinedSound you're trying to play is undefined in the Audio Config Node.");
        return;
    }
    Play(PlaybackEndedCallback{});
}

void PredefinedSound::Play(PlaybackEndedCallback playbackEndedCallback) {
    // With no audio service nothing plays and the callback is dropped unrun.
    if (auto* service = Core::Audio())
        service->Play(key, std::move(playbackEndedCallback));
}

} // namespace Velmora::Audio
