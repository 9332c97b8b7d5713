#pragma once

#include "core/facade/IAudioService.h"

#include <string>

namespace Velmora::Audio {

// A sound the framework's own controls play by role, configured by key.
class PredefinedSound : public IPredefinedSound {
public:
    std::string key;

    // An empty key is reported and plays nothing.
    void Play() override;
    void Play(PlaybackEndedCallback playbackEndedCallback) override;
};

class PredefinedSounds : public IPredefinedSounds {
public:
    PredefinedSound buttonClick;

    [[nodiscard]] IPredefinedSound& ButtonClick() override { return buttonClick; }
};

} // namespace Velmora::Audio
