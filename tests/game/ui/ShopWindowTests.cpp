// The shop's offer, its cash bundle and its picks on a started headless game: the slots are
// driven as a finger would, the video picks through a scripted SDK.
#include "game/ui/ShopWindow.h"

#include "game/GameController.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/random/Random.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace Game::UI {
namespace {

using GameTesting::GameFixture;
using GameTesting::Row;
using Wrappers::QvSdkWrapper;

ItemData Item(ItemType type, std::string id) { return ItemData{type, std::move(id)}; }

// Six weapons, four of them in the shop with the drone, armour and a cash bundle.
GameContent ShopContent() {
    auto content = GameTesting::SmallContent();
    auto player = std::const_pointer_cast<PlayerConfig>(content.playerConfig);
    for (const char* id : {"gun", "uzi", "ak", "minigun", "shotgun", "tesla"}) {
        WeaponData weapon;
        weapon.weaponId = id;
        player->playerWeapons.push_back(weapon);
    }
    player->shopItems = {Item(ItemType::weapon, "uzi"),     Item(ItemType::weapon, "ak"),
                         Item(ItemType::weapon, "minigun"), Item(ItemType::weapon, "shotgun"),
                         Item(ItemType::drone, "drone"),    Item(ItemType::armor, "armor"),
                         Item(ItemType::cash, "cash")};
    player->firstShopEnterItems = {Item(ItemType::weapon, "uzi"), Item(ItemType::armor, "armor"),
                                   Item(ItemType::cash, "cash")};
    return content;
}

class ShopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QvSdkWrapper::SetScript(std::nullopt);
        ASSERT_TRUE(game.Start());
        driver.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        save().shopEntered = true;
    }
    void TearDown() override { QvSdkWrapper::SetScript(std::nullopt); }

    SaveData& save() { return game.Save(); }
    PlayerConfig& config() { return const_cast<PlayerConfig&>(*game.Controller()->playerConfig); }
    ShopWindow& shop() { return *game.Controller()->uiController->shopWindow; }
    void Open() {
        shop().Show(config());
        game.host->RunFrames(1);
    }
    static std::string Slot(int i) { return "Canvas/ShopWindow/Panel/Slot" + std::to_string(i); }

    GameFixture game{ShopContent()};
    std::optional<Runtime::UI::UiDriver> driver;
};

TEST_F(ShopWindowTest, TheCashBundleIsTheCheapestNextUpgradeInWholeHundredsAtMostAThousand) {
    struct Case {
        std::vector<Upgrade> hp, dmg, earnings;
        std::int64_t bundle;
    };
    // A table of one row has no next level: it counts 1000.
    const Case cases[] = {{{Row(0, 1), Row(250, 1)}, {Row(0, 1), Row(400, 1)}, {Row(0, 1)}, 300},
                          {{Row(0, 1), Row(1450, 1)}, {Row(0, 1), Row(2000, 1)}, {Row(0, 1), Row(999, 1)}, 1000},
                          {{Row(0, 1)}, {Row(0, 1)}, {Row(0, 1)}, 1000},
                          {{Row(0, 1), Row(101, 1)}, {Row(0, 1)}, {Row(0, 1)}, 200}};
    for (const Case& c : cases) {
        config().armorUpgrades = c.hp;
        config().dmgUpgrades = c.dmg;
        config().earningsUpgrades = c.earnings;
        EXPECT_EQ(shop().GetCashAmount(), c.bundle) << c.hp.size() << " " << c.dmg.size();
    }
}

