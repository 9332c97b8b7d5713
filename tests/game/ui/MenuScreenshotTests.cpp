// The menu's screens drawn headless and probed by pixels: the menu of a returning player, the top
// bar while it counts, the new-vehicle screen, and the menu of a first run of the program itself.
#include "game/GameController.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "game/ui/VehicleStats.h"
#include "runtime/image/Image.h"
#include "runtime/objects/Transform.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/FileText.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace Game::UI {
namespace {

using Testing::PixelAt;
using Testing::Rgba;
using Testing::ToRgba;

class MenuScreenshotTest : public GameTesting::GameFrameTest {
protected:
    // A point of an interface object, as a fraction of its rectangle from the bottom-left corner,
    // in pixels of the last frame.
    glm::vec2 Point(const std::string& path, glm::vec2 fraction = {0.5f, 0.5f}) {
        Runtime::Transform* found = ui->transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        if (found == nullptr)
            return {};
        const auto bounds = Runtime::UI::RectOf(found->gameObject()).WorldBounds();
        return bounds.min + (bounds.max - bounds.min) * fraction;
    }
    Rgba At(const Runtime::Image& frame, const std::string& path, glm::vec2 fraction = {0.5f, 0.5f}) {
        return PixelAt(frame, Point(path, fraction));
    }
    static bool Grey(const Rgba& c) { return std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8; }
    // Pixels of the rectangle far from `colour` (text drawn over a panel).
    int Marks(const Runtime::Image& frame, const std::string& path, const Rgba& colour) {
        const glm::vec2 low = Point(path, {0.0f, 0.0f}), high = Point(path, {1.0f, 1.0f});
        int marks = 0;
        for (int y = static_cast<int>(low.y) + 1; y < static_cast<int>(high.y) - 1; ++y)
            for (int x = static_cast<int>(low.x) + 1; x < static_cast<int>(high.x) - 1; ++x)
                marks += Testing::Near(PixelAt(frame, {x, y}), colour, 40) ? 0 : 1;
        return marks;
    }
    void ShowReturningMenu(std::int64_t coins) {
        auto& save = *game.Controller()->saveData;
        save.currencyCount = coins;
        save.freeUpgrades = {0, 0, 0};
        save.lastFreeUpgradeType = -1;
        save.wasFreeUpgrade = true;
        const auto& worlds = game.content.levelsConfig->worlds;
        ui->topBarHud->ShowWithUpdateCurrency();
        ui->menuHud->Show(worlds[0], save, &worlds[1], false);
    }
};

TEST_F(MenuScreenshotTest, AReturningPlayersMenuShowsTheUpgradesTheStripAndTheButtons) {
    ShowReturningMenu(150); // health and earnings affordable, damage not
    (void)Frame("menu_layout");
    const auto frame = Frame("menu_returning");
    const Rgba green = ToRgba({0.2f, 0.75f, 0.3f, 1.0f});
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/TapToPlay", {0.1f, 0.5f}), green, 6));
    // The affordable upgrade in its colours, the other greyed.
    const Rgba panel = ToRgba({0.14f, 0.2f, 0.36f, 1.0f});
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/Buttons/Upgrades/Health", {0.05f, 0.5f}), panel, 6))
        << At(frame, "MenuHud/Buttons/Upgrades/Health", {0.05f, 0.5f});
    EXPECT_TRUE(Grey(At(frame, "MenuHud/Buttons/Upgrades/Damage", {0.05f, 0.5f})))
        << At(frame, "MenuHud/Buttons/Upgrades/Damage", {0.05f, 0.5f});
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/Buttons/Upgrades/Health/Icon"), ToRgba({0.25f, 0.75f, 0.35f, 1.0f}), 6));
    // The price in gold digits on its dark strip.
    EXPECT_GT(Marks(frame, "MenuHud/Buttons/Upgrades/Health/Pay/Cost", ToRgba({0.06f, 0.08f, 0.14f, 1.0f})), 10);
    // The strip: the first world's icon, the current level's marker above its first slot.
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/WorldProgress/CurrentWorld"), ToRgba({0.3f, 0.55f, 0.9f, 1.0f}), 6));
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/WorldProgress/Levels/L0/Current/Arrow"), {255, 255, 255, 255}, 6));
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/WorldProgress/Levels/L1"), ToRgba({0.35f, 0.38f, 0.45f, 1.0f}), 6));
    // The garage, missions and no-ads buttons in their own colours; the top bar's coins.
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/Buttons/ChangeCar", {0.05f, 0.1f}), ToRgba({0.45f, 0.3f, 0.75f, 1.0f}), 6));
    EXPECT_TRUE(Testing::Near(At(frame, "MenuHud/Buttons/NoAds", {0.05f, 0.1f}), ToRgba({0.85f, 0.2f, 0.25f, 1.0f}), 6));
    EXPECT_TRUE(Testing::Near(At(frame, "TopBar/Coins", {0.05f, 0.5f}), ToRgba({0.98f, 0.78f, 0.18f, 1.0f}), 6));
}

TEST_F(MenuScreenshotTest, TheTopBarCountsUpWhileItsCoinPulses) {
    ShowReturningMenu(100);
    auto& topBar = *ui->topBarHud;
    game.Controller()->saveData->currencyCount = 1100;
    topBar.UpdateWithAnimation(0.0f);
    game.host->RunFor(0.25); // inside the second pulse of the coin
    const auto frame = Frame("topbar_mid_count");
    const long shown = std::stol(topBar.coinsLabel->text);
    EXPECT_GT(shown, 100);
    EXPECT_LT(shown, 1100);
    EXPECT_GT(topBar.coinIcon->scale.x, 1.0f);
    const Rgba gold = ToRgba({0.98f, 0.78f, 0.18f, 1.0f});
    EXPECT_TRUE(Testing::Near(At(frame, "TopBar/Coins", {0.05f, 0.5f}), gold, 6));
    EXPECT_GT(Marks(frame, "TopBar/Coins/Label", gold), 10); // the digits
    EXPECT_TRUE(Testing::Near(At(frame, "TopBar/Coins/Icon"), ToRgba({0.85f, 0.5f, 0.05f, 1.0f}), 6));
    game.host->RunFor(1.5);
    EXPECT_EQ(topBar.coinsLabel->text, "1100");
    EXPECT_FLOAT_EQ(topBar.coinIcon->scale.x, 1.0f);
}

TEST_F(MenuScreenshotTest, TheNewVehicleScreenShowsTheCarItsStatsAndTheDriveButton) {
    ShowReturningMenu(0);
    PlayerVehicleData stronger = game.content.playerConfig->playerVehicles[1];
    stronger.health = 140; // against 100: the second bar reaches 0.9 in the better colour
    auto& hud = *ui->newCarUnlockedHud;
    hud.TryShow(stronger);
    ASSERT_TRUE(hud.isVisible);
    (void)Frame("newcar_layout");
    const auto frame = Frame("new_vehicle");
    EXPECT_TRUE(Testing::Near(At(frame, "NewCarUnlockedHud/Panel", {0.03f, 0.5f}), ToRgba({0.1f, 0.12f, 0.22f, 1.0f}), 8))
        << At(frame, "NewCarUnlockedHud/Panel", {0.03f, 0.5f});
    EXPECT_TRUE(Testing::Near(At(frame, "NewCarUnlockedHud/Panel/Select", {0.05f, 0.5f}), ToRgba({0.2f, 0.75f, 0.3f, 1.0f}), 6));
    EXPECT_GT(Marks(frame, "NewCarUnlockedHud/Panel/Title", ToRgba({0.1f, 0.12f, 0.22f, 1.0f})), 20);
    const std::string health = "NewCarUnlockedHud/Panel/Stats/VehicleStats/Health/Back";
    const VehicleStats& stats = *hud.vehicleStats;
    EXPECT_TRUE(Testing::Near(At(frame, health, {0.3f, 0.5f}), ToRgba({0.92f, 0.92f, 0.95f, 1.0f}), 6)); // first bar to 0.5
    EXPECT_TRUE(Testing::Near(At(frame, health, {0.7f, 0.5f}), ToRgba(stats.positiveColor), 6)); // second to 0.9
    EXPECT_TRUE(Testing::Near(At(frame, health, {0.97f, 0.5f}), ToRgba({0.16f, 0.18f, 0.24f, 1.0f}), 6)); // the rest
    // Fire power is equal: the second bar ends where the first does.
    const std::string power = "NewCarUnlockedHud/Panel/Stats/VehicleStats/FirePower/Back";
    EXPECT_TRUE(Testing::Near(At(frame, power, {0.7f, 0.5f}), ToRgba({0.16f, 0.18f, 0.24f, 1.0f}), 6));
}

// The program's own first run: after 600 frames the menu shows the first world's strip with its
// shop and boss levels, the level panel and the tap to play; the upgrades wait for a later run.
TEST(MenuProgramTest, TheMenuAfterStartUp) {
    Testing::TempDir dir;
    Testing::Child child = Testing::Child::Spawn(
        {Testing::ProgramPath().string(), "--headless", "--frames", "600", "--data-dir", (dir / "data").string(),
         "--screenshot", (dir / "menu.png").string()},
        "", dir / "errors.txt");
    ASSERT_EQ(child.Wait(), 0) << Testing::ReadFile(dir / "errors.txt");
    const auto image = Runtime::ReadImage(dir / "menu.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 1080);
    ASSERT_EQ(image->height, 1920);
    // Points of the 1080 x 1920 reference layout (origin bottom-left).
    const auto near = [&](glm::vec2 at, glm::vec4 colour) {
        const Rgba pixel = PixelAt(*image, at);
        EXPECT_TRUE(Testing::Near(pixel, ToRgba(colour), 8)) << at.x << "," << at.y << ": " << pixel;
    };
    near({240, 150}, {0.2f, 0.75f, 0.3f, 1.0f});   // tap to play
    near({80, 1575}, {0.3f, 0.55f, 0.9f, 1.0f});   // the first world's icon
    near({1000, 1575}, {0.55f, 0.4f, 0.85f, 1.0f}); // the next world's icon
    near({404, 1575}, {0.98f, 0.78f, 0.18f, 1.0f}); // the first shop level (the fourth)
    near({837, 1575}, {0.9f, 0.25f, 0.2f, 1.0f});   // the boss level (the twelfth)
    near({250, 1575}, {0.35f, 0.38f, 0.45f, 1.0f}); // a level still to play
    const Rgba upgrades = PixelAt(*image, {200, 380});
    EXPECT_FALSE(Testing::Near(upgrades, ToRgba({0.14f, 0.2f, 0.36f, 1.0f}), 8)) << upgrades; // not on a first run
}

} // namespace
} // namespace Game::UI
