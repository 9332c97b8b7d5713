#pragma once

#include "runtime/objects/Component.h"

#include <string>

namespace Velmora::Audio {

// An event parameter naming a configured sound.
class SoundParameter : public Runtime::Cloneable<SoundParameter> {
public:
    std::string soundKey;

    // Older name of the key.
    [[nodiscard]] std::string& audioKey() { return soundKey; }
    [[nodiscard]] const std::string& audioKey() const { return soundKey; }
};

// Former name.
class AudioParam : public Runtime::Cloneable<AudioParam, SoundParameter> {};

// What controls wired to events invoke; both play through the framework's audio service and do
// nothing while there is none.
struct AudioCommands {
    static void Play(const SoundParameter& soundParameter);
    static void PlayPredefinedButtonSound();
};

} // namespace Velmora::Audio
