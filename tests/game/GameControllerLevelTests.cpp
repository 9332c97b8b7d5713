// The level flow on a whole headless game: levels started, encounters set up from the level data,
// enemies destroyed, stops at the shop and the steal, the level end with its events and record,
// continues, checkpoints and the return to the menu.
#include "game/IGameplayHud.h"
#include "game/content/TuningData.h"
#include "game/TimeScaleArbiter.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/enemies/CarController.h"
#include "game/missions/MissionsController.h"
#include "game/ui/CustomButton.h"
#include "game/ui/LevelWindows.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace Game {
namespace {

using GameTesting::GameFixture;
using Wrappers::QvSdkWrapper;

// An enemy with a single vehicle of 50 hit points and a cube for a body. The expected hit point
// totals in the tests are multiples of this 50.
constexpr const char* kEnemy = R"({"root": {"name": "Enemy",
  "components": [{"type": "Game.EnemyController"}],
  "children": [{"name": "Vehicle", "components": [{"type": "Game.VehicleController",
      "fields": {"maxHp": 50, "currentHp": 50}}],
    "children": [{"name": "Body", "primitive": "Cube"}]}]}})";
// Like the enemy above but driven by a CarController whose own setting allows ramming, so a test
// can tell a car that was switched off from one left as it was.
constexpr const char* kRammer = R"({"root": {"name": "Rammer",
  "components": [{"type": "Game.EnemyController"}],
  "children": [{"name": "Vehicle", "components": [{"type": "Game.CarController",
      "fields": {"hp": 50, "currentHp": 50, "canCharge": true}}],
    "children": [{"name": "Body", "primitive": "Cube"}]}]}})";
// The gate is found by the name of the child "Door", which starts in its closed position at y 1
// and opens to y 3. The shop test reads these two heights.
constexpr const char* kShop = R"({"root": {"name": "Shop",
  "components": [{"type": "Game.ShopBuilding", "fields": {"gate": "Door",
      "gateOpenPosition": {"x": 0, "y": 3, "z": 0}, "gateClosePosition": {"x": 0, "y": 1, "z": 0}}}],
  "children": [{"name": "Building", "primitive": "Cube"}, {"name": "Door", "position": [0, 1, 0]}]}})";

// Records what the flow tells the heads-up display.
struct RecordingHud : NullGameplayHud {
    // Entries begin with the method's name followed by the recorded arguments, the form that Count
    // searches by.
    std::vector<std::string> calls;
    // World, coins and similar arguments are left out of the text; it holds the level, the number
    // of encounters and the whole hit points, as in "OnStartLevel 0 2 150".
    void OnStartLevel(int, int level, int encounters, float hp, int, int, LevelType) override {
        calls.push_back("OnStartLevel " + std::to_string(level) + " " + std::to_string(encounters) + " " +
                        std::to_string(static_cast<int>(hp)));
    }
    void OnStartEncounter(float hp, EncounterType type) override {
        calls.push_back("OnStartEncounter " + std::to_string(static_cast<int>(hp)) + " " +
                        std::to_string(static_cast<int>(type)));
    }
    void OnFinishEncounter(int encounter, EncounterType) override {
        calls.push_back("OnFinishEncounter " + std::to_string(encounter));
    }
    void OnPlayerKilled() override { calls.push_back("OnPlayerKilled"); }
    void ShowBossTarget(Runtime::Transform*) override { calls.push_back("ShowBossTarget"); }
    void HideBossTarget() override { calls.push_back("HideBossTarget"); }
    void UpdatePlayerHpOnVehicleSteal(float hp, int) override {
        calls.push_back("UpdatePlayerHpOnVehicleSteal " + std::to_string(static_cast<int>(hp)));
    }
    // Matching is by prefix: "OnFinishEncounter" counts the calls for all encounters,
    // "OnFinishEncounter 0" those for the first. A number that begins another, such as 1 and 10,
    // would be counted together.
    [[nodiscard]] int Count(std::string_view prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [prefix](const std::string& call) { return call.starts_with(prefix); }));
    }
};

// Builds one encounter with the given number of plain enemies. `steal` names the vehicle on offer
// and stays empty except for a steal stop; shop and steal stops are made with zero enemies.
EncounterData Encounter(EncounterType type, CameraType camera, int enemies, std::string steal = {}) {
    EncounterData data;
    data.encounterType = type;
    data.cameraType = camera;
    data.vehicleToSteal = std::move(steal);
    for (int i = 0; i < enemies; ++i) {
        EncounterEnemyData enemy;
        enemy.templatePath = "Prefabs/Test/Enemy";
        // Enemies are lined up 10 units apart, at x -10, -20 and so on, so that they do not spawn
        // inside one another.
        enemy.spawnOffsetFromPlayer = {static_cast<float>(-10 * (i + 1)), 0.0f, 4.0f};
        enemy.gunners.clear();
        data.enemies.push_back(enemy);
    }
    return data;
}

// `unlock` is the percentage the level adds to the car unlock bar when it is won.
LevelData Level(LevelType type, std::vector<EncounterData> encounters, int unlock = 10) {
    LevelData level;
    level.levelType = type;
    level.unlockCarPercentAdded = unlock;
    level.encounters = std::move(encounters);
    return level;
}

using enum CameraType;

