// The combat sandbox drawn headless and probed by pixels: each enemy in the colour its record
// chose, the drone beside the player's car, a shot's trail and a missile's explosion.
#include "tests/game/support/CombatSandbox.h"

#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/drone/PlayerDrone.h"
#include "game/weapons/Missile.h"
#include "game/weapons/Trail.h"
#include "runtime/objects/World.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Game {
namespace {

using GameTesting::CombatSandbox;
using Testing::CountAround;
using Testing::Rgba;
using Testing::SameHue;

// The fight of the combat tests, each enemy in a colour of its own template's list (blue and green
// alternately; the player's car is red, its drone yellow).
LevelData ColouredLevel() {
    LevelData level = GameTesting::EveryKindLevel();
    auto& enemies = level.encounters.at(0).enemies;
    for (std::size_t i = 0; i < enemies.size(); ++i)
        enemies[i].colorIndex = i % 2 == 0 ? 1 : 3;
    return level;
}

class CombatSandboxScreenshotTest : public GameTesting::HeadlessFrameTest {
protected:
    void SetUp() override {
        HeadlessFrameTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(sandbox.Start());
        sandbox.SetRecording(false);
        // The camera's move from the menu's view to the one behind the car.
        sandbox.Frames(100);
    }

    // A world point's pixel in the frame (drawn smaller than the sandbox's screen).
    [[nodiscard]] glm::vec2 InFrame(glm::vec3 world) const {
        return glm::vec2(sandbox.OnScreen(world)) * (static_cast<float>(kSize.x) / CombatSandbox::kScreen.x);
    }
    // Pixels of `colour`'s hue within `radius` of where a world point shows.
    [[nodiscard]] int HueAround(const Runtime::Image& frame, glm::vec3 world, float radius, glm::vec4 colour,
                                float tolerance = 0.08f) const {
        return CountAround(
            frame, InFrame(world), radius, [&](const Rgba& p) { return SameHue(p, colour, tolerance); }, 1.0f);
    }
    Runtime::Image Shot(const std::string& name) { return Frame(sandbox.game.host->world(), name); }

    CombatSandbox sandbox{ColouredLevel(), 7};
};

// The first painted part of a vehicle: its renderer of the colour its record chose.
const Runtime::MeshRenderer* Painted(const VehicleController& vehicle) {
    for (const Runtime::MeshRenderer* renderer : vehicle.gameObject().GetComponentsInChildren<Runtime::MeshRenderer>())
        if (renderer->color().has_value())
            return renderer;
    return nullptr;
}

TEST_F(CombatSandboxScreenshotTest, EachEnemyShowsItsColourAndTheDroneFliesBesideTheCar) {
    const Runtime::Image frame = Shot("sandbox_enemies");
    const glm::vec4 blue{0.15f, 0.3f, 0.7f, 1.0f};
    const glm::vec4 green{0.2f, 0.55f, 0.25f, 1.0f};
    const auto enemies = sandbox.Controller().EncounterEnemies(0);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const VehicleController* vehicle = enemies[i]->FirstVehicle();
        ASSERT_NE(vehicle, nullptr);
        const Runtime::MeshRenderer* paint = Painted(*vehicle);
        ASSERT_NE(paint, nullptr) << i;
        // The colour chosen is drawn as it is, whatever the paint under it.
        const glm::vec4 chosen = i % 2 == 0 ? blue : green;
        EXPECT_EQ(paint->EffectiveColor(), chosen) << i;
        const glm::vec3 at = paint->transform().position();
        EXPECT_GT(HueAround(frame, at, 10.0f, chosen), 30) << i;
    }
    // The red car, and the yellow drone beside it: above the car's roof and to its side.
    const VehicleController* car = sandbox.Player().FirstVehicle();
    ASSERT_NE(sandbox.Drone(), nullptr);
    const VehicleController* drone = sandbox.Drone()->FirstVehicle();
    ASSERT_NE(drone, nullptr);
    const Runtime::MeshRenderer* carPaint = Painted(*car);
    const glm::vec4 red = carPaint != nullptr ? carPaint->EffectiveColor() : glm::vec4{0.85f, 0.12f, 0.1f, 1.0f};
    EXPECT_GT(HueAround(frame, car->transform().position(), 20.0f, red), 400);
    const glm::vec4 yellow{0.98f, 0.75f, 0.1f, 1.0f};
    EXPECT_GT(HueAround(frame, drone->transform().position(), 6.0f, yellow), 20);
    const glm::vec2 carAt = InFrame(car->transform().position());
    const glm::vec2 droneAt = InFrame(drone->transform().position());
    EXPECT_GT(std::abs(droneAt.x - carAt.x), 20.0f);
    EXPECT_LT(glm::distance(droneAt, carAt), 170.0f);
}

TEST_F(CombatSandboxScreenshotTest, AShotDrawsItsTrailAndAMissileItsExplosion) {
    sandbox.FingerDown({CombatSandbox::kScreen.x * 0.5f, CombatSandbox::kScreen.y * 0.6f});
    const Runtime::LineRenderer* line = nullptr;
    ASSERT_TRUE(sandbox.FramesUntil(
        [&] {
            for (Trail* trail : sandbox.game.host->world().FindObjectsOfType<Trail>())
                if (const auto* each = trail->gameObject().GetComponent<Runtime::LineRenderer>();
                    each != nullptr && each->positionCount() >= 2)
                    line = each;
            return line != nullptr;
        },
        120));
    const Runtime::Image shot = Shot("sandbox_trail");
    // Along the far part of the line (the near part runs among the muzzle's flashes), its colour.
    const glm::vec3 from = line->GetPosition(0);
    const glm::vec3 to = line->GetPosition(line->positionCount() - 1);
    int shown = 0;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 at = from + (to - from) * (0.4f + 0.07f * static_cast<float>(i));
        shown += HueAround(shot, at, 2.0f, line->startColor, 0.15f) > 0 ? 1 : 0;
    }
    EXPECT_GE(shown, 4);
    sandbox.FingerUp();

    // The truck's rocket bursts into its orange blast where it hits.
    const Missile* rocket = nullptr;
    ASSERT_TRUE(sandbox.FramesUntil(
        [&] {
            for (const Missile* each : sandbox.game.host->world().FindObjectsOfType<Missile>())
                if (each->exploded)
                    rocket = each;
            return rocket != nullptr;
        },
        900));
    const Missile& missile = *rocket;
    const glm::vec3 blast = missile.transform().position();
    const Runtime::ParticleSystem* effect = missile.explosionParticles.Get();
    ASSERT_NE(effect, nullptr);
    sandbox.Frames(4);
    EXPECT_GT(effect->particleCount(), 0);
    const Runtime::Image burst = Shot("sandbox_explosion");
    EXPECT_GT(HueAround(burst, blast, 14.0f, effect->startColor, 0.12f), 40);
}

} // namespace
} // namespace Game