TEST_F(ShopWindowTest, TheOfferFollowsTheWeaponsCarriedAndTheDrone) {
    struct Case {
        std::vector<std::string> carried;
        bool drone;
        std::vector<ItemType> types; // in slot order
    };
    using enum ItemType;
    const Case cases[] = {
        {{"gun"}, false, {weapon, weapon, armor}}, // two of the pool (weapons and the drone) and armour
        {{"gun", "uzi"}, false, {weapon, weapon, armor}},
        {{"gun", "laser", "uzi"}, false, {weapon, weapon, armor}}, // a saved id the data lacks is not counted
        {{"gun", "uzi", "ak"}, false, {weapon, armor, cash}},
        {{"gun", "uzi", "ak", "minigun"}, false, {armor, cash}},
        {{"gun", "uzi", "ak", "minigun", "shotgun"}, false, {armor, cash}},
        {{"uzi", "ak", "minigun", "shotgun"}, true, {armor, cash}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carried.size());
        save().currentWeapons = c.carried;
        save().hasDroneUpgrade = c.drone;
        Open();
        std::vector<ItemType> types;
        for (const ItemData& item : shop().currentItemList) {
            types.push_back(item.itemType == drone ? weapon : item.itemType);
            EXPECT_EQ(std::count(c.carried.begin(), c.carried.end(), item.ID), 0) << item.ID;
        }
        EXPECT_EQ(types, c.types);
        // A slot without an item is sold out from the start, and then the player may leave at once.
        const bool short_ = c.types.size() < 3;
        EXPECT_EQ(shop().soldOut[2], short_);
        EXPECT_EQ(driver->IsVisible(Slot(2) + "/SoldOut"), short_);
        EXPECT_EQ(driver->IsVisible("Canvas/ShopWindow/Leave"), short_);
        shop().Hide();
    }
    EXPECT_TRUE(game.log.Contains("'laser'"));

    // Only the drone left in the pool: it is offered until it is bought.
    save().currentWeapons = {"uzi", "ak"};
    config().shopItems = {Item(weapon, "uzi"), Item(drone, "drone"), Item(armor, "armor"), Item(cash, "cash")};
    for (const bool owned : {false, true}) {
        save().hasDroneUpgrade = owned;
        Open();
        std::vector<ItemType> types;
        for (const ItemData& item : shop().currentItemList)
            types.push_back(item.itemType);
        const std::vector<ItemType> expected =
            owned ? std::vector<ItemType>{armor, cash} : std::vector<ItemType>{drone, armor, cash};
        EXPECT_EQ(types, expected);
        shop().Hide();
    }
}

TEST_F(ShopWindowTest, TheShuffleComesFromTheSeededGenerator) {
    save().currentWeapons = {"gun"};
    std::vector<std::vector<std::string>> offers;
    for (int run = 0; run < 2; ++run) {
        Runtime::Random::Global().Seed(42);
        std::vector<std::string> ids;
        for (const ItemData& item : ShopWindow::BuildOffer(config(), save()))
            ids.push_back(item.ID);
        offers.push_back(ids);
    }
    EXPECT_EQ(offers[0], offers[1]);
}

TEST_F(ShopWindowTest, TheFirstVisitOffersTheFixedItemsAndIsSaved) {
    save().shopEntered = false;
    config().firstShopEnterItems = {Item(ItemType::weapon, "tesla"), Item(ItemType::armor, "armor")};
    Open();
    ASSERT_EQ(shop().currentItemList.size(), 2u);
    EXPECT_EQ(shop().currentItemList[0].ID, "tesla");
    EXPECT_TRUE(save().shopEntered);
    EXPECT_TRUE(game.Stored()->shopEntered);
    // Every slot is free on entering; the empty third one is sold out.
    EXPECT_TRUE(driver->IsVisible(Slot(0) + "/Buy/Free"));
    EXPECT_FALSE(driver->IsVisible(Slot(0) + "/Buy/Ad"));
    EXPECT_TRUE(shop().soldOut[2]);
}

