#pragma once

#include "runtime/ui/Image.h"

#include <vector>

namespace Game {
class SaveData;
}

namespace Game::UI {

// The sound, music and vibration switches that the pause window and the settings share: each a
// button image and its frame, showing entry 0 of their sprite lists when on and entry 1 when off.
// Muting is the audio service's (it keeps it across runs); vibration is the save record's flag.
class SoundSwitches {
public:
    Runtime::UI::Image* soundButtonImage = nullptr;
    Runtime::UI::Image* soundButtonFrameImage = nullptr;
    Runtime::UI::Image* musicButtonImage = nullptr;
    Runtime::UI::Image* musicButtonFrameImage = nullptr;
    Runtime::UI::Image* vibrationsButtonImage = nullptr;
    Runtime::UI::Image* vibrationsButtonFrameImage = nullptr;
    // Entry 0: on, entry 1: off.
    std::vector<Runtime::UI::Sprite> soundButtonSprites;
    std::vector<Runtime::UI::Sprite> musicButtonSprites;
    std::vector<Runtime::UI::Sprite> vibrationsButtonSprites;
    std::vector<Runtime::UI::Sprite> buttonSprites;

    // The generated sprites are plain shapes, so the state also shows in the tint.
    static constexpr glm::vec4 kOnColour{0.25f, 0.8f, 0.35f, 1.0f};
    static constexpr glm::vec4 kOffColour{0.45f, 0.45f, 0.5f, 1.0f};

protected:
    void ShowSwitchStates(const SaveData* save) const;
    static void ToggleSound();
    static void ToggleMusic();
    static void ToggleVibrations(SaveData* save);
};

} // namespace Game::UI
