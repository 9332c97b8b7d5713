// The tuning data that ships: every record loads, every reference resolves (ids, templates, the
// text keys in every language), and the content holds what a player and a bot must meet.
#include "game/content/TuningData.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/json/JsonParser.h"
#include "core/tree/PropertyTree.h"
#include "game/GameComponentTypes.h"
#include "core/reflection/CoreTypes.h"
#include "data/DataTypes.h"
#include "game/GameTypes.h"
#include "game/templates/TemplateLoader.h"
#include "runtime/platform/Resources.h"
#include "runtime/testing/TestHost.h"
#include "tests/game/support/GameTestTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace Game {
namespace {

using Velmora::Engine::SceneObjectTemplates;

// The translation tables of the shipped configuration, by table name.
std::map<std::string, std::set<std::string, std::less<>>> TranslationTables(const Runtime::Resources& resources) {
    // An absent text or collection gives an empty map, which the fixture accepts. The language
    // count in the first test is what turns it into a failure.
    const auto text = resources.LoadText("Core/config");
    std::map<std::string, std::set<std::string, std::less<>>> tables;
    if (!text)
        return tables;
    const auto document = Velmora::Serialization::Json::JsonParser::ParseJsonToPropertyTree(*text);
    const auto collection = document->GetPropertyTree("localization/languageTranslationsCollection");
    if (!collection)
        return tables;
    // A language gets its entry with its first key, so a table without keys does not appear at
    // all. Only the key is stored: the cell is not looked at, and an empty translation still
    // counts as present.
    for (const auto& [language, table] : collection->PropertyTrees())
        for (const auto& [key, cell] : table->Properties())
            tables[language].insert(key);
    return tables;
}

// The constructor does all the loading, and the tests only read data and loader. The order inside
// it matters: resources, types, templates and translation tables must be in place before
// TuningData::Load, which is handed the two lookups that depend on them.
class ShippedContentTest : public ::testing::Test {
protected:
    ShippedContentTest() : previous(Runtime::CurrentResources()) {
        // Replaces a setting that outlives the fixture. The former value was saved in previous by
        // the initialiser, and the destructor puts it back for the tests that follow.
        Runtime::SetCurrentResources(resources);
        // Two registries are in play: componentTypes serves the components inside templates, while
        // registry.types serves the tuning records. The loader was built from componentTypes
        // before this body ran, so the types are added here, ahead of RegisterFolder.
        Velmora::RegisterCoreTypes(componentTypes); // the vectors and enumerations of component fields
        Velmora::Data::RegisterDataTypes(componentTypes);
        RegisterGameTypes(componentTypes);
        RegisterGameComponentTypes(componentTypes);
        RegisterTemplateComponents(loader);
        loader.RegisterFolder();
        tables = TranslationTables(resources);
        // A template counts as existing only if it really loads. Checking a path therefore also
        // builds the template, which gives loader.errors() something to report.
        references.templateExists = [](std::string_view path) {
            return SceneObjectTemplates::Load(path) != nullptr;
        };
        // Returns the languages that lack the key, and an empty list means it is translated in
        // each table. With no tables at all, any key would pass, so tables must be filled before
        // Load runs.
        references.languagesMissingKey = [this](std::string_view key) {
            std::vector<std::string> missing;
            for (const auto& [language, keys] : tables)
                if (!keys.contains(key))
                    missing.push_back(language);
            return missing;
        };
        data = TuningData::Load(resources, registry.types, references);
    }
    // The template store and the shared materials are static and would carry this fixture's
    // content into later tests, so they are emptied before the earlier resources return.
    ~ShippedContentTest() override {
        SceneObjectTemplates::Clear();
        TemplateLoader::ClearSharedMaterials();
        Runtime::SetCurrentResources(previous);
    }

