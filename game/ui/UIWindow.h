#pragma once

#include "runtime/objects/Component.h"

namespace Game::UI {

class UIController;

// Base of every screen of the game: heads-up displays, windows and modals. A window starts
// hidden; showing and hiding it switches its object, and the controller's pop-up queue decides
// when a window that may be blocked appears.
//
// A blocking window holds one count of the controller's `blockSemaphore` while it is shown: only
// a change from hidden to shown counts up and only a change from shown to hidden counts down, so
// a doubled `Show` cannot block the pop-ups for good and a doubled `Hide` cannot free them early.
class UIWindow : public Runtime::Cloneable<UIWindow> {
public:
    bool triggerNextWindowFromQueueOnHide = false;
    bool blockOtherWindows = false;
    bool canBeBlocked = false;
    bool isVisible = false;

    virtual void Initialize(UIController* uiController);
    virtual void TryShow();
    virtual void Show();
    virtual void Hide();
    virtual void ShowEffect() { OnShown(); }
    virtual void HideEffect() {}
    virtual void OnShown() {}

    [[nodiscard]] UIController* uiController() const { return cachedUiController; }

protected:
    UIController* cachedUiController = nullptr;
};

} // namespace Game::UI
