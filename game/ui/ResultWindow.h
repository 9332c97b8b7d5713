#pragma once

#include "game/ui/UIWindow.h"

#include <cstdint>

namespace Runtime::UI {
class Button;
class Text;
}

namespace Game {
class SaveData;
struct LevelResult;
}

namespace Game::UI {

// The level-end window. Its first form holds the per-session pop-up counters, which the
// controller resets when the player comes back after more than a minute away; it pays the base
// reward when shown, offers the continue of a lost level while one is left (after a rewarded
// video) and goes back to the menu with "Next", once per result.
class ResultWindow : public Runtime::Cloneable<ResultWindow, UIWindow> {
public:
    int noAdsPopupShownDuringSession = 0;
    int rateUsPopupShownDuringSession = 0;

    void Show(const LevelResult& result, SaveData& saveData);
    bool completed = false;
    bool canContinue = false;
    bool bonus = false;
    Runtime::UI::Text* titleLabel = nullptr;
    Runtime::UI::Text* rewardLabel = nullptr;
    Runtime::UI::Button* next = nullptr;
    Runtime::UI::Button* continueButton = nullptr;

    void OnNext();
    void OnContinue();

private:
    bool stepTaken_ = false;
    std::uint64_t offer_ = 0; // the continue offer a video answer belongs to
};

} // namespace Game::UI