// World 0: a plain level, a steal, a shop level, a boss level with intro and outro, a level that
// offers the bonus level and a level of five encounters; world 1: two plain levels.
GameContent FlowContent() {
    // Only the levels are replaced; the player and mission configuration stay those of the small
    // content. The order of the levels matters, because tests address them by index through At: 1
    // is the steal, 2 the shop, 3 the boss, 4 the bonus offer and 5 the level of five encounters.
    auto content = GameTesting::SmallContent();
    auto levels = std::make_shared<LevelsConfig>();
    levels->shopTemplatePath = "Prefabs/Test/Shop";
    // After the last world play loops back to world 1, not to world 0.
    levels->loopWorldsAt = 1;
    WorldData world;
    world.worldChunkTemplate = "Prefabs/Test/Chunk";
    world.levels.push_back(Level(LevelType::Normal, {Encounter(EncounterType::Normal, Front, 2),
                                                     Encounter(EncounterType::Normal, Left, 1)}, 25));
    world.levels.push_back(Level(LevelType::Normal, {Encounter(EncounterType::Normal, Left, 1),
                                                     Encounter(EncounterType::Steal, Front, 0, "car3"),
                                                     Encounter(EncounterType::Normal, Front, 1)}));
    world.levels.push_back(Level(LevelType::Shop, {Encounter(EncounterType::Normal, Right, 1),
                                                   Encounter(EncounterType::Shop, Left, 0),
                                                   Encounter(EncounterType::Normal, Front, 1)}));
    LevelData boss = Level(LevelType::Boss, {Encounter(EncounterType::Normal, Right, 1), Encounter(EncounterType::Normal, Back, 1)});
    boss.bossIntro = true;
    boss.bossOutro = true;
    world.levels.push_back(boss);
    LevelData offering = Level(LevelType::Normal, {Encounter(EncounterType::Normal, Front, 1)});
    // An index into the world's bonusLevels, so it refers to the one bonus level added below.
    offering.bonusMissionId = 0;
    world.levels.push_back(offering);
    // Five encounters give the level a middle with room on both sides, which the interstitial
    // tests rely on.
    std::vector<EncounterData> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(Encounter(EncounterType::Normal, i % 2 == 0 ? Left : Right, 1));
    world.levels.push_back(Level(LevelType::Normal, five));
    LevelData bonus = Level(LevelType::Bonus, {Encounter(EncounterType::Normal, Back, 1)});
    // The bonus level is driven in car2 whatever vehicle the player has chosen.
    bonus.overrideVehicle = "car2";
    world.bonusLevels.push_back(bonus);
    levels->worlds.push_back(world);
    WorldData second;
    second.worldChunkTemplate = "Prefabs/Test/Chunk";
    second.levels.push_back(Level(LevelType::Normal, {Encounter(EncounterType::Normal, Front, 1)}));
    second.levels.push_back(Level(LevelType::Normal, {Encounter(EncounterType::Normal, Front, 1)}));
    levels->worlds.push_back(second);
    content.levelsConfig = levels;
    return content;
}

// Gives each test its own started game on the flow content, with helpers that jump to a saved
// position, play a level through and read the event log. Tests act through the controller, through
// window methods, or through Driver when it matters whether a button can really be clicked.
class GameControllerLevelTest : public ::testing::Test {
protected:
    // The templates are keyed by the paths the level data and the boss intro ask for; both dummy
    // boss paths resolve to the plain enemy.
    GameControllerLevelTest()
        : game(FlowContent(), {{"Prefabs/Test/Enemy", kEnemy},
                               {"Prefabs/Test/Rammer", kRammer},
                               {"Prefabs/Test/Shop", kShop},
                               {"Enemies/Dummy_EnemyAircraft_GunShip", kEnemy},
                               {"Enemies/Dummy_EnemyYaht_Luxury", kEnemy}}) {}

    // The recording display can be attached only once Start has created the user interface. The
    // event log is static and outlives a game, so it is emptied last, which also drops whatever
    // the start itself logged.
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        controller().uiController->gameplayHud = &hud;
        GameEventLog::Clear();
    }

    GameController& controller() { return *game.Controller(); }
    SaveData& save() { return game.Save(); }
    UI::UIController& ui() { return *controller().uiController; }

    // Sets the saved position, as if the player had got there.
    void At(int world, int level, int overall) {
        // The highest level is raised but not lowered, so a test that needs a particular maximum
        // has to set it after this call. The world is loaded last, when the save already holds the
        // new position.
        save().currentWorld = world;
        save().currentLevel = level;
        save().currentLevelOverall = overall;
        save().maxLevelOverall = std::max(save().maxLevelOverall, overall);
        save().currentWorldOverall = world;
        controller().LoadWorld();
    }
    // Returns at once if the state already holds, so a caller waiting for the next Playing must
    // first have left the present one; destroying the last enemy does that by moving to
    // EncounterEnd. The limit of 900 frames is 15 seconds at 60 frames a second, and running out
    // gives false.
    bool RunUntilState(GameState state, int frames = 900) {
        return game.host->RunUntil([&] { return controller().currentGameState == state; }, frames);
    }
    // A `bonus` of -1 asks for the regular level at the saved position; 0 and up is an index into
    // the world's bonus levels.
    bool StartAndPlay(int bonus = -1) {
        controller().StartLevel(true, bonus);
        return RunUntilState(GameState::Playing);
    }
    // Destroys every enemy of the current encounter as their vehicles would report it.
    void DestroyEncounter() {
        // The range is evaluated once, so the loop keeps to the encounter it began with even
        // though the last kill ends it.
        for (EnemyController* enemy : controller().EncounterEnemies(controller().currentEncounter))
            Destroy(*enemy);
    }
    // Takes any actor, so it serves for the player as well. The hit points are zeroed before the
    // report so that the actor sees a vehicle that is really empty.
    static void Destroy(ActorController& actor) {
        for (VehicleController* vehicle : actor.Vehicles()) {
            vehicle->currentHp = 0.0f;
            actor.OnVehicleDestroyed(*vehicle);
        }
    }
    // Plays the level to its end by destroying each encounter once it is playing.
    bool WinLevel() {
        // The guard bounds the number of stops: a level that keeps returning to play without a
        // result makes the helper return false instead of hanging the run.
        for (int guard = 0; guard < 20; ++guard) {
            // While a shop or steal window is open the state is still LoadingEncounter, so waiting
            // for Playing alone would time out at those stops.
            if (!game.host->RunUntil(
                    [&] {
                        return controller().currentGameState == GameState::Playing || ui().resultWindow->isVisible ||
                               ui().shopWindow->isVisible || ui().stealCarWindow->isVisible;
                    },
                    1200))
                return false;
            if (ui().resultWindow->isVisible)
                return true;
            // Raising the click event directly bypasses the fade-in that keeps a real click on
            // these buttons from landing at first. The helper leaves shops and declines steals, so
            // the level goes on with the same vehicle.
            if (ui().shopWindow->isVisible)
                ui().shopWindow->leave->onClick.Raise();
            else if (ui().stealCarWindow->isVisible)
                ui().stealCarWindow->decline->onClick.Raise();
            else
                DestroyEncounter();
            game.host->RunFrames(1);
        }
        return false;
    }
    // State changes share the log with the analytics events under a "state:" prefix; dropping them
    // leaves the events in the order they were sent.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& name : GameEventLog::Names())
            if (!name.starts_with("state:"))
                names.push_back(name);
        return names;
    }
    // Gives the first entry of that name, or null if there is none. The pointer leads into the log
    // itself, so it must not be used after GameEventLog::Clear().
    const GameEventLog::Entry* Find(const std::string& name) const {
        for (const auto& entry : GameEventLog::Entries())
            if (entry.name == name)
                return &entry;
        return nullptr;
    }

    // Created on first use, because the event system it needs exists only after the game has
    // started, and kept for the rest of the test.
    Runtime::UI::UiDriver& Driver() {
        if (!driver_)
            driver_.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        return *driver_;
    }

    GameFixture game;
    RecordingHud hud;

