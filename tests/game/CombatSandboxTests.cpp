// The combat sandbox: the shipped game's actors fighting on a level of the test's making, played
// only by pointer input, and the fight's event log read in order.
#include "tests/game/support/CombatSandbox.h"

#include "game/TimeScaleArbiter.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/drone/PlayerDrone.h"
#include "game/enemies/AircraftController.h"
#include "game/enemies/CarController.h"
#include "game/enemies/EnemyBaseController.h"
#include "game/enemies/MiningTruckEnemyController.h"
#include "game/enemies/ShipController.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/Grenadier.h"

#include <gtest/gtest.h>

#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Game {
namespace {

using GameTesting::CombatSandbox;

// Each part appears in a later line than the one before; the first that does not is reported.
::testing::AssertionResult InOrder(const CombatSandbox& sandbox, const std::vector<std::string>& parts) {
    const auto& log = sandbox.Log();
    std::size_t line = 0;
    for (const std::string& part : parts) {
        while (line < log.size() && log[line].find(part) == std::string::npos)
            ++line;
        if (line == log.size())
            return ::testing::AssertionFailure() << "\"" << part << "\" does not follow in order:\n" << sandbox.LogText();
        ++line;
    }
    return ::testing::AssertionSuccess();
}

// The number after `key` in a log line ("hp 92.00").
float NumberAfter(const std::string& line, const std::string& key) {
    const auto at = line.find(key);
    float value = -1.0f;
    if (at != std::string::npos) {
        const char* begin = line.data() + at + key.size();
        (void)std::from_chars(begin, line.data() + line.size(), value);
    }
    return value;
}

// One enemy of each kind comes up behind the player, settles ahead and fires; the player fights
// them with the finger alone, throws the grenadier's grenade back by tapping it, and wins.
TEST(CombatSandboxTest, OneEnemyOfEachKindIsFoughtByPointerInputAlone) {
    CombatSandbox sandbox(GameTesting::EveryKindLevel(), 7);
    ASSERT_TRUE(sandbox.Start());
    const auto enemies = sandbox.Controller().EncounterEnemies(0);
    ASSERT_EQ(enemies.size(), 5u);
    EXPECT_NE(enemies[0]->FirstVehicle()->gameObject().GetComponent<CarController>(), nullptr);
    EXPECT_NE(dynamic_cast<MiningTruckEnemyController*>(enemies[1]), nullptr);
    EXPECT_NE(enemies[2]->FirstVehicle()->gameObject().GetComponent<AircraftController>(), nullptr);
    EXPECT_NE(enemies[3]->FirstVehicle()->gameObject().GetComponent<ShipController>(), nullptr);
    ASSERT_FALSE(enemies[4]->gunners.empty());
    EXPECT_NE(dynamic_cast<Grenadier*>(enemies[4]->gunners[0].Get()), nullptr);
    // The drone bought for the world hovers beside the car.
    PlayerDrone* drone = sandbox.Drone();
    ASSERT_NE(drone, nullptr);
    EXPECT_TRUE(drone->gameObject().activeInHierarchy());
    EXPECT_LT(glm::distance(drone->FirstVehicle()->transform().position(),
                            sandbox.Player().FirstVehicle()->transform().position()),
              5.0f);

    // The grenadier last, so that its grenade goes back to it alive.
    EXPECT_TRUE(sandbox.Fight(2400, {0, 1, 2, 3, 4}));
    ASSERT_TRUE(sandbox.FramesUntil([&] { return sandbox.Controller().currentEncounter == 1; }, 600));

    EXPECT_TRUE(InOrder(sandbox, {"hud start level 0/1 encounters 3", "hud start encounter opponents", "state 1",
                                  "state 2", "shot player ak hits", "damage e0.0.Sedan(Clone) -10.00",
                                  "destroyed e0.0.Sedan(Clone)", "destroyed e0.1.BossTruck(Clone)"}));
    EXPECT_TRUE(InOrder(sandbox, {"shot e0.4.Pickup(Clone) EnemyGrenade launches Grenade(Clone)",
                                  "grenade 1 stuck to player", "hud grenade hint", "grenade 1 thrown back",
                                  "hud grenade hint off", "grenade 1 exploded", "destroyed e0.4.Pickup(Clone)",
                                  "state 3", "hud finish encounter 0", "state 1"}));
    // Every kind fires: the rifles by ray, the truck's rocket, the drone.
    for (const char* shooter : {"shot drone ak", "shot e0.1.BossTruck(Clone) EnemyAK",
                                "shot e0.1.BossTruck(Clone) EnemyRocket launches Missile(Clone)",
                                "shot e0.2.Drone(Clone) EnemyAK", "shot e0.3.Boat(Clone) EnemyAK"})
        EXPECT_FALSE(sandbox.LogLines(shooter).empty()) << shooter;
    for (std::size_t i = 0; i < enemies.size(); ++i)
        EXPECT_EQ(sandbox.LogLines("destroyed e0." + std::to_string(i) + ".").size(), 1u) << i;

    // The player's hit points are what its damage lines leave, on the car and on the display.
    float hp = 100.0f;
    float lost = 0.0f;
    for (const std::string& line : sandbox.LogLines("damage player -")) {
        lost += NumberAfter(line, "damage player -");
        hp = NumberAfter(line, " hp ");
    }
    EXPECT_GT(lost, 0.0f);
    EXPECT_FLOAT_EQ(hp, 100.0f - lost);
    EXPECT_FLOAT_EQ(static_cast<float>(sandbox.Player().FirstVehicle()->currentHp), hp);
    const auto shown = sandbox.LogLines("hud hp player ");
    ASSERT_FALSE(shown.empty());
    EXPECT_FLOAT_EQ(NumberAfter(shown.back(), "hud hp player "), hp);
}

// The lone car of a side view rams: lifting the finger as it winds up dodges it; holding on takes
// the ram, a quarter of the car's hit points.
TEST(CombatSandboxTest, ARamIsDodgedByLiftingTheFingerAndTakenWhileItIsHeld) {
    CombatSandbox sandbox(GameTesting::SandboxLevel({GameTesting::EveryKindLevel().encounters.at(1)}), 7);
    ASSERT_TRUE(sandbox.Start());
    EnemyController* rammer = sandbox.Controller().EncounterEnemies(0).at(0);
    auto* car = rammer->FirstVehicle()->gameObject().GetComponent<CarController>();
    ASSERT_NE(car, nullptr);
    sandbox.FingerDown({CombatSandbox::kScreen.x * 0.5f, CombatSandbox::kScreen.y * 0.6f});
    ASSERT_TRUE(sandbox.FramesUntil([&] { return car->currentChargeState == ChargeState::Start; }, 900))
        << sandbox.LogText();
    sandbox.FingerUp();
    ASSERT_TRUE(sandbox.FramesUntil([&] { return car->currentChargeState == ChargeState::Finished; }, 600));
    EXPECT_TRUE(InOrder(sandbox, {"charge e0.0.Sedan(Clone) Start", "charge e0.0.Sedan(Clone) Positioned",
                                  "charge e0.0.Sedan(Clone) Back", "hud message dodged",
                                  "charge e0.0.Sedan(Clone) Finished"}));
    EXPECT_TRUE(sandbox.LogLines("Hit").empty());
    EXPECT_TRUE(sandbox.LogLines("damage player -25.00").empty());

    sandbox.FingerDown({CombatSandbox::kScreen.x * 0.5f, CombatSandbox::kScreen.y * 0.6f});
    ASSERT_TRUE(sandbox.FramesUntil([&] { return !sandbox.LogLines("Hit").empty(); }, 900)) << sandbox.LogText();
    sandbox.Frames(1);
    const auto rammed = sandbox.LogLines("damage player -25.00");
    ASSERT_EQ(rammed.size(), 1u) << sandbox.LogText();
    EXPECT_NE(rammed[0].find(" area"), std::string::npos);
    EXPECT_TRUE(sandbox.LogLines("part lost player").empty()); // the car keeps its tyres
    EXPECT_TRUE(InOrder(sandbox, {"hud message dodged", "charge e0.0.Sedan(Clone) Start",
                                  "charge e0.0.Sedan(Clone) Positioned", "charge e0.0.Sedan(Clone) Hit",
                                  "damage player -25.00", "charge e0.0.Sedan(Clone) Back"}));
}

// A grenade stuck to the car and tapped flies back at its thrower and explodes there, on the
// thrower's car: a pickup that weaves a little ahead of the road's speed, so the grenade comes in
// low behind it, past its rear corner.
TEST(CombatSandboxTest, ATappedGrenadeFliesBackAtItsThrowerAndExplodesOnItsCar) {
    CombatSandbox sandbox(GameTesting::SandboxLevel({GameTesting::SandboxEncounter(
                              CameraType::Back, 0, EncounterType::Normal,
                              {GameTesting::SandboxEnemy("Pickup", {"EnemyGunner_Grenade"}, {3, 0, 4}, 7.0f, 30.0f)})}),
                          7);
    ASSERT_TRUE(sandbox.Start());
    ASSERT_TRUE(sandbox.FramesUntil([&] { return !sandbox.StuckGrenades().empty(); }, 900)) << sandbox.LogText();
    Runtime::Ref<Grenade> grenade(sandbox.StuckGrenades().front());
    sandbox.Tap(grenade->transform().position());
    ASSERT_TRUE(sandbox.FramesUntil([&] { return grenade.Get() == nullptr || grenade->exploded; }, 300));
    EXPECT_TRUE(InOrder(sandbox, {"grenade 1 stuck to player", "grenade 1 thrown back"}));
    const auto after = sandbox.LogLines("grenade 1 thrown back");
    ASSERT_EQ(after.size(), 1u);
    // The thrower's car takes the grenade's share of its hit points as area damage, then it goes off.
    std::vector<std::string> tail;
    bool seen = false;
    for (const std::string& line : sandbox.Log()) {
        seen = seen || line == after[0];
        const bool area = line.find("damage e0.0.Pickup(Clone)") != std::string::npos && line.find(" area") != std::string::npos;
        if (seen && (area || line.find("grenade 1") != std::string::npos))
            tail.push_back(line.substr(line.find(' ') + 1));
    }
    ASSERT_GE(tail.size(), 3u) << sandbox.LogText();
    EXPECT_EQ(tail[0], "grenade 1 thrown back");
    EXPECT_NE(tail[1].find("damage e0.0.Pickup(Clone) -"), std::string::npos) << tail[1];
    EXPECT_EQ(tail[2], "grenade 1 exploded");
}

// A base stands still while the player slows by it; its explosives and gunners go with it.
TEST(CombatSandboxTest, TheBaseIsDestroyedFromTheSlowedCar) {
    CombatSandbox sandbox(GameTesting::SandboxLevel({GameTesting::EveryKindLevel().encounters.at(2)}), 7);
    ASSERT_TRUE(sandbox.Start());
    EnemyController* base = sandbox.Controller().EncounterEnemies(0).at(0);
    EXPECT_NE(dynamic_cast<EnemyBaseController*>(base), nullptr);
    EXPECT_TRUE(sandbox.Fight(2400));
    EXPECT_TRUE(InOrder(sandbox, {"state 2", "damage e0.0.Base(Clone)", "destroyed e0.0.Base(Clone)", "state 3"}));
}

constexpr int kDeterminismFrames = 420;

// One seed's fight written to a file, when the determinism test below runs this program for it.
TEST(CombatSandboxRun, WritesTheLogOfTheSeedItIsGiven) {
    const char* path = std::getenv("ROVANTO_SANDBOX_LOG");
    const char* seed = std::getenv("ROVANTO_SANDBOX_SEED");
    if (path == nullptr || seed == nullptr)
        GTEST_SKIP() << "run by CombatSandboxTest.OneSeedGivesTheSameLogByteForByteAndAnotherSeedAnother";
    CombatSandbox sandbox(GameTesting::EveryKindLevel(), std::stoull(seed));
    ASSERT_TRUE(sandbox.Start());
    (void)sandbox.Fight(kDeterminismFrames, {0, 1, 2, 3, 4});
    Testing::WriteFile(path, sandbox.LogText());
}

// The fight's log depends on the seed alone: two runs of the program on one seed write it byte
// for byte the same, a run on another seed writes another.
TEST(CombatSandboxTest, OneSeedGivesTheSameLogByteForByteAndAnotherSeedAnother) {
    Testing::TempDir folder;
    const auto run = [&](const std::string& seed, const std::string& name) {
        const auto path = folder.Path() / (name + ".log");
        setenv("ROVANTO_SANDBOX_LOG", path.c_str(), 1);
        setenv("ROVANTO_SANDBOX_SEED", seed.c_str(), 1);
        auto child = Testing::Child::Spawn({std::filesystem::read_symlink("/proc/self/exe").string(),
                                            "--gtest_filter=CombatSandboxRun.WritesTheLogOfTheSeedItIsGiven"},
                                           "", folder.Path() / (name + ".err"));
        const auto code = child.Wait(std::chrono::seconds(120));
        unsetenv("ROVANTO_SANDBOX_LOG");
        unsetenv("ROVANTO_SANDBOX_SEED");
        EXPECT_EQ(code, 0) << Testing::ReadFile(folder.Path() / (name + ".err"));
        return Testing::ReadFile(path);
    };
    const std::string first = run("7", "first");
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 100);
    EXPECT_EQ(run("7", "again"), first);
    EXPECT_NE(run("8", "other"), first);
}

// Two games in one process give the same log: the first one ends in its kill's slow motion, and
// nothing of it (the time scale's arbiter lives for the process) reaches the second.
TEST(CombatSandboxTest, TwoGamesInOneProcessGiveTheSameLog) {
    std::string logs[2];
    for (std::string& log : logs) {
        CombatSandbox sandbox(GameTesting::EveryKindLevel(), 7);
        ASSERT_TRUE(sandbox.Start());
        (void)sandbox.Fight(kDeterminismFrames, {0, 1, 2, 3, 4});
        log = sandbox.LogText();
        EXPECT_LT(TimeScaleArbiter::Global().slowMotion(), 1.0f);
    }
    EXPECT_EQ(logs[1], logs[0]);
}

} // namespace
} // namespace Game
