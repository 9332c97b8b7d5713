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

void NewCarUnlockedHud::TryShow(const std::string& vehicleName) {
    if (nameLabel != nullptr)
        nameLabel->text = vehicleName;
    UIWindow::TryShow();
}

} // namespace Game::UI
