/*
 * Shows and hides a window through its object's active state, and keeps the controller's counters
 * in step with it. `TryShow` may park the window in the queue, while `Show` skips that check.
 */
#include "game/ui/UIWindow.h"

#include "game/ui/UIController.h"
#include "runtime/objects/GameObject.h"

namespace Game::UI {

void UIWindow::Initialize(UIController* uiController) {
    cachedUiController = uiController;
    gameObject().SetActive(false);
}

void UIWindow::TryShow() {
    if (canBeBlocked && cachedUiController != nullptr && cachedUiController->IsPopupsBlocked()) {
        cachedUiController->AddWindowToQueue(this);
        return;
    }
    Show();
}

void UIWindow::Show() {
    if (cachedUiController != nullptr) {
        // This counts every call, even on a window already visible, unlike the semaphore below.
        ++cachedUiController->windowsShown_;
        if (blockOtherWindows && !isVisible)
            ++cachedUiController->blockSemaphore;
    }
    gameObject().SetActive(true);
    isVisible = true;
    ShowEffect();
}

void UIWindow::Hide() {
    // Read before the flag is cleared, since the release below depends on it.
    const bool wasVisible = isVisible;
    gameObject().SetActive(false);
    isVisible = false;
    HideEffect();
    if (blockOtherWindows && wasVisible && cachedUiController != nullptr)
        --cachedUiController->blockSemaphore;
    // Comes after the release, so this window's own count is gone when the queue is asked.
    if (triggerNextWindowFromQueueOnHide && cachedUiController != nullptr)
        cachedUiController->TryShowWindowFromQueue();
}

} // namespace Game::UI