private:
    std::optional<Runtime::UI::UiDriver> driver_;
};

TEST_F(GameControllerLevelTest, TapToPlayStartsALevelThatEndsWhenEveryEncounterIsDestroyed) {
    auto& events = *game.host->world().FindObjectOfType<Runtime::UI::EventSystem>();
    Runtime::UI::UiDriver driver(events);
    ASSERT_TRUE(driver.Click("Canvas/MenuHud/TapToPlay"));
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    // Every enemy of the level exists from the start; only the first encounter's are shown.
    ASSERT_EQ(controller().enemies.size(), 2u);
    // Two enemies in the first encounter and one in the second, as level 0 of the flow content
    // lays down.
    EXPECT_EQ(controller().enemies[0].size(), 2u);
    EXPECT_EQ(controller().enemies[1].size(), 1u);
    EXPECT_TRUE(controller().enemies[0][0]->gameObject().activeSelf());
    EXPECT_FALSE(controller().enemies[1][0]->gameObject().activeSelf());
    EXPECT_FALSE(ui().menuHud->isVisible);
    EXPECT_FALSE(ui().topBarHud->isVisible);

    // One enemy left: still playing; the last one ends the encounter.
    Destroy(*controller().enemies[0][0].Get());
    // The state changes inside the call that destroys the last enemy, so both checks here run
    // without a frame in between.
    EXPECT_EQ(controller().currentGameState, GameState::Playing);
    Destroy(*controller().enemies[0][1].Get());
    EXPECT_EQ(controller().currentGameState, GameState::EncounterEnd);
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    EXPECT_EQ(controller().currentEncounter, 1);
    EXPECT_FALSE(controller().enemies[0][0]->gameObject().activeSelf());
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 600));

    EXPECT_EQ(controller().currentGameState, GameState::LevelEnd);
    // Progress is saved by the time the result window shows, before the player presses Next.
    EXPECT_EQ(save().currentLevel, 1);
    EXPECT_EQ(save().currentLevelOverall, 1);
    EXPECT_EQ(save().maxLevelOverall, 1);
    EXPECT_EQ(save().currentLevelAttempt, 0);
    EXPECT_EQ(save().unlockCarProgress, 25);
    EXPECT_FALSE(save().shouldRestoreToCheckpoint);
    // The 150 is the whole level's hit points: three enemies of 50 over the two encounters.
    EXPECT_EQ(hud.Count("OnStartLevel 0 2 150"), 1);
    EXPECT_EQ(hud.Count("OnFinishEncounter"), 2);
    // Two events go out at each end, a general one and one with the level number padded to two
    // digits.
    EXPECT_EQ(Names(), (std::vector<std::string>{"level_start", "level_00_start", "level_completed", "level_00_completed"}));
    const auto* start = Find("level_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->parameters, (GameEventLog::Parameters{{"level_id", "0"}, {"attempt", "1"}}));
    const auto* completed = Find("level_completed");
    EXPECT_EQ(completed->parameters,
              (GameEventLog::Parameters{{"level_id", "0"}, {"attempt", "1"}, {"ads_watched_to_continue", "0"}}));
    std::vector<std::string> states;
    for (const auto& name : GameEventLog::Names())
        if (name.starts_with("state:"))
            states.push_back(name);
    // Each of the two encounters passes through loading, playing and ending, and LevelEnd follows
    // the second one's end directly.
    EXPECT_EQ(states, (std::vector<std::string>{"state:LoadingEncounter", "state:Playing", "state:EncounterEnd",
                                                 "state:LoadingEncounter", "state:Playing", "state:EncounterEnd",
                                                 "state:LevelEnd"}));

    // Next: back to the menu with the record stored.
    ui().resultWindow->OnNext();
    EXPECT_EQ(controller().currentGameState, GameState::Menu);
    EXPECT_TRUE(ui().menuHud->isVisible);
    // Leaving the result clears the level's enemies, but the outer list by encounter can still be
    // indexed.
    EXPECT_TRUE(controller().enemies[0].empty());
    const auto stored = game.Stored();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->currentLevelOverall, 1);
    EXPECT_GT(stored->currencyCount, 0);
}

// No frame runs between the last two kills, so the controller holds a dead player and a finished
// encounter together when it decides. The loss has to win: no completion is sent and the level
// does not advance.
TEST_F(GameControllerLevelTest, DeathsInOneFrameLoseTheLevel) {
    ASSERT_TRUE(StartAndPlay());
    Destroy(*controller().enemies[0][0].Get());
    // The player and the last enemy go in the same frame.
    Destroy(*controller().Player());
    Destroy(*controller().enemies[0][1].Get());
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 600));
    EXPECT_FALSE(controller().lastResult().completed);
    EXPECT_EQ(hud.Count("OnPlayerKilled"), 1);
    EXPECT_EQ(save().currentLevelOverall, 0);
    // The flag asks for the walk back to a checkpoint, which happens later, on the way to the
    // menu.
    EXPECT_TRUE(save().shouldRestoreToCheckpoint);
    const auto* failed = Find("level_failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->parameters,
              (GameEventLog::Parameters{{"level_id", "0"}, {"encounter", "0"}, {"ads_watched_to_continue", "0"}}));
    EXPECT_EQ(Find("level_completed"), nullptr);
}

