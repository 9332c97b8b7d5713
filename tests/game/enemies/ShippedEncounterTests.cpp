// Shipped encounters as the player meets them: the car slows past a base standing across the
// road, in slow motion, and the base falls to a shot on the explosives its hint marks; the
// first world's boss, a truck that crushes what it touches, comes up beside the car.
#include "tests/game/support/CombatSandbox.h"

#include "game/actors/DestroyablePart.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/enemies/MiningTruckEnemyController.h"
#include "game/content/TuningData.h"
#include "runtime/objects/GameObject.h"
#include "runtime/render/Camera.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using GameTesting::CombatSandbox;

const TuningData& Shipped() {
    GameTesting::RegisterTypesOnce();
    static const TuningData tuning =
        TuningData::Load(Runtime::Resources(ROVANTO_RESOURCES_DIR), Velmora::TypeRegistry::Global());
    return tuning;
}

// The first base of the first world, as the level data ships it.
EncounterData ShippedBase() {
    for (const LevelData& level : Shipped().levelsConfig.worlds.at(0).levels)
        for (const EncounterData& encounter : level.encounters)
            if (encounter.encounterType == EncounterType::Base)
                return encounter;
    return {};
}

// The explosives face the camera: the crosshair on them aims at them, not at the bunker they
// stand against, and one shot there blows the base up long before the slowed car has passed it.
TEST(BaseEncounterTest, TheExplosivesFaceTheCameraAndOneShotOnThemDestroysTheBase) {
    const EncounterData encounter = ShippedBase();
    ASSERT_EQ(encounter.encounterType, EncounterType::Base);
    CombatSandbox sandbox(GameTesting::SandboxLevel({encounter}), 7);
    ASSERT_TRUE(sandbox.Start());
    EnemyController* base = sandbox.Controller().EncounterEnemies(0).at(0);
    const auto explosives = base->GetAllExplosives();
    ASSERT_EQ(explosives.size(), 1u);
    DestroyablePart& explosive = *explosives.front();

    // The camera's blend into the side view brings the base in from the left.
    ASSERT_TRUE(sandbox.FramesUntil([&] {
        const glm::vec3 at = sandbox.OnScreen(explosive.transform().position());
        return at.z > 0.0f && at.x > 0.0f && at.x < CombatSandbox::kScreen.x;
    }, 120));

    sandbox.FingerDown({CombatSandbox::kScreen.x * 0.5f, CombatSandbox::kScreen.y * 0.35f});
    ASSERT_TRUE(sandbox.DragCrosshairTo(explosive.transform().position(), 20, 4.0f));
    ASSERT_NE(sandbox.Player().raycastHit.transform, nullptr);
    EXPECT_EQ(&sandbox.Player().raycastHit.transform->gameObject(), &explosive.gameObject());

    // The slowed car passes the base in several seconds of play; a shot takes a few frames.
    int frames = 0;
    while (!base->isDestroyed && frames < 120) {
        (void)sandbox.DragCrosshairTo(explosive.transform().position(), 1);
        ++frames;
    }
    EXPECT_TRUE(base->isDestroyed) << sandbox.LogText();
    EXPECT_FALSE(explosive.gameObject().activeSelf());
}

// The truck rushes up from behind and settles ahead of the car; it comes up in a lane of its own,
// so the fight begins with the player alive (driving through the car's lane crushed it before
// the player could fire).
TEST(BossEncounterTest, TheFirstWorldsTruckComesUpBesideTheCarAndTheFightBegins) {
    const LevelData& boss = Shipped().levelsConfig.worlds.at(0).levels.back();
    ASSERT_EQ(boss.levelType, LevelType::Boss);
    CombatSandbox sandbox(GameTesting::SandboxLevel({boss.encounters.back()}), 7);
    ASSERT_TRUE(sandbox.Start());
    EnemyController* truck = sandbox.Controller().EncounterEnemies(0).at(0);
    ASSERT_NE(dynamic_cast<MiningTruckEnemyController*>(truck), nullptr);
    VehicleController& car = *sandbox.Player().FirstVehicle();
    EXPECT_FALSE(car.IsDestroyed());
    EXPECT_EQ(car.currentHp, car.hp);
    // Ahead of the car (it drives towards -x), in view once the camera has come round.
    sandbox.Frames(120);
    const glm::vec3 at = truck->FirstVehicle()->transform().position();
    EXPECT_LT(at.x, car.transform().position().x);
    const glm::vec3 onScreen = sandbox.OnScreen(truck->FirstVehicle()->GetShootingTarget()->position());
    EXPECT_GT(onScreen.z, 0.0f);
    EXPECT_GT(onScreen.x, 0.0f);
    EXPECT_LT(onScreen.x, CombatSandbox::kScreen.x);
    EXPECT_EQ(sandbox.Controller().currentGameState, GameState::Playing);
    EXPECT_FALSE(car.IsDestroyed());
}

} // namespace
} // namespace Game