TEST_F(ShopWindowTest, AFreePickThenVideoPicksSellOutTheirOwnSlotEvenForADuplicatedItem) {
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    save().shopEntered = false;
    save().currencyCount = 0;
    config().firstShopEnterItems = {Item(ItemType::armor, "armor"), Item(ItemType::armor, "armor"),
                                    Item(ItemType::weapon, "tesla")};
    Open();
    // Nothing sold yet: no way out but a pick.
    EXPECT_FALSE(driver->IsVisible("Canvas/ShopWindow/Leave"));
    const int armourBefore = save().currentArmor;
    ASSERT_TRUE(driver->Click(Slot(1)));
    EXPECT_TRUE(shop().soldOut[1]);
    EXPECT_FALSE(shop().soldOut[0]); // the same item in another slot is still for sale
    EXPECT_GT(save().currentArmor, armourBefore);
    EXPECT_EQ(game.Stored()->currentArmor, save().currentArmor); // saved with the grant
    // From now on each pick costs a video.
    EXPECT_TRUE(driver->IsVisible(Slot(0) + "/Buy/Ad"));
    EXPECT_FALSE(driver->IsVisible(Slot(0) + "/Buy/Free"));
    EXPECT_TRUE(driver->IsVisible("Canvas/ShopWindow/Leave"));
    EXPECT_FALSE(driver->IsInteractable(Slot(1)));

    // A cancelled video leaves the slot for sale; a finished one grants it.
    auto& wrapper = *game.Controller()->qvSdkWrapper;
    ASSERT_TRUE(driver->Click(Slot(0)));
    ASSERT_TRUE(wrapper.HasPendingVideo());
    wrapper.QVSDKOnVideoCancel();
    EXPECT_FALSE(shop().soldOut[0]);
    ASSERT_TRUE(driver->Click(Slot(0)));
    wrapper.QVSDKOnVideoSuccess();
    EXPECT_TRUE(shop().soldOut[0]);
    // A late second answer for the same pick grants nothing more.
    shop().VideoBuyItemCallback(VideoTicket::Result::Finished, Item(ItemType::armor, "armor"), 0);
    EXPECT_EQ(shop().soldOut, (std::array<bool, 3>{true, true, false}));

    // The last slot sold closes the shop by itself.
    ASSERT_TRUE(driver->Click(Slot(2)));
    wrapper.QVSDKOnVideoSuccess();
    EXPECT_EQ(std::count(save().currentWeapons.begin(), save().currentWeapons.end(), "tesla"), 1);
    EXPECT_FALSE(shop().isVisible);
}

TEST_F(ShopWindowTest, WithNoAdsEveryPickIsFree) {
    save().noAdsIAPBought = true;
    save().currentWeapons = {"gun"};
    Open();
    ASSERT_TRUE(driver->Click(Slot(0)));
    EXPECT_TRUE(driver->IsVisible(Slot(1) + "/Buy/Free"));
    ASSERT_TRUE(driver->Click(Slot(1)));
    EXPECT_FALSE(game.Controller()->qvSdkWrapper->HasPendingVideo());
    EXPECT_EQ(save().currentWeapons.size(), 3u);
}

TEST_F(ShopWindowTest, TheBundleIsPaidAtItsValueWhenBought) {
    config().armorUpgrades = {Row(0, 1), Row(250, 1), Row(700, 1)};
    config().dmgUpgrades = {Row(0, 1), Row(900, 1)};
    config().earningsUpgrades = {Row(0, 1)};
    save().currentWeapons = {"gun", "uzi", "ak", "minigun"};
    save().currencyCount = 1000;
    Open();
    ASSERT_EQ(shop().currentItemList.size(), 2u);
    ASSERT_EQ(shop().currentItemList[1].itemType, ItemType::cash);
    EXPECT_EQ(driver->ShownText(Slot(1) + "/Buy/Name"), "+300");
    // An upgrade while the shop is open makes the next one dearer.
    save().IncreaseUpgradeLevel(UpgradeType::hp);
    ASSERT_TRUE(driver->Click(Slot(1)));
    EXPECT_EQ(save().currencyCount, 1700);
    EXPECT_EQ(game.Stored()->currencyCount, 1700);
    EXPECT_EQ(game.Controller()->uiController->topBarHud->lastDisplayedValue, 1700);
}

} // namespace
} // namespace Game::UI