TEST_F(GameControllerLevelTest, AnEncounterDestroyedBeforeItPlaysEndsWhenPlayStarts) {
    ASSERT_TRUE(StartAndPlay());
    DestroyEncounter();
    ASSERT_TRUE(RunUntilState(GameState::LoadingEncounter));
    // Ten frames bring the game well into the setup of the second encounter without reaching play.
    game.host->RunFrames(10);
    // The drone or a blast takes the next encounter's enemies while it is still being set up.
    for (const auto& enemy : controller().enemies[1])
        Destroy(*enemy.Get());
    // Kills during loading do not change the state. The empty encounter has to be noticed once
    // play begins; otherwise the level would wait for an enemy that no longer exists.
    EXPECT_EQ(controller().currentGameState, GameState::LoadingEncounter);
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 900));
    EXPECT_TRUE(controller().lastResult().completed);
}

TEST_F(GameControllerLevelTest, ContinuesRefillArmourCountAndRestartTheLevel) {
    struct Case {
        const char* remote;
        int continues;
    };
    // The remote value "2" allows two continues; "x" is not a number and falls back to one.
    for (const Case& c : {Case{"2", 2}, Case{"x", 1}}) {
        SCOPED_TRACE(c.remote);
        QvSdkWrapper::SetRemoteValues({{"continues_per_level", c.remote}});
        save().currentArmor = 0;
        ASSERT_TRUE(StartAndPlay());
        int continued = 0;
        // The player is killed again after every continue until the result refuses another, so the
        // loop runs once more than there are continues.
        for (;;) {
            Destroy(*controller().Player());
            ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 600));
            if (!controller().lastResult().canContinue)
                break;
            ++continued;
            const int attempt = save().currentLevelAttempt;
            controller().ContinueLevel();
            ui().resultWindow->Hide();
            ASSERT_TRUE(RunUntilState(GameState::Playing));
            EXPECT_EQ(controller().continuesUsed, continued);
            // A continue counts as a new attempt at the level.
            EXPECT_EQ(save().currentLevelAttempt, attempt + 1);
            EXPECT_EQ(save().currentArmor, save().maxArmor);
        }
        EXPECT_EQ(continued, c.continues);
        const auto names = Names();
        // Every continue sends level_start again: two continues give three of them, one continue
        // gives two.
        EXPECT_EQ(std::count(names.begin(), names.end(), "level_start"), c.continues + 1);
        // Returning to the menu and clearing the log lets the second case start a fresh level with
        // none of the first case's events.
        ui().resultWindow->OnNext();
        GameEventLog::Clear();
    }
}

TEST_F(GameControllerLevelTest, AContinueAfterTheFirstEncounterKeepsItFinished) {
    ASSERT_TRUE(StartAndPlay());
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return controller().currentEncounter == 1 &&
                                                 controller().currentGameState == GameState::Playing; }, 900));
    Destroy(*controller().Player());
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 600));
    // The second parameter of level_failed is the encounter that was lost, here 1.
    EXPECT_EQ(Find("level_failed")->parameters[1], (std::pair<std::string, std::string>{"encounter", "1"}));
    // Emptied so that the count below covers what the continue itself reports and not the first
    // finish of encounter 0.
    hud.calls.clear();
    controller().ContinueLevel();
    ui().resultWindow->Hide();
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    EXPECT_EQ(controller().currentEncounter, 1);
    // The display is told again, once, that encounter 0 is finished, so its progress matches the
    // encounter at which play resumes.
    EXPECT_EQ(hud.Count("OnFinishEncounter 0"), 1);
}

TEST_F(GameControllerLevelTest, TheMidLevelInterstitialHoldsGameTimeOnItsOwnOnceHalfWay) {
    std::vector<std::string> placements;
    // Lets interstitials appear from level 0 on, so that the level number does not hold them back.
    QvSdkWrapper::SetRemoteValues({{"game_ads_starts_after_level", "0"}});
    // The second function of the script answers interstitial requests. Returning true means that
    // the advert opened, and it stays open until the close callback is called by hand below.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, [&](const std::string& placement) {
                                                     placements.push_back(placement);
                                                     return true;
                                                 }, {}});
    At(0, 5, 5);
    ASSERT_TRUE(StartAndPlay());
    // Encounters 0, 1 and 2 are cleared. The wait for play is left out after the third, because
    // encounter 3 is held up by the advert and would not reach Playing.
    for (int encounter = 0; encounter < 3; ++encounter) {
        DestroyEncounter();
        if (encounter < 2) {
            ASSERT_TRUE(game.host->RunUntil([&] { return controller().currentEncounter == encounter + 1 &&
                                                         controller().currentGameState == GameState::Playing; }, 900));
        }
    }
    // Encounter 3 of 5 waits for the advert with game time stopped by its own hold.
    ASSERT_TRUE(game.host->RunUntil([&] { return !placements.empty(); }, 900));
    EXPECT_EQ(placements, std::vector<std::string>{"mid_level"});
    EXPECT_EQ(controller().currentEncounter, 3);
    EXPECT_TRUE(TimeScaleArbiter::Global().isFrozen());
    // A second holder joins the freeze under its own name. If closing the advert simply restored
    // the time scale, this pause would be lost with it.
    auto pause = TimeScaleArbiter::Global().Freeze("pause window");
    game.host->RunFrames(30);
    EXPECT_EQ(controller().currentGameState, GameState::LoadingEncounter);
    controller().qvSdkWrapper->QVSDKOnInterstitialClose();
    game.host->RunFrames(2);
    // Only its own hold went: the pause still holds the game.
    EXPECT_EQ(TimeScaleArbiter::Global().holders(), std::vector<std::string>{"pause window"});
    pause.Release();
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return controller().currentEncounter == 4 &&
                                                 controller().currentGameState == GameState::Playing; }, 900));
    // Encounter 4 is past the middle as well but asks for no further advert: one request per run
    // through the level.
    EXPECT_EQ(placements.size(), 1u);
}

