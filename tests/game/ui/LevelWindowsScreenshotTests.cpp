// The shop, the vehicle offers and the missions window drawn headless over the game, each probed
// at its parts: the colours say which panel, price and state is shown.
#include "game/GameController.h"
#include "game/missions/MissionsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/LevelWindows.h"
#include "game/ui/MissionsWindow.h"
#include "game/ui/UIController.h"
#include "game/ui/VehicleStats.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/ui/RectTransform.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <string>

namespace Game::UI {
namespace {

using Testing::Near;
using Testing::PixelAt;
using Testing::Rgba;
using Testing::ToRgba;

constexpr glm::vec4 kFree{0.2f, 0.72f, 0.3f, 1.0f};
constexpr glm::vec4 kVideo{0.5f, 0.28f, 0.85f, 1.0f};
constexpr glm::vec4 kSoldOut{0.3f, 0.3f, 0.33f, 1.0f};
constexpr glm::vec4 kLeave{0.85f, 0.3f, 0.22f, 1.0f};
constexpr glm::vec4 kBar{0.92f, 0.93f, 0.96f, 1.0f};
constexpr glm::vec4 kTrack{0.05f, 0.06f, 0.1f, 1.0f};

class LevelWindowsScreenshotTest : public GameTesting::GameFrameTest {
protected:
    // The colour at a point of an object, as a fraction of it from its bottom-left corner.
    Rgba At(const Runtime::Image& frame, UIWindow& window, const std::string& path, glm::vec2 fraction) {
        Runtime::Transform* found = window.gameObject().transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        if (found == nullptr)
            return {};
        const auto bounds = Runtime::UI::RectOf(found->gameObject()).WorldBounds();
        return PixelAt(frame, bounds.min + (bounds.max - bounds.min) * fraction);
    }
    void ExpectColour(const Runtime::Image& frame, UIWindow& window, const std::string& path, glm::vec2 fraction,
                      glm::vec4 colour) {
        const Rgba seen = At(frame, window, path, fraction);
        EXPECT_TRUE(Near(seen, ToRgba(colour), 6)) << path << " at " << fraction.x << "," << fraction.y << ": " << seen
                                                   << " vs " << ToRgba(colour);
    }
    SaveData& save() { return *game.Controller()->saveData; }
    PlayerConfig& config() { return const_cast<PlayerConfig&>(*game.Controller()->playerConfig); }
};

TEST_F(LevelWindowsScreenshotTest, TheShopShowsFreeSlotsThenVideoSlotsBesideASoldOutOne) {
    config().shopItems = {{ItemType::drone, "drone"}, {ItemType::armor, "armor"}, {ItemType::cash, "cash"}};
    save().shopEntered = true;
    ShopWindow& shop = *ui->shopWindow;
    shop.Show(config());
    const auto free = Frame("shop_free");
    for (int i = 0; i < 3; ++i)
        ExpectColour(free, shop, "Panel/Slot" + std::to_string(i) + "/Buy/Free", {0.06f, 0.2f}, kFree);

    shop.BuyItem(shop.currentItemList[0], true, 0);
    const auto video = Frame("shop_video");
    ExpectColour(video, shop, "Panel/Slot0/SoldOut", {0.1f, 0.1f}, kSoldOut);
    for (int i = 1; i < 3; ++i)
        ExpectColour(video, shop, "Panel/Slot" + std::to_string(i) + "/Buy/Ad", {0.92f, 0.15f}, kVideo);
    ExpectColour(video, shop, "Leave", {0.04f, 0.5f}, kLeave);
}

TEST_F(LevelWindowsScreenshotTest, TheStealAndBonusOffersDrawTheirStatBars) {
    PlayerVehicleData offered = *config().GetPlayerVehicle("car3");
    offered.health = 120;   // against 100: better
    offered.firePower = 60; // worse
    offered.fireRate = 150; // a full bar
    VehicleOfferWindow* windows[] = {ui->stealCarWindow, ui->bonusLevelWindow};
    for (VehicleOfferWindow* window : windows) {
        const std::string name = window->gameObject().name();
        window->Show(offered, window == ui->stealCarWindow);
        const auto frame = Frame(name);
        const glm::vec4 positive = window->vehicleStats->positiveColor;
        const glm::vec4 negative = window->vehicleStats->negativeColor;
        // Health: the plain bar to 0.5 (the current 100), the better part to 0.7, then the track.
        ExpectColour(frame, *window, "Panel/Stats/Health/SecondBar", {0.3f, 0.5f}, kBar);
        ExpectColour(frame, *window, "Panel/Stats/Health/SecondBar", {0.6f, 0.5f}, positive);
        ExpectColour(frame, *window, "Panel/Stats/Health/SecondBar", {0.85f, 0.5f}, kTrack);
        // Fire power: the offer's 60 plain, the current 100 in the worse colour.
        ExpectColour(frame, *window, "Panel/Stats/FirePower/SecondBar", {0.05f, 0.5f}, kBar);
        ExpectColour(frame, *window, "Panel/Stats/FirePower/SecondBar", {0.3f, 0.5f}, negative);
        ExpectColour(frame, *window, "Panel/Stats/FireRate/SecondBar", {0.95f, 0.5f}, positive);
        // The steal is free here, the bonus level for a video.
        ExpectColour(frame, *window, window == ui->stealCarWindow ? "Accept/Free" : "Accept/Ad", {0.96f, 0.15f},
                     window == ui->stealCarWindow ? kFree : kVideo);
        window->Hide();
    }
}

TEST_F(LevelWindowsScreenshotTest, TheMissionsWindowInItsThreeStates) {
    auto missions = std::make_shared<MissionsConfig>();
    missions->missions = {{"kill_5", MissionType::KillHumans, "mission_kill_humans", 5, true},
                          {"cars_1", MissionType::DestroyCars, "mission_destroy_cars", 1, true},
                          {"shots_10", MissionType::Shoot, "mission_shoot", 10, true}};
    game.Controller()->missionsConfig = missions;
    auto& window = *dynamic_cast<MissionsWindow*>(ui->missionsWindow);
    const Velmora::DateTime now{game.host->clock().LocalNow()};
    const auto held = [&](bool claimed) {
        save().missions = std::make_shared<std::vector<MissionSaveData>>(std::vector<MissionSaveData>{
            {"kill_5", 5, claimed, 120}, {"cars_1", 0, claimed, 120}, {"shots_10", 4, claimed, 120}});
    };
    const glm::vec4 finished{0.2f, 0.72f, 0.3f, 1.0f};
    const glm::vec4 gold{0.98f, 0.78f, 0.18f, 1.0f};
    const glm::vec4 waiting{0.1f, 0.2f, 0.18f, 1.0f};

    // Running: the finished row's collect button, a greyed row under way, two steps on the road.
    held(false);
    save().completedMissions = 2;
    save().bonusRewardValue = 500;
    save().nextMissionsTime = now;
    window.Show();
    const auto running = Frame("missions_running");
    ExpectColour(running, window, "Panel/Missions/List/Row0/Collect", {0.04f, 0.5f}, finished);
    ExpectColour(running, window, "Panel/Safe", {0.02f, 0.5f}, window.safeBackgroundColors[0]);
    ExpectColour(running, window, "Panel/Safe/Steps/Step1", {0.5f, 0.5f}, gold);
    EXPECT_FALSE(Near(At(running, window, "Panel/Safe/Steps/Step2", {0.5f, 0.5f}), ToRgba(gold), 6));

    // The bonus ready: the safe's gold background and its collect button, no rows.
    held(true);
    save().completedMissions = 6;
    window.UpdateWindow(false);
    const auto bonus = Frame("missions_bonus");
    ExpectColour(bonus, window, "Panel/Safe", {0.02f, 0.5f}, window.safeBackgroundColors[1]);
    ExpectColour(bonus, window, "Panel/Safe/BonusReady/Collect", {0.04f, 0.5f}, finished);

    // Waiting for the next chunk: the countdown's panel over where the rows were.
    save().completedMissions = 0;
    save().nextMissionsTime = Velmora::DateTime{now.ticks + 3600 * Velmora::TimeSpan::TicksPerSecond};
    window.UpdateWindow(false);
    const auto wait = Frame("missions_waiting");
    ExpectColour(wait, window, "Panel/Waiting", {0.04f, 0.06f}, waiting);
    ExpectColour(wait, window, "Panel/Safe", {0.02f, 0.5f}, window.safeBackgroundColors[0]);
}

} // namespace
} // namespace Game::UI
