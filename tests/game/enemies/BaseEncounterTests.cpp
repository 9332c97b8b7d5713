// The shipped base encounter as the player meets it: the car slows past a base standing across
// the road, in slow motion, and the base falls to a shot on the explosives its hint marks.
#include "tests/game/support/CombatSandbox.h"

#include "game/actors/DestroyablePart.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/content/TuningData.h"
#include "runtime/objects/GameObject.h"
#include "runtime/render/Camera.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using GameTesting::CombatSandbox;

// The first base of the first world, as the level data ships it.
EncounterData ShippedBase() {
    GameTesting::RegisterTypesOnce();
    const TuningData tuning =
        TuningData::Load(Runtime::Resources(ROVANTO_RESOURCES_DIR), Velmora::TypeRegistry::Global());
    for (const LevelData& level : tuning.levelsConfig.worlds.at(0).levels)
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

} // namespace
} // namespace Game