TEST_F(GameControllerLevelTest, NoMidLevelInterstitialOnARetryOrAfterASteal) {
    int requests = 0;
    QvSdkWrapper::SetRemoteValues({{"game_ads_starts_after_level", "0"}});
    // The request is refused and merely counted, so an unwanted one would show in the count
    // without stopping the flow.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, [&](const std::string&) {
                                                     ++requests;
                                                     return false;
                                                 }, {}});
    // A continue at the middle encounter sets it up as a retry.
    At(0, 5, 5);
    ASSERT_TRUE(StartAndPlay());
    // Moves the controller to the middle encounter without playing up to it. The death and the
    // continue then set encounter 3 up as a retry, which must not ask for an advert.
    controller().currentEncounter = 3;
    Destroy(*controller().Player());
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 900));
    controller().ContinueLevel();
    ui().resultWindow->Hide();
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    EXPECT_EQ(requests, 0);
    // After a steal the next due interstitial is skipped once.
    controller().skipMidLevelAd = true;
    // Clearing encounter 2 leads to encounter 3, the point where an advert is due in this level.
    controller().currentEncounter = 2;
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return controller().currentEncounter == 3 &&
                                                 controller().currentGameState == GameState::Playing; }, 900));
    EXPECT_EQ(requests, 0);
    // The flag is used up by the advert it suppressed, so later ones are not affected.
    EXPECT_FALSE(controller().skipMidLevelAd);
}

TEST_F(GameControllerLevelTest, LevelEventsByLevelNumber) {
    struct Case {
        int overall;
        std::vector<std::string> events;
    };
    // Numbered events exist for levels 0 to 99 with two digits, so 7 becomes "level_07_start";
    // from 100 on the general events are sent alone.
    const Case cases[] = {{7, {"level_start", "level_07_start", "level_completed", "level_07_completed"}},
                          {99, {"level_start", "level_99_start", "level_completed", "level_99_completed"}},
                          {100, {"level_start", "level_completed"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overall);
        GameEventLog::Clear();
        At(0, 0, c.overall);
        // A maximum above the level number would make this a replay, and a replay sends no
        // completion events.
        save().maxLevelOverall = c.overall;
        ASSERT_TRUE(StartAndPlay());
        ASSERT_TRUE(WinLevel());
        EXPECT_EQ(Names(), c.events);
        ui().resultWindow->OnNext();
    }
}

// With a highest level of 5, winning level 0 counts as a replay: the start events go out and the
// completion ones do not. The saved position still moves to 1, and the maximum keeps its 5.
TEST_F(GameControllerLevelTest, AReplayedLevelSendsNoCompletionButAdvances) {
    At(0, 0, 0);
    save().maxLevelOverall = 5;
    ASSERT_TRUE(StartAndPlay());
    ASSERT_TRUE(WinLevel());
    EXPECT_EQ(Names(), (std::vector<std::string>{"level_start", "level_00_start"}));
    EXPECT_EQ(save().currentLevelOverall, 1);
    EXPECT_EQ(save().maxLevelOverall, 5);
}

TEST_F(GameControllerLevelTest, WorldEndAndLoopResetItems) {
    // The last level of world 0 moves to world 1; the last of world 1 loops to loopWorldsAt.
    At(0, 5, 5);
    // Bought items do not survive the move to another world, which the check after the win shows.
    save().hasDroneUpgrade = true;
    ASSERT_TRUE(StartAndPlay());
    ASSERT_TRUE(WinLevel());
    EXPECT_EQ(save().currentWorld, 1);
    EXPECT_EQ(save().currentLevel, 0);
    EXPECT_EQ(save().currentWorldOverall, 1);
    EXPECT_FALSE(save().hasDroneUpgrade);
    EXPECT_EQ(controller().lastResult().nextWorld, 1);
    ui().resultWindow->OnNext();
    EXPECT_TRUE(ui().menuHud->isVisible);
    // The last level of the last world. Winning it leads back to loopWorldsAt, which is also world
    // 1, so the world number is unchanged and it is the loop counter that shows the wrap.
    At(1, 1, 13);
    save().restoredToTemporaryShop = true;
    controller().StartLevel(true, -1);
    ASSERT_TRUE(WinLevel());
    EXPECT_EQ(save().currentWorld, 1);
    EXPECT_EQ(save().currentLoop, 1);
    EXPECT_EQ(save().currentLevel, 0);
    EXPECT_TRUE(save().restoredToTemporaryShop); // only a move within a world clears it
}

// The level adds 25 to a bar at 90. The 115 is capped at 100 for the result, and the saved bar
// restarts at 0 without carrying the 15 over, while the next vehicle index moves on by one.
TEST_F(GameControllerLevelTest, TheUnlockBarFillsToAFullCarAndEmpties) {
    save().unlockCarProgress = 90;
    ASSERT_TRUE(StartAndPlay());
    ASSERT_TRUE(WinLevel());
    EXPECT_EQ(controller().lastResult().lastProgress, 90);
    EXPECT_EQ(controller().lastResult().progress, 100);
    EXPECT_EQ(save().unlockCarProgress, 0);
    EXPECT_EQ(save().nextLevelVehicleIndex, 1);
}

TEST_F(GameControllerLevelTest, TemporaryShopPlaysTheRegularLevelWithAShopFirst) {
    At(0, 1, 1);
    save().restoredToTemporaryShop = true;
    controller().StartLevel(true, 0); // a bonus level asked for: the regular one is played
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().shopWindow->isVisible; }, 900));
    ASSERT_NE(controller().currentLevel, nullptr);
    // The level's own three encounters plus the shop inserted at the front.
    EXPECT_EQ(controller().currentLevel->encounters.size(), 4u);
    EXPECT_EQ(controller().currentLevel->encounters[0].encounterType, EncounterType::Shop);
    EXPECT_EQ(controller().currentGameState, GameState::LoadingEncounter);
    ui().shopWindow->leave->onClick.Raise();
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    // The inserted shop takes index 0, so the first fight is now encounter 1.
    EXPECT_EQ(controller().currentEncounter, 1);
    // A level that has a shop gets no second one.
    ui().resultWindow->Hide();
    // Ends the level under way so that the next start builds its encounters from the data again.
    controller().BackToMenu(false);
    At(0, 2, 2);
    save().restoredToTemporaryShop = true;
    controller().StartLevel(true, -1);
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    // Level 2 already contains a shop and keeps its three encounters although the flag is set.
    EXPECT_EQ(controller().currentLevel->encounters.size(), 3u);
}

