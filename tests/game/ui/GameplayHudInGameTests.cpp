/*
 * Plays a small three-encounter game without a window, from the menu's tap to mid-level, then
 * checks single pixels of one rendered frame. The content and templates go into the fixture first,
 * and the save is filled before the tap so that the level starts with two weapons and no
 * first-time hints. Forty frames are stepped with the interface laid out after each, the
 * interface's draw list is collected, and scene and interface are rendered together before the
 * pixels are read back.
 */
#include "tests/game/support/GameFixture.h"

#include "game/IGameplayHud.h"
#include "game/actors/EnemyController.h"
#include "game/camera/CameraController.h"
#include "game/ui/GameplayHud.h"
#include "game/ui/UIController.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace Game;
using Testing::Near;
using Testing::PixelAt;
using Testing::ToRgba;

// The body's material is unlit, so its colour in the frame does not depend on the scene's lights.
// The vehicle starts at its full 50 of 50.
constexpr const char* kEnemy = R"({"materials": {"EnemyPaint": {"color": [0.55, 0.5, 0.45, 1], "lit": false}},
  "root": {"name": "Enemy", "components": [{"type": "Game.EnemyController"}],
  "children": [{"name": "Vehicle", "components": [{"type": "Game.VehicleController",
      "fields": {"maxHp": 50, "currentHp": 50}}],
    "children": [{"name": "Body", "primitive": "Cube", "material": "EnemyPaint", "scale": [4, 2, 2]}]}]}})";

