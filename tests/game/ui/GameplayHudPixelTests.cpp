#include "tests/game/ui/HudFixture.h"

#include "game/templates/TemplateLoader.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Game::EncounterType;
using HudTesting::HudFixture;
using Testing::Near;
using Testing::PixelAt;
using Testing::ToRgba;

// The display mid-level over a small scene, drawn by the headless renderer at the phone's
// 1080 x 1920 and probed where each part should be.
TEST(GameplayHudPixelTest, MidLevelShowsBarsCrosshairDotsSlotsAndAMarkerOnTheEnemy) {
    std::string error;
    auto renderer = Runtime::CreateHeadlessRenderer({1080, 1920}, &error);
    ASSERT_NE(renderer, nullptr) << error;
    HudFixture f;
    f.camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    f.camera->clearFlags = Runtime::CameraClearFlags::SolidColor;
    // The enemy: a grey box 12 units ahead, a little left of the centre.
    Runtime::Transform& enemy = f.Point("Enemy", {-1.5f, 0.0f, 12.0f});
    auto& mesh = enemy.gameObject().AddComponent<Runtime::MeshRenderer>();
    mesh.mesh = Runtime::GetPrimitiveMesh(Runtime::PrimitiveType::Cube);
    mesh.sharedMaterial = std::make_shared<Runtime::Material>();
    mesh.sharedMaterial->color = {0.5f, 0.5f, 0.5f, 1.0f};
    mesh.sharedMaterial->lit = false;
    enemy.SetLocalScale(glm::vec3(2.0f));

    f.save.wasChangeWeaponHint = true;
    f.hud->currentWeapon = "ak";
    f.StartLevel({"uzi", "ak"}, 1, 2, 4);
    f.hud->OnFinishEncounter(0, EncounterType::Normal);
    f.hud->OnStartEncounter(300.0f, EncounterType::Normal);
    f.hud->UpdateHp(60.0f, 0.0f, false, true);
    f.hud->UpdateHp(150.0f, 0.0f, true, true);
    f.hud->ShowUiTarget(&enemy);
    f.Frames(40); // the marker's opening turn is over

    Runtime::SceneRenderer scene(*renderer);
    Runtime::UI::UiDrawList ui;
    Runtime::UI::Canvas::DrawAll(f.host.world(), glm::vec2(1080, 1920), ui);
    scene.Render(f.host.world(), &ui);
    const auto frame = renderer->ReadPixels();
    ASSERT_TRUE(frame.has_value());
    if (const char* path = std::getenv("ROVANTO_HUD_SCREENSHOT"))
        (void)Runtime::WritePng(*frame, path, nullptr);

    const auto at = [&](float x, float y) { return PixelAt(*frame, {x, y}); };
    const Testing::Rgba dark = ToRgba({0.05f * 0.8f, 0.06f * 0.8f, 0.1f * 0.8f, 1});
    // Player's bar (top left, 440 wide): 60 of 100 is green up to 40 + 264.
    EXPECT_TRUE(Near(at(100, 1517), ToRgba({0.3f, 0.85f, 0.35f, 1}))) << at(100, 1517);
    EXPECT_TRUE(Near(at(440, 1517), dark, 6)) << at(440, 1517);
    // Opponent's bar (top right): 150 of 300 is red on its left half.
    EXPECT_TRUE(Near(at(700, 1517), ToRgba({0.95f, 0.25f, 0.2f, 1}))) << at(700, 1517);
    EXPECT_TRUE(Near(at(1000, 1517), dark, 6)) << at(1000, 1517);
    // Crosshair 200 above the centre: the red dot, a white bar beside it.
    EXPECT_TRUE(Near(at(540, 1160), ToRgba({1, 0.2f, 0.2f, 1}))) << at(540, 1160);
    EXPECT_TRUE(Near(at(570, 1160), ToRgba({1, 1, 1, 1}))) << at(570, 1160);
    // Dots: the first encounter done, three to come, none for a fifth.
    EXPECT_TRUE(Near(at(270, 1675), ToRgba({0.95f, 0.3f, 0.2f, 1}))) << at(270, 1675);
    EXPECT_TRUE(Near(at(330, 1675), ToRgba({0.35f, 0.38f, 0.45f, 1}))) << at(330, 1675);
    EXPECT_TRUE(Near(at(450, 1675), ToRgba({0.35f, 0.38f, 0.45f, 1}))) << at(450, 1675);
    EXPECT_TRUE(Near(at(510, 1675), ToRgba({0, 0, 0, 1}))) << at(510, 1675);
    // Slots along the bottom: white frames, the rifle's selected in gold, the third empty.
    EXPECT_TRUE(Near(at(198, 160), ToRgba({1, 1, 1, 1}))) << at(198, 160);
    EXPECT_TRUE(Near(at(300, 168), ToRgba({0.85f, 0.87f, 0.9f, 1}))) << at(300, 168);
    EXPECT_TRUE(Near(at(540 - 105 - 6, 160), ToRgba({1, 0.8f, 0.1f, 1}))) << at(429, 160);
    EXPECT_TRUE(Near(at(300 - 105 - 6, 160), ToRgba({0, 0, 0, 1}))) << at(189, 160);
    EXPECT_TRUE(Near(at(780, 168), ToRgba({0.08f, 0.09f, 0.14f, 1}))) << at(780, 168);
    // The marker's dot on the enemy, the enemy's grey around it.
    const glm::vec3 viewport = f.camera->WorldToViewportPoint(enemy.position());
    const glm::vec2 onScreen = glm::vec2(viewport) * glm::vec2(1080, 1920);
    EXPECT_TRUE(Near(at(onScreen.x, onScreen.y), ToRgba({1, 0.2f, 0.2f, 1}))) << at(onScreen.x, onScreen.y);
    EXPECT_TRUE(Near(at(onScreen.x, onScreen.y + 100), ToRgba({0.5f, 0.5f, 0.5f, 1}), 8))
        << at(onScreen.x, onScreen.y + 100);
    EXPECT_TRUE(Near(at(onScreen.x, onScreen.y + 30), ToRgba({0.5f + 0.5f * 0.45f, 0.5f * 0.55f + 0.2f * 0.45f,
                                                              0.5f * 0.55f + 0.2f * 0.45f, 1}),
                     8))
        << at(onScreen.x, onScreen.y + 30);
}

} // namespace