TEST_F(GameControllerLevelTest, AStealSwapsTheVehicleAndSkipsTheNextInterstitial) {
    At(0, 1, 1);
    ASSERT_TRUE(StartAndPlay());
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().stealCarWindow->isVisible; }, 900));
    // The offered vehicle is the one named in the encounter's vehicleToSteal.
    EXPECT_EQ(ui().stealCarWindow->vehicleId, "car3");
    EXPECT_TRUE(ui().stealCarWindow->isFree);
    PlayerController* before = controller().Player();
    ui().stealCarWindow->accept->onClick.Raise();
    // The swap replaces the player object itself, so a pointer taken before the steal must not be
    // used afterwards; Player() has to be asked again.
    EXPECT_NE(controller().Player(), before);
    EXPECT_EQ(controller().currentPlayerVehicleData->vehicleId, "car3");
    // The stolen car serves the level in progress; the saved choice of vehicle remains car1.
    EXPECT_EQ(save().currentVehicleId, "car1");
    EXPECT_TRUE(save().wasFreeVehicleSteal);
    EXPECT_TRUE(controller().skipMidLevelAd);
    EXPECT_EQ(hud.Count("UpdatePlayerHpOnVehicleSteal"), 1);
    ASSERT_TRUE(game.host->RunUntil([&] { return controller().currentEncounter == 2 &&
                                                 controller().currentGameState == GameState::Playing; }, 900));
    // The steal stop was passed; a level whose first steal is owned skips it without a visit.
}

TEST_F(GameControllerLevelTest, TheShopsFreePickThenAVideoPickThenNoThanksGoesOnWithTheLevel) {
    // The configuration is shared as const, so the cast is needed to set the shelf. The order of
    // the items gives the slots: 0 the drone, 1 the armour, 2 the cash.
    auto config = std::const_pointer_cast<PlayerConfig>(controller().playerConfig);
    config->shopItems = {{ItemType::drone, "drone"}, {ItemType::armor, "armor"}, {ItemType::cash, "cash"}};
    save().shopEntered = true;
    At(0, 2, 2);
    ASSERT_TRUE(StartAndPlay());
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().shopWindow->isVisible; }, 900));
    // The gate stands open while the window shows, and shuts once the player has left.
    ASSERT_TRUE(controller().shopInstance);
    const Runtime::Transform* door = controller().shopInstance->transform().Find("Door");
    ASSERT_NE(door, nullptr);
    // The open height comes from gateOpenPosition in the shop template.
    EXPECT_NEAR(door->localPosition().y, 3.0f, 1e-4f);
    // The way out is hidden until the free pick has been made.
    EXPECT_FALSE(Driver().IsVisible("Canvas/ShopWindow/Leave"));
    ASSERT_TRUE(Driver().Click("Canvas/ShopWindow/Panel/Slot0"));
    EXPECT_TRUE(save().hasDroneUpgrade);
    // The further picks are for a video.
    EXPECT_TRUE(Driver().IsVisible("Canvas/ShopWindow/Panel/Slot1/Buy/Ad"));
    // The first function of the script answers video requests. True means that the video started;
    // the purchase is granted by the success callback, not by the click.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    const std::int64_t coins = save().currencyCount;
    ASSERT_TRUE(Driver().Click("Canvas/ShopWindow/Panel/Slot2"));
    controller().qvSdkWrapper->QVSDKOnVideoSuccess();
    // The script is static and would otherwise go on answering requests after this step.
    QvSdkWrapper::SetScript(std::nullopt);
    EXPECT_GT(save().currencyCount, coins);
    EXPECT_TRUE(ui().shopWindow->isVisible);
    ASSERT_TRUE(Driver().Click("Canvas/ShopWindow/Leave"));
    EXPECT_FALSE(ui().shopWindow->isVisible);
    // The gate slides shut over several frames, so its closed height is read only after 40 of
    // them.
    game.host->RunFrames(40);
    EXPECT_NEAR(door->localPosition().y, 1.0f, 1e-4f);
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    EXPECT_EQ(controller().currentEncounter, 2);
}

TEST_F(GameControllerLevelTest, TheStealIsDeclinedOnlyOnceTheButtonHasFadedIn) {
    At(0, 1, 1);
    ASSERT_TRUE(StartAndPlay());
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().stealCarWindow->isVisible; }, 900));
    PlayerController* before = controller().Player();
    const char* decline = "Canvas/StealCarWindow/Decline";
    // The button refuses clicks when the window opens. It takes one after 78 frames in all, 1.3
    // seconds, but not yet after 72.
    EXPECT_FALSE(Driver().Click(decline));
    game.host->RunFrames(72); // 1.2 s: still fading in
    EXPECT_FALSE(Driver().Click(decline));
    game.host->RunFrames(6);
    ASSERT_TRUE(Driver().Click(decline));
    ui().stealCarWindow->StealVehicle(); // answered already
    EXPECT_EQ(controller().Player(), before);
    EXPECT_EQ(hud.Count("UpdatePlayerHpOnVehicleSteal"), 0);
    // Declining uses up the free offer just as accepting does, so the next steal will cost a
    // video.
    EXPECT_TRUE(save().wasFreeVehicleSteal);
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    EXPECT_EQ(controller().currentEncounter, 2);
}