    Runtime::Resources resources{ROVANTO_RESOURCES_DIR};
    Runtime::Resources previous;
    Runtime::TestHost host;
    Testing::LogCapture log;
    GameTesting::GameTypes registry;
    Velmora::TypeRegistry componentTypes;
    // Declared after componentTypes, which it is constructed from.
    TemplateLoader loader{componentTypes};
    std::map<std::string, std::set<std::string, std::less<>>> tables;
    ContentReferences references;
    TuningData data;
};

TEST_F(ShippedContentTest, EveryRecordLoadsAndEveryReferenceResolves) {
    // Guards the text key check: if the tables were empty, no language could be reported as
    // lacking a key, and the empty error list below would prove nothing.
    EXPECT_EQ(tables.size(), 5u);
    EXPECT_TRUE(data.usable);
    std::vector<std::string> lines;
    // Errors are compared as text so that a failure prints them in full.
    for (const auto& error : data.errors)
        lines.push_back(error.ToString());
    EXPECT_EQ(lines, std::vector<std::string>{});
    // The templates the content names build without a complaint.
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
}

TEST_F(ShippedContentTest, TheWorldsHoldEveryKindOfLevelAndEncounter) {
    const LevelsConfig& levels = data.levelsConfig;
    ASSERT_GE(levels.worlds.size(), 5u);
    // The loop target is an index into worlds: with five worlds, 0 to 4 are accepted.
    EXPECT_GE(levels.loopWorldsAt, 0);
    EXPECT_LT(levels.loopWorldsAt, static_cast<int>(levels.worlds.size()));
    EXPECT_GT(levels.newLoopHpModifier, 0.0f);
    EXPECT_GT(levels.newLoopDmgModifier, 0.0f);
    EXPECT_GT(levels.newLoopEarningsModifier, 0.0f);
    EXPECT_FALSE(levels.shopTemplatePath.empty());
    for (std::size_t w = 0; w < levels.worlds.size(); ++w) {
        SCOPED_TRACE("world " + std::to_string(w));
        const WorldData& world = levels.worlds[w];
        EXPECT_FALSE(world.worldChunkTemplate.empty());
        EXPECT_FALSE(world.icon.empty());
        // Fatal, because back() on the next line needs a level to exist.
        ASSERT_GE(world.levels.size(), 10u);
        EXPECT_EQ(world.levels.back().levelType, LevelType::Boss);
        // Sets collapse repeats, so their sizes count different kinds and not levels or
        // encounters.
        std::set<LevelType> levelTypes;
        std::set<EncounterType> encounterTypes;
        bool offersBonus = false;
        for (const LevelData& level : world.levels) {
            levelTypes.insert(level.levelType);
            // A bonus id is an index, so 0 is a real bonus level and only a negative value means
            // none.
            offersBonus = offersBonus || level.bonusMissionId >= 0;
            for (const EncounterData& encounter : level.encounters)
                encounterTypes.insert(encounter.encounterType);
        }
        EXPECT_TRUE(levelTypes.contains(LevelType::Shop));
        EXPECT_TRUE(offersBonus);
        // Four different encounter types must appear somewhere in this world. They may be spread
        // over its levels.
        EXPECT_EQ(encounterTypes.size(), 4u);
        ASSERT_FALSE(world.bonusLevels.empty());
        for (const LevelData& bonus : world.bonusLevels) {
            EXPECT_EQ(bonus.levelType, LevelType::Bonus);
            // The lookup must find a vehicle, so an empty or unknown id on a bonus level fails
            // here.
            EXPECT_NE(data.playerConfig.GetPlayerVehicle(bonus.overrideVehicle), nullptr);
        }
    }
}

// Each flag is gathered over all levels of the world, so one level may satisfy several of them and
// their order plays no part.
TEST_F(ShippedContentTest, TheFirstWorldLetsABotMeetEveryKind) {
    ASSERT_FALSE(data.levelsConfig.worlds.empty());
    const WorldData& first = data.levelsConfig.worlds[0];
    // The first vehicle in the list is taken as the one the player starts in. at() throws on an
    // empty list, which fails the test instead of reading past the end.
    const std::string& startVehicle = data.playerConfig.playerVehicles.at(0).vehicleId;
    bool shop = false, steal = false, bonus = false, boss = false;
    for (const LevelData& level : first.levels) {
        shop = shop || level.levelType == LevelType::Shop;
        bonus = bonus || level.bonusMissionId >= 0;
        // Intro and outro must both be set on the same boss level. Two boss levels with one each
        // would not do.
        boss = boss || (level.levelType == LevelType::Boss && level.bossIntro && level.bossOutro);
        for (const EncounterData& encounter : level.encounters)
            steal = steal || (encounter.encounterType == EncounterType::Steal && !encounter.vehicleToSteal.empty() &&
                              encounter.vehicleToSteal != startVehicle);
    }
    EXPECT_TRUE(shop);
    EXPECT_TRUE(steal);
    EXPECT_TRUE(bonus);
    EXPECT_TRUE(boss);
}

TEST_F(ShippedContentTest, VehiclesWeaponsUpgradesAndShopStock) {
    const PlayerConfig& player = data.playerConfig;
    EXPECT_GE(player.playerVehicles.size(), 8u);
    EXPECT_FALSE(player.timeUnlockableVehicles.empty());
    EXPECT_FALSE(player.levelUnlockableVehicles.empty());
    EXPECT_FALSE(player.rentVehicles.empty());
    EXPECT_FALSE(player.iapUnlockableVehicles.empty());
    EXPECT_NE(player.GetPlayerVehicle(player.fbLoginVehicle), nullptr);
    EXPECT_GT(player.unlockingNewCarTime, 0.0f);
    for (const auto& id : player.iapUnlockableVehicles)
        EXPECT_FALSE(player.GetPlayerVehicle(id)->iapKey.empty()) << id;
    for (const auto& id : player.rentVehicles)
        EXPECT_GT(player.GetPlayerVehicle(id)->rentDelay, 0.0f) << id;

    ASSERT_NE(player.GetPlayerWeapon(player.playerDefaultWeapon), nullptr);
    std::set<ItemType> itemTypes;
    std::set<std::string> shopWeapons;
    for (const ItemData& item : player.shopItems) {
        itemTypes.insert(item.itemType);
        // The default weapon is left out because it must not count towards the stock, and the set
        // counts a weapon that is offered twice once.
        if (item.itemType == ItemType::weapon && item.ID != player.playerDefaultWeapon)
            shopWeapons.insert(item.ID);
    }
    // The shop must offer all four item types: weapon, armor, cash and drone.
    EXPECT_EQ(itemTypes.size(), 4u);
    EXPECT_GE(shopWeapons.size(), 4u);
    EXPECT_FALSE(player.firstShopEnterItems.empty());
    for (UpgradeType type : {UpgradeType::hp, UpgradeType::dmg, UpgradeType::earnings}) {
        const auto& table = *player.GetUpgradeTable(type);
        EXPECT_GE(table.size(), 20u);
        // Starts at row 1 so that each row has one before it. Costs must rise strictly: 100
        // followed by 100 fails.
        for (std::size_t row = 1; row < table.size(); ++row)
            EXPECT_GT(table[row].cost, table[row - 1].cost) << static_cast<int>(type) << " row " << row;
    }
}

TEST_F(ShippedContentTest, MissionsOfEveryTypeAndAFirstChunk) {
    const MissionsConfig& missions = data.missionsConfig;
    std::set<MissionType> types;
    // Disabled missions are skipped, so a type that exists only in disabled ones counts as absent.
    for (const Mission& mission : missions.missions)
        if (mission.enabled)
            types.insert(mission.missionType);
    EXPECT_EQ(types.size(), static_cast<std::size_t>(MissionTypeCount));
    // The opening list must fill at least one whole chunk of missions.
    ASSERT_GE(missions.firstMissions.size(), static_cast<std::size_t>(missions.missionsInChunk));
    std::set<MissionType> firstTypes;
    for (const auto& id : missions.firstMissions) {
        // Fatal, because the next line dereferences the same lookup.
        ASSERT_NE(missions.GetMission(id), nullptr) << id;
        firstTypes.insert(missions.GetMission(id)->missionType);
    }
    // Equal sizes mean that no two opening missions share a type. Three missions with two of one
    // type would give 2 against 3 and fail, as would an id listed twice.
    EXPECT_EQ(firstTypes.size(), missions.firstMissions.size());
    // A target of 1 has a text without a placeholder: the window shows it without a parameter.
    for (const Mission& mission : missions.missions) {
        // The rule is checked in one direction only: a target of 1 needs "_one" in its key, but a
        // key with "_one" on a larger target is not reported.
        if (mission.parameterValue == 1) {
            EXPECT_NE(mission.localeKey.find("_one"), std::string::npos) << mission.missionId;
        }
    }
}

} // namespace
} // namespace Game
