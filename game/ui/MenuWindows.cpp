#include "game/ui/MenuWindows.h"

#include "runtime/ui/Text.h"

namespace Game::UI {

void MenuHud::Show(const std::string& levelText, const std::string& worldText, const std::string& nextWorldText,
                   bool isFirstLaunch) {
    firstLaunch = isFirstLaunch;
    if (levelLabel != nullptr)
        levelLabel->text = levelText;
    if (worldLabel != nullptr)
        worldLabel->text = nextWorldText.empty() ? worldText : worldText + "  >  " + nextWorldText;
    UIWindow::Show();
}

void TopBarHud::UpdateCurrency(std::int64_t coins) {
    if (coinsLabel != nullptr)
        coinsLabel->text = std::to_string(coins);
}

void OfflineEarningsModal::TryShow(std::int64_t value) {
    if (value <= 0)
        return;
    shownValue = value;
    if (amountLabel != nullptr)
        amountLabel->text = "+" + std::to_string(value);
    UIWindow::TryShow();
}

void FbLoginModal::Show(int shownVariant, const std::string& shownPlacement, bool /*fromMenu*/) {
    variant = shownVariant;
    placement = shownPlacement;
    UIWindow::Show();
}

void NewCarUnlockedHud::TryShow(const std::string& vehicleName) {
    if (nameLabel != nullptr)
        nameLabel->text = vehicleName;
    UIWindow::TryShow();
}

} // namespace Game::UI