TEST_F(GameControllerLevelTest, ASecondStealIsForAVideoAndTakesOneAnswer) {
    // Marks the free steal as spent, which turns this offer into one paid for with a video.
    save().wasFreeVehicleSteal = true;
    At(0, 1, 1);
    ASSERT_TRUE(StartAndPlay());
    DestroyEncounter();
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().stealCarWindow->isVisible; }, 900));
    EXPECT_FALSE(ui().stealCarWindow->isFree);
    EXPECT_TRUE(Driver().IsVisible("Canvas/StealCarWindow/Accept/Ad"));
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    auto& wrapper = *controller().qvSdkWrapper;
    ASSERT_TRUE(Driver().Click("Canvas/StealCarWindow/Accept"));
    wrapper.QVSDKOnVideoCancel(); // the offer stays
    EXPECT_TRUE(ui().stealCarWindow->isVisible);
    // Empties the log after the cancelled video, so the event found below belongs to the attempt
    // that succeeded.
    GameEventLog::Clear();
    ASSERT_TRUE(Driver().Click("Canvas/StealCarWindow/Accept"));
    wrapper.QVSDKOnVideoSuccess();
    QvSdkWrapper::SetScript(std::nullopt);
    const auto* event = Find("video_for_steal_vehicle");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->parameters, (QvSdkWrapper::Parameters{{"level_id", "1"}, {"max_level_id", "0"}}));
    EXPECT_EQ(controller().currentPlayerVehicleData->vehicleId, "car3");
    // A second answer runs no second steal.
    ui().stealCarWindow->VideoCallback(QvSdkWrapper::AdvertisementResult::Finished);
    ui().stealCarWindow->StealVehicle();
    ui().stealCarWindow->NoThanks();
    // One swap in total: the late callback, the second steal and the late refusal all came after
    // the window had its answer.
    EXPECT_EQ(hud.Count("UpdatePlayerHpOnVehicleSteal"), 1);
    EXPECT_EQ(controller().currentPlayerVehicleData->vehicleId, "car3");
}

TEST_F(GameControllerLevelTest, BossLevelsShowTheDummyBossAndSendTheirEvents) {
    At(0, 3, 3);
    save().maxLevelOverall = 3;
    ASSERT_TRUE(StartAndPlay());
    ASSERT_TRUE(controller().dummyBossController);
    EXPECT_FALSE(controller().dummyBossController->gameObject().activeSelf()); // hidden after the intro
    ASSERT_TRUE(WinLevel());
    EXPECT_EQ(hud.Count("ShowBossTarget"), 1);
    EXPECT_EQ(hud.Count("HideBossTarget"), 1);
    const auto* defeated = Find("boss_defeated_0");
    ASSERT_NE(defeated, nullptr);
    // Guards the indexing below, which reaches the fourth parameter.
    ASSERT_GE(defeated->parameters.size(), 4u);
    EXPECT_EQ(defeated->parameters[0].first, "upgrade_hp_level");
    // The player took no damage in this run, so all 100 percent are left.
    EXPECT_EQ(defeated->parameters[3], (std::pair<std::string, std::string>{"player_hp_left_discrete", "100"}));
    ui().resultWindow->OnNext();

    // Lost: "boss_failed_0" with the boss's share left.
    At(0, 3, 3);
    // Drops the events of the won run, so that what is found next comes from the lost one.
    GameEventLog::Clear();
    ASSERT_TRUE(StartAndPlay());
    Destroy(*controller().Player());
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 900));
    const auto* failed = Find("boss_failed_0");
    ASSERT_NE(failed, nullptr);
    // The player dies before any enemy is hit, so the boss still has its full share.
    EXPECT_EQ(failed->parameters[3], (std::pair<std::string, std::string>{"boss_hp_left_discrete", "100"}));
    ui().resultWindow->OnNext();

    // Past the first pass through the worlds: no boss events.
    At(0, 3, 3);
    // Set after At, which would overwrite it with the world index. There are two worlds, 0 and 1,
    // so an overall count of 2 means the second pass has begun.
    save().currentWorldOverall = 2;
    GameEventLog::Clear();
    ASSERT_TRUE(StartAndPlay());
    ASSERT_TRUE(WinLevel());
    EXPECT_EQ(Find("boss_defeated_2"), nullptr);
}

