#pragma once

#include "game/ui/UIWindow.h"

namespace Game::UI {

// The level-end window. Its first form holds only the per-session pop-up counters, which the
// controller resets when the player comes back after more than a minute away.
class ResultWindow : public Runtime::Cloneable<ResultWindow, UIWindow> {
public:
    int noAdsPopupShownDuringSession = 0;
    int rateUsPopupShownDuringSession = 0;
};

} // namespace Game::UI