// Reads the template from the resources folder at run time, so the test follows changes to the
// real display. A file that cannot be opened yields an empty string rather than an error here.
std::string ShippedDisplay() {
    std::ifstream file(std::filesystem::path(ROVANTO_RESOURCES_DIR) / "Prefabs/UI/GameplayHud.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One level of three encounters, one enemy each, and two weapons for the player.
GameContent ThreeEncounters() {
    auto content = GameTesting::SmallContent();
    // Works on a copy of the config and swaps the pointer afterwards; the object SmallContent
    // handed out keeps its own weapon list.
    auto player = std::make_shared<PlayerConfig>(*content.playerConfig);
    for (const char* id : {"gun", "rifle"}) {
        WeaponData weapon;
        weapon.weaponId = id;
        weapon.rateOfFire = 0.2f;
        weapon.damage = 5;
        weapon.bullets = std::string(id) == "rifle" ? 20 : 0;
        weapon.frameColor = {0.2f, 0.4f, 0.9f, 1.0f};
        player->playerWeapons.push_back(weapon);
    }
    content.playerConfig = player;
    auto levels = std::make_shared<LevelsConfig>(*content.levelsConfig);
    LevelData level;
    for (int i = 0; i < 3; ++i) {
        EncounterData encounter;
        encounter.cameraType = CameraType::Front;
        EncounterEnemyData enemy;
        enemy.templatePath = "Prefabs/Test/Enemy";
        enemy.spawnOffsetFromPlayer = {-14.0f, 0.0f, 0.0f};
        encounter.enemies.push_back(enemy);
        level.encounters.push_back(encounter);
    }
    // The same level goes into each slot of each world, so the level index chosen in the save
    // cannot change the number of encounters.
    for (auto& world : levels->worlds)
        for (auto& each : world.levels)
            each = level;
    content.levelsConfig = levels;
    return content;
}

// The game started from the menu's tap, mid-level with the shipped display, drawn headless.
TEST(GameplayHudInGameTest, AScreenshotMidLevelShowsTheDisplayOverTheGame) {
    std::string error;
    auto renderer = Runtime::CreateHeadlessRenderer({1080, 1920}, &error);
    ASSERT_NE(renderer, nullptr) << error;
    // Declared before the fixture, so it is destroyed after it and is still there while the game's
    // objects are torn down.
    Runtime::TweenEngine tweens; // the app's engine systems are not part of the fixture
    GameTesting::GameFixture game(ThreeEncounters(),
                                  {{"Prefabs/Test/Enemy", kEnemy}, {"Prefabs/UI/GameplayHud", ShippedDisplay()}});
    (void)Runtime::CreateTweenRunner(game.host->world());
    ASSERT_TRUE(game.Start());
    GameController& controller = *game.Controller();
    auto* hud = dynamic_cast<UI::GameplayHud*>(controller.uiController->gameplayHud);
    ASSERT_NE(hud, nullptr);
    // Both ids must match weapons added in ThreeEncounters; they fill the two slots probed at the
    // end.
    game.Save().currentWeapons = {"gun", "rifle"};
    game.Save().wasChangeWeaponHint = true;
    game.Save().currentLevel = 1; // past the first level's finger hint
    game.Save().currentLevelOverall = 1;
    Runtime::UI::UiDriver driver(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>());
    ASSERT_TRUE(driver.Click("Canvas/MenuHud/TapToPlay"));
    ASSERT_TRUE(game.host->RunUntil([&] { return controller.currentGameState == GameState::Playing; }, 900));
    EXPECT_TRUE(hud->isVisible);
    EnemyController* enemy = controller.EncounterEnemies(controller.currentEncounter).at(0);
    Runtime::Camera* camera = controller.cameraController->gameCamera();
    ASSERT_NE(camera, nullptr);
    // The test road has no camera paths: the enemy is held where the game camera looks as it
    // drives on with the player.
    enemy->SetEnabled(false);
    const auto hold = [&] {
        const Runtime::Transform& eye = camera->transform();
        // The offset is turned by the camera's rotation, so the enemy stays 2 to the side, 1 below
        // and 20 ahead of the lens whichever way the camera faces.
        enemy->transform().SetPosition(eye.position() + eye.rotation() * glm::vec3(-2.0f, -1.0f, 20.0f));
    };
    hold();
    hud->ShowUiTarget(&enemy->transform());
    // Every frame lays the interface out, as the app's render step does.
    for (int frame = 0; frame < 40; ++frame) {
        game.host->RunFrames(1);
        (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), glm::vec2(1080, 1920));
        // The step above may have moved the camera, so the enemy is placed again; otherwise the
        // final render would show it where the previous frame's camera looked.
        hold();
    }

    Runtime::SceneRenderer scene(*renderer);
    Runtime::UI::UiDrawList ui;
    Runtime::UI::Canvas::DrawAll(game.host->world(), glm::vec2(1080, 1920), ui);
    scene.Render(game.host->world(), &ui);
    const auto frame = renderer->ReadPixels();
    ASSERT_TRUE(frame.has_value());
    // With the variable set, the frame is also written as a PNG for viewing. The write's result is
    // ignored, so a bad path does not fail the test.
    if (const char* path = std::getenv("ROVANTO_GAME_HUD_SCREENSHOT"))
        (void)Runtime::WritePng(*frame, path, nullptr);
    const auto at = [&](float x, float y) { return PixelAt(*frame, {x, y}); };

    // The player's full bar, the opponent's bar, the crosshair, three dots and two slots.
    EXPECT_TRUE(Near(at(300, 1517), ToRgba({0.3f, 0.85f, 0.35f, 1}))) << at(300, 1517);
    EXPECT_TRUE(Near(at(900, 1517), ToRgba({0.95f, 0.25f, 0.2f, 1}))) << at(900, 1517);
    EXPECT_TRUE(Near(at(540, 1160), ToRgba({1, 0.2f, 0.2f, 1}))) << at(540, 1160);
    // The dots sit 60 pixels apart and have the pending colour, as no encounter has been finished
    // yet.
    for (float x : {270.0f, 330.0f, 390.0f})
        EXPECT_TRUE(Near(at(x, 1675), ToRgba({0.35f, 0.38f, 0.45f, 1}))) << x << " " << at(x, 1675);
    EXPECT_TRUE(Near(at(198, 160), ToRgba({1, 1, 1, 1}))) << at(198, 160);
    EXPECT_TRUE(Near(at(438, 160), ToRgba({1, 1, 1, 1}))) << at(438, 160);
    // The marker's dot where the enemy is on the screen.
    const glm::vec3 viewport = camera->WorldToViewportPoint(enemy->transform().position());
    // A point behind the camera would still give x and y, but they would not be a place on the
    // screen.
    ASSERT_GT(viewport.z, 0.0f);
    // Viewport coordinates run from 0 to 1, so (0.5, 0.5) becomes pixel (540, 960). The probes
    // count y upwards from the bottom, which is why no flip is needed.
    const glm::vec2 onScreen = glm::vec2(viewport) * glm::vec2(1080, 1920);
    EXPECT_TRUE(Near(at(onScreen.x, onScreen.y), ToRgba({1, 0.2f, 0.2f, 1}), 6)) << at(onScreen.x, onScreen.y);
}

} // namespace