TEST_F(GameControllerLevelTest, ALostLevelWalksBackToItsCheckpointOnTheWayToTheMenu) {
    struct Case {
        int lost;
        int back;
        bool temporaryShop;
    };
    // Shop level at 2: a loss at 5 stops at the limit (level 2 is a shop: no inserted shop), at 4
    // and 3 the walk stops at the shop; at 1 with no shop before it stays.
    for (const Case& c : {Case{5, 2, false}, Case{4, 2, false}, Case{3, 2, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(c.lost);
        At(0, c.lost, c.lost);
        // Cleared because a case that inserts a shop leaves the flag set in the save.
        save().restoredToTemporaryShop = false;
        ASSERT_TRUE(StartAndPlay());
        Destroy(*controller().Player());
        ASSERT_TRUE(game.host->RunUntil([&] { return ui().resultWindow->isVisible; }, 900));
        EXPECT_TRUE(save().shouldRestoreToCheckpoint);
        // The walk back happens here and not at the moment of the loss. From level 3, for
        // instance, one step reaches the shop at 2, and both the level and the overall number
        // become 2.
        ui().resultWindow->OnNext();
        EXPECT_EQ(save().currentLevel, c.back);
        EXPECT_EQ(save().currentLevelOverall, c.back);
        EXPECT_EQ(save().restoredToTemporaryShop, c.temporaryShop);
        EXPECT_FALSE(save().shouldRestoreToCheckpoint);
        // The cleared flag must be stored too; otherwise loading the save later could walk the
        // player back a second time.
        EXPECT_FALSE(game.Stored()->shouldRestoreToCheckpoint);
    }
}

TEST_F(GameControllerLevelTest, TheBonusLevelIsOfferedAfterItsLevelAndPlayedWithItsVehicle) {
    At(0, 4, 4);
    ASSERT_TRUE(StartAndPlay());
    ASSERT_TRUE(WinLevel());
    ui().resultWindow->OnNext();
    // The bonus level's vehicle is already in place behind the offer, before the player has
    // answered it.
    EXPECT_EQ(controller().currentPlayerVehicleData->vehicleId, "car2");
    ASSERT_TRUE(game.host->RunUntil([&] { return ui().bonusLevelWindow->isVisible; }, 300));
    GameEventLog::Clear();
    // Taken before the offer is accepted, so the check below counts the starts that the three
    // answers caused.
    const int starts = hud.Count("OnStartLevel");
    ASSERT_TRUE(Driver().Click("Canvas/BonusLevelWindow/Accept"));
    // The offer took its answer: a second one starts no second level.
    ui().bonusLevelWindow->PlayBonusLevel();
    ui().bonusLevelWindow->NoThanks();
    ASSERT_TRUE(RunUntilState(GameState::Playing));
    EXPECT_EQ(hud.Count("OnStartLevel"), starts + 1);
    EXPECT_EQ(controller().currentLevel->levelType, LevelType::Bonus);
    EXPECT_EQ(controller().currentLevel->levelType, LevelType::Bonus);
    // Read before the win, because the regular level had already advanced the progress when it was
    // won.
    const int overall = save().currentLevelOverall;
    ASSERT_TRUE(WinLevel());
    // A bonus level never advances progress.
    EXPECT_EQ(save().currentLevelOverall, overall);
    EXPECT_TRUE(controller().lastResult().bonus);
}

TEST_F(GameControllerLevelTest, EnemyCarsRamOnlyFromTheRemoteLevel) {
    // The templates are exchanged in the shared level data before the level starts, because the
    // start is what creates the enemies.
    auto levels = std::const_pointer_cast<LevelsConfig>(controller().levelsConfig);
    for (auto& enemy : levels->worlds[0].levels[0].encounters[0].enemies)
        enemy.templatePath = "Prefabs/Test/Rammer";
    const auto canCharge = [&] {
        std::vector<bool> flags;
        for (const auto& enemy : controller().enemies[0])
            flags.push_back(enemy->FirstVehicle()->gameObject().GetComponent<CarController>()->canCharge);
        return flags;
    };
    // The default "99999": no car may ram.
    ASSERT_TRUE(StartAndPlay());
    // Both cars allow ramming in their template, so false here shows that the remote limit
    // switched them off.
    EXPECT_EQ(canCharge(), (std::vector<bool>{false, false}));
    controller().BackToMenu(false);
    // From level 1 on: every car keeps its own setting.
    QvSdkWrapper::SetRemoteValues({{"dodge_mechaic_from_level", "1"}});
    ASSERT_TRUE(StartAndPlay());
    EXPECT_EQ(canCharge(), (std::vector<bool>{true, true}));
}

TEST_F(GameControllerLevelTest, UnplayableLevelDataIsLoggedAndSkipped) {
    // Index 7 is beyond the single bonus level of world 0. The start has to be refused before
    // anything changes, leaving the menu as it was, with the reason in the log.
    controller().StartLevel(true, 7); // no such bonus level
    game.host->RunFrames(3);
    EXPECT_EQ(controller().currentGameState, GameState::Menu);
    EXPECT_TRUE(ui().menuHud->isVisible);
    EXPECT_TRUE(game.log.Contains("The bonus level 7 is not in the world's 1 bonus levels"));
}

TEST_F(GameControllerLevelTest, DebugLevelChangeNeedsTheDeveloperSetting) {
    // Without developerTools the call does nothing, and the saved position stays at 0.
    controller().DebugLevelChange(false);
    EXPECT_EQ(save().currentLevelOverall, 0);
    controller().developerTools = true;
    At(0, 5, 5);
    // False steps forward and true steps back. From the last level of world 0 the step crosses
    // into world 1 and raises the overall number to 6; the step back undoes both.
    controller().DebugLevelChange(false);
    EXPECT_EQ(save().currentWorld, 1);
    EXPECT_EQ(save().currentLevel, 0);
    EXPECT_EQ(save().currentLevelOverall, 6);
    controller().DebugLevelChange(true);
    EXPECT_EQ(save().currentWorld, 0);
    EXPECT_EQ(save().currentLevel, 5);
    EXPECT_EQ(save().currentLevelOverall, 5);
}

// The shipped content, templates and heads-up display: the first level plays to its result.
TEST(ShippedLevelTest, TheFirstLevelOfTheShippedGamePlaysToItsResult) {
    // The types have to be registered before the tuning data is loaded, because loading looks them
    // up in the global registry.
    GameTesting::RegisterTypesOnce();
    const Runtime::Resources shipped(ROVANTO_RESOURCES_DIR);
    auto tuning = std::make_shared<TuningData>(TuningData::Load(shipped, Velmora::TypeRegistry::Global()));
    ASSERT_TRUE(tuning->usable);
    // The three configurations are members of one TuningData. These shared pointers point at the
    // members but share ownership of the whole, so it stays alive as long as any of them does.
    GameFixture game(GameContent{std::shared_ptr<const PlayerConfig>(tuning, &tuning->playerConfig),
                                 std::shared_ptr<const LevelsConfig>(tuning, &tuning->levelsConfig),
                                 std::shared_ptr<const MissionsConfig>(tuning, &tuning->missionsConfig)},
                     GameTesting::ShippedTemplates());
    ASSERT_TRUE(game.Start());
    GameController& controller = *game.Controller();
    UI::UIController& ui = *controller.uiController;
    controller.StartLevel(true, -1);
    // Ten rounds bound the loop, which stops earlier once the result window shows.
    for (int encounter = 0; encounter < 10 && !ui.resultWindow->isVisible; ++encounter) {
        ASSERT_TRUE(game.host->RunUntil([&] {
            return controller.currentGameState == GameState::Playing || ui.resultWindow->isVisible;
        }, 1200)) << encounter << " state " << static_cast<int>(controller.currentGameState) << "\n"
                   << ::testing::PrintToString(game.log.Texts());
        if (ui.resultWindow->isVisible)
            break;
        const auto enemies = controller.EncounterEnemies(controller.currentEncounter);
        // This loop has no answer for a shop or steal stop, so it requires enemies in each
        // encounter it plays.
        ASSERT_FALSE(enemies.empty());
        for (EnemyController* enemy : enemies) {
            EXPECT_TRUE(enemy->gameObject().activeInHierarchy());
            for (VehicleController* vehicle : enemy->Vehicles()) {
                vehicle->currentHp = 0;
                enemy->OnVehicleDestroyed(*vehicle);
            }
        }
        game.host->RunFrames(1);
    }
    ASSERT_TRUE(game.host->RunUntil([&] { return ui.resultWindow->isVisible; }, 1200));
    EXPECT_TRUE(controller.lastResult().completed);
    EXPECT_EQ(game.Save().currentLevelOverall, 1);
    ui.resultWindow->OnNext();
    EXPECT_TRUE(ui.menuHud->isVisible);
}

} // namespace
} // namespace Game
