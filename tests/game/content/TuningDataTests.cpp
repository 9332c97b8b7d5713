/*
 * Checks how the three tuning texts become records, and how bad values and references are reported
 * and repaired on the way. Texts starts out with good fixtures, a test swaps or removes one of
 * them, and Load passes them to TuningData::FromTexts with lookups that know a few templates and
 * one untranslated key. The strict reading cases go straight to ContentReader, so neither the
 * other files nor the reference checks take part. Expected errors are written out as text, which
 * makes the wording, file name and JSON path part of what is tested.
 */
#include "game/content/TuningData.h"

#include "tests/game/support/GameTestTypes.h"
#include "tests/support/FileText.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

using namespace Game;

// Read in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string and no error, which is not the same as the absent text that Texts expresses with an empty
// optional.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(ROVANTO_FIXTURES_DIR) / "game" / "tuning" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every template the fixtures name but "Prefabs/Enemies/Ufo"; every text key in every language
// but "mission_levels", which German lacks.
ContentReferences FixtureReferences() {
    ContentReferences references;
    references.templateExists = [](std::string_view path) {
        // Built on the first call and kept for later ones. The transparent comparison lets a
        // string_view be looked up without making a string of it.
        static const std::set<std::string, std::less<>> known = {
            "Prefabs/Vehicles/Jeep", "Prefabs/Vehicles/Tank", "Prefabs/Road/Chunk_City", "Prefabs/Shop",
            "Prefabs/Enemies/Sedan", "Prefabs/Gunners/EnemyGunner_AK"};
        return known.contains(path);
    };
    references.languagesMissingKey = [](std::string_view key) {
        // An empty list means translated everywhere. The one gap is deliberate: it produces a
        // report even with good fixtures, so tests using the missions fixture cannot expect an
        // empty error list.
        return key == "mission_levels" ? std::vector<std::string>{"German"} : std::vector<std::string>{};
    };
    return references;
}

// A new object holds the three good fixtures, so a test changes just the text it is about. An
// empty optional stands for a file that cannot be read.
struct Texts {
    std::optional<std::string> levels = Fixture("LevelsConfig.json");
    std::optional<std::string> player = Fixture("PlayerConfig.json");
    std::optional<std::string> missions = Fixture("MissionsConfig.json");

    TuningData Load(const Velmora::TypeRegistry& types, const ContentReferences& references = FixtureReferences()) const {
        // An empty optional is passed on as a null pointer, while an empty string would still be
        // passed as a text.
        return TuningData::FromTexts(levels ? &*levels : nullptr, player ? &*player : nullptr,
                                     missions ? &*missions : nullptr, types, references);
    }
};

std::vector<std::string> Lines(const TuningData& data) {
    std::vector<std::string> lines;
    for (const auto& error : data.errors)
        lines.push_back(error.ToString());
    return lines;
}

// Looks for the text inside any single line, so an expected text may stop early. "expected one of
// weapon" also matches a line that goes on to list the other names.
bool HasLine(const TuningData& data, std::string_view text) {
    const auto lines = Lines(data);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The log is captured for the whole test, so in a test that loops over cases it gathers the lines
// of all of them.
class TuningDataTest : public ::testing::Test {
protected:
    GameTesting::GameTypes registry;
    Testing::LogCapture log;
};

// The good fixtures should fill the records and give exactly one complaint, the untranslated key.
// The later lines sample values of different kinds: numbers, enumerations, colours, vectors and
// nested lists.
TEST_F(TuningDataTest, TheFixturesReadIntoTheRecordsWithOnlyTheUntranslatedKeyReported) {
    const TuningData data = Texts{}.Load(registry.types);
    EXPECT_TRUE(data.usable);
    // Compares the whole list, so an unexpected extra error fails as well.
    ASSERT_EQ(Lines(data), std::vector<std::string>{
                               "Game/MissionsConfig.json: $.missions[3].localeKey: text key \"mission_levels\" has no "
                               "translation in German; dropped"});
    const PlayerConfig& player = data.playerConfig;
    ASSERT_EQ(player.playerVehicles.size(), 2u);
    EXPECT_FLOAT_EQ(player.playerVehicles[1].rentDelay, 4.0f);
    EXPECT_EQ(player.playerVehicles[1].health, 100); // the constructor's value where the file is silent
    EXPECT_EQ(player.shopItems.size(), 4u);
    EXPECT_EQ(player.shopItems[3].itemType, ItemType::drone);
    EXPECT_FLOAT_EQ(player.playerWeapons[0].frameColor.g, 0.5f);
    EXPECT_FLOAT_EQ(player.playerWeapons[1].fireRateModifier, 1.0f);
    EXPECT_FLOAT_EQ(player.armorPercentage, 0.2f);
    const LevelData& first = data.levelsConfig.worlds[0].levels[0];
    EXPECT_EQ(first.encounters[0].cameraType, CameraType::Front);
    EXPECT_EQ(first.encounters[1].cameraType, CameraType::Back); // by number
    EXPECT_EQ(first.encounters[1].encounterType, EncounterType::Steal);
    EXPECT_FLOAT_EQ(first.encounters[0].enemies[0].spawnOffsetFromPlayer.z, 20.0f);
    EXPECT_EQ(first.encounters[0].enemies[0].gunners[0].hpModifier, 5.0f);
    EXPECT_TRUE(data.levelsConfig.worlds[0].levels[1].bossIntro);
    EXPECT_EQ(data.levelsConfig.worlds[0].bonusLevels[0].overrideVehicle, "tank");
    EXPECT_EQ(data.missionsConfig.firstMissions.size(), 3u);
    // Dropping a text key empties the field and keeps the mission, which is still at index 3.
    EXPECT_EQ(data.missionsConfig.missions[3].localeKey, "");
}

// Each case replaces or removes one text and names the line it must produce. Only the unreadable
// files make the content unusable. A wrong value or an unknown reference is repaired and leaves
// usable true.
TEST_F(TuningDataTest, BrokenFilesGiveAnErrorNamingFileAndJsonPathAndNeverStopTheRestUnlessUnreadable) {
    struct Case {
        const char* name;
        // A pointer to a member, so a table row can choose which of the three texts it replaces.
        std::optional<std::string> Texts::*file;
        const char* fixture; // null: the file is missing
        const char* line;
        bool usable;
    };
    const Case cases[] = {
        {"bad JSON", &Texts::levels, "BadJson.json", "Game/LevelsConfig.json: $: bad JSON", false},
        {"missing file", &Texts::missions, nullptr, "Game/MissionsConfig.json: $: the file cannot be read", false},
        {"wrong type", &Texts::player, "WrongType.json",
         "Game/PlayerConfig.json: $.playerVehicles[0].health: expected a whole number, found a text 'strong'; reads 100",
         true},
        {"unknown vehicle", &Texts::levels, "UnknownReference.json",
         "Game/LevelsConfig.json: $.worlds[0].levels[0].encounters[0].vehicleToSteal: unknown vehicle \"hovercraft\"; "
         "dropped",
         true},
        {"unknown template", &Texts::levels, "UnknownReference.json",
         "Game/LevelsConfig.json: $.worlds[0].levels[0].encounters[1].enemies[0].templatePath: unknown template "
         "\"Prefabs/Enemies/Ufo\"; dropped",
         true},
        {"zero fire rate", &Texts::player, "ZeroFireRate.json",
         "Game/PlayerConfig.json: $.playerWeapons[0].fireRateModifier: 0 must be above 0; reads 1", true},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that no fault carries over from the case before.
        Texts texts;
        // The member access in c.file binds tighter than the .* operator, so no parentheses are
        // needed to assign. The reset below needs them, because its call would otherwise be taken
        // first.
        if (c.fixture != nullptr)
            texts.*c.file = Fixture(c.fixture);
        else
            (texts.*c.file).reset();
        const TuningData data = texts.Load(registry.types);
        EXPECT_EQ(data.usable, c.usable) << c.name;
        EXPECT_TRUE(HasLine(data, c.line)) << c.name << "\n" << ::testing::PrintToString(Lines(data));
        // The same line must also reach the log, not just the returned error list.
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
    }
}

// Looks at the records after the repair, where the test before it looks at the messages. A bad
// value takes the field's default, a single bad reference becomes empty, and a bad list entry
// disappears.
TEST_F(TuningDataTest, BadValuesReadTheirDefaultsAndBadReferencesLeaveTheirLists) {
    Texts texts;
    texts.player = Fixture("WrongType.json");
    EXPECT_EQ(texts.Load(registry.types).playerConfig.playerVehicles[0].health, 100);
    texts.player = Fixture("ZeroFireRate.json");
    const TuningData zero = texts.Load(registry.types);
    EXPECT_FLOAT_EQ(zero.playerConfig.playerWeapons[0].fireRateModifier, 1.0f);
    // The derived rate is read too, to show that the repaired record gives a usable number.
    EXPECT_FLOAT_EQ(zero.playerConfig.playerWeapons[0].GetRateOfFire(), 0.2f);

    // Puts all three fixtures back, so the broken player text above does not mix with the levels
    // case.
    texts = Texts{};
    texts.levels = Fixture("UnknownReference.json");
    const TuningData unknown = texts.Load(registry.types);
    const LevelData& level = unknown.levelsConfig.worlds[0].levels[0];
    EXPECT_EQ(level.encounters[0].vehicleToSteal, "");
    // The entry with the unknown template stood at index 0. Once it is removed the Sedan moves up
    // to that place, and the size is checked first because the next line reads it.
    ASSERT_EQ(level.encounters[1].enemies.size(), 1u);
    EXPECT_EQ(level.encounters[1].enemies[0].templatePath, "Prefabs/Enemies/Sedan");
}

// Values are not converted to fit: the text "0.3" is no number, and 1.5 is no whole number. An
// enumeration value must be a known name or a known number. The table checks the messages, and the
// part after it checks what stays in the record.
TEST_F(TuningDataTest, StrictReadingOfKindsRangesNamesAndMembers) {
    struct Case {
        const char* json;
        const char* line;
    };
    // 3000000000 is whole but gets the same complaint as 1.5, being above 2147483647, the largest
    // signed 32-bit value. A bad field falls back to its default ("reads"), while a bad list entry
    // is removed ("dropped").
    const Case cases[] = {
        {R"({"maxOfflineTime": 1.5})", "$.maxOfflineTime: expected a whole number, found a number '1.5'; reads 240"},
        {R"({"maxOfflineTime": 3000000000})", "$.maxOfflineTime: expected a whole number, found a number '3000000000'"},
        {R"({"armorPercentage": "0.3"})", "$.armorPercentage: expected a number, found a text '0.3'; reads 0.2"},
        {R"({"fbLoginVehicle": 7})", "$.fbLoginVehicle: expected a text, found a number '7'; reads \"\""},
        {R"({"shopItems": [{"itemType": "shield"}]})",
         "$.shopItems[0].itemType: expected one of weapon, armor, cash, drone, found a text 'shield'; reads weapon"},
        {R"({"shopItems": [{"itemType": 9}]})", "$.shopItems[0].itemType: expected one of weapon"},
        {R"({"rentVehicles": ["jeep", 3]})", "$.rentVehicles[1]: expected a text, found a number '3'; dropped"},
        {R"({"shopItems": [7]})", "$.shopItems[0]: expected an object, found a number; dropped"},
        {R"({"playerVehicles": {"vehicleId": "jeep"}})", "$.playerVehicles: expected an array, found an object"},
        {R"({"colour": 1})", "$.colour: unknown field of Game.PlayerConfig; ignored"},
        {R"([1, 2])", "$: bad JSON: the file must hold one JSON object"},
    };
    for (const Case& c : cases) {
        // Errors and config start empty for each case, so a line can only come from the JSON under
        // test.
        std::vector<ContentError> errors;
        ContentReader reader(registry.types, "Game/PlayerConfig.json", errors);
        // The result of Read is left aside here, because the cases are judged by their error line
        // alone.
        PlayerConfig config;
        (void)reader.Read(c.json, config);
        std::vector<std::string> lines;
        for (const auto& error : errors)
            lines.push_back(error.ToString());
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.line) != std::string::npos; }))
            << c.json << "\n" << ::testing::PrintToString(lines);
    }
    std::vector<ContentError> errors;
    ContentReader reader(registry.types, "Game/PlayerConfig.json", errors);
    PlayerConfig config;
    // Two of the values are bad, yet Read still succeeds: faults in single values do not make the
    // file unreadable.
    ASSERT_TRUE(reader.Read(R"({"rentVehicles": ["jeep", 3, "tank"], "maxOfflineTime": 1.5})", config));
    // The 3 is taken out and the list closes up, so "tank" moves from index 2 to index 1.
    EXPECT_EQ(config.rentVehicles, (std::vector<std::string>{"jeep", "tank"}));
    // 1.5 is neither rounded nor cut to 1. The field holds its default.
    EXPECT_EQ(config.maxOfflineTime, 240);
}

// Breaks many references and ranges at once, within a file and between files. The content stays
// usable because one vehicle and one world survive the repairs.
TEST_F(TuningDataTest, ReferencesAcrossTheFilesAreCheckedAndRepaired) {
    Texts texts;
    // The second "jeep" repeats an id, "bike" names no vehicle, and "rpg" is not among the
    // weapons, which hold only "ak". The cash item refers to nothing and should be the one left in
    // the shop.
    texts.player = R"({
        "playerVehicles": [{"vehicleId": "jeep", "vehicleName": "vehicle_jeep", "templatePath": "Prefabs/Vehicles/Jeep"},
                           {"vehicleId": "jeep", "vehicleName": "vehicle_jeep", "templatePath": "Prefabs/Vehicles/Jeep"}],
        "timeUnlockableVehicles": ["jeep", "bike"],
        "fbLoginVehicle": "bike",
        "armorUpgrades": [], "dmgUpgrades": [{"cost": -5}], "earningsUpgrades": [{}],
        "playerDefaultWeapon": "rpg",
        "playerWeapons": [{"weaponId": "ak", "fireRateModifier": -1}],
        "shopItems": [{"itemType": "weapon", "ID": "rpg"}, {"itemType": "cash"}]
    })";
    // With one world, 0 is the only valid loop index, so 4 is refused. In the same way bonus index
    // 2 is refused with a single bonus level, and 120 lies above the limit of 100 percent.
    texts.levels = R"({"loopWorldsAt": 4, "worlds": [{"worldChunkTemplate": "Prefabs/Road/Chunk_City", "icon": "city",
        "levels": [{"bonusMissionId": 2, "unlockCarPercentAdded": 120, "encounters": [{}]}],
        "bonusLevels": [{"levelType": "Bonus", "encounters": [{}]}]}]})";
    // Neither mission names a type, so the content offers a single type, which the last expected
    // line counts.
    texts.missions = R"({"missions": [{"missionId": "a", "localeKey": "mission_cars", "parameterValue": 0},
        {"missionId": "a", "localeKey": "mission_cars", "parameterValue": 3}], "firstMissions": ["a", "zz"]})";
    const TuningData data = texts.Load(registry.types);
    EXPECT_TRUE(data.usable);
    // The indices in these lines are positions in the file as written. The second jeep is reported
    // as playerVehicles[1] although the repaired list has only one entry.
    for (const char* line : {
             "Game/PlayerConfig.json: $.playerVehicles[1].vehicleId: the vehicle id \"jeep\" is used twice; the vehicle is dropped",
             "Game/PlayerConfig.json: $.timeUnlockableVehicles[1]: unknown vehicle \"bike\"; dropped",
             "Game/PlayerConfig.json: $.fbLoginVehicle: unknown vehicle \"bike\"; dropped",
             "Game/PlayerConfig.json: $.armorUpgrades: the upgrade table is empty",
             "Game/PlayerConfig.json: $.dmgUpgrades[0].cost: -5 is below 0; reads 0",
             "Game/PlayerConfig.json: $.playerWeapons[0].fireRateModifier: -1 must be above 0; reads 1",
             "Game/PlayerConfig.json: $.playerDefaultWeapon: unknown weapon \"rpg\"; dropped",
             "Game/PlayerConfig.json: $.shopItems[0].ID: unknown weapon \"rpg\"; the item is dropped",
             "Game/LevelsConfig.json: $.loopWorldsAt: 4 is no index of the 1 worlds; reads 0",
             "Game/LevelsConfig.json: $.worlds[0].levels[0].bonusMissionId: 2 is no index of the world's 1 bonus levels; reads -1",
             "Game/LevelsConfig.json: $.worlds[0].levels[0].unlockCarPercentAdded: 120 is outside 0 to 100; reads 0",
             "Game/LevelsConfig.json: $.worlds[0].bonusLevels[0].overrideVehicle: no vehicle given",
             "Game/MissionsConfig.json: $.missions[0].parameterValue: 0 must be above 0; reads 1",
             "Game/MissionsConfig.json: $.missions[1].missionId: the mission id \"a\" is used twice",
             "Game/MissionsConfig.json: $.firstMissions[1]: unknown mission \"zz\"; dropped",
             "Game/MissionsConfig.json: $.missions: 1 mission types are enabled"})
        EXPECT_TRUE(HasLine(data, line)) << line << "\n" << ::testing::PrintToString(Lines(data));
    // From here on the repairs are checked in the records: two vehicles and two shop items have
    // each come down to one, and the lists keep only the ids that resolve.
    EXPECT_EQ(data.playerConfig.playerVehicles.size(), 1u);
    EXPECT_EQ(data.playerConfig.timeUnlockableVehicles, std::vector<std::string>{"jeep"});
    EXPECT_EQ(data.playerConfig.shopItems.size(), 1u);
    // -1 means no bonus level, so the refused index does not turn into the valid index 0.
    EXPECT_EQ(data.levelsConfig.worlds[0].levels[0].bonusMissionId, -1);
    EXPECT_EQ(data.missionsConfig.firstMissions, std::vector<std::string>{"a"});
}

// Both texts are well-formed, so it is the lack of content and not a reading error that makes the
// data unusable. The upgrade tables have a row each, which avoids the complaint about empty
// tables.
TEST_F(TuningDataTest, ContentWithoutAVehicleOrAWorldCannotBePlayed) {
    Texts texts;
    texts.player = R"({"armorUpgrades": [{}], "dmgUpgrades": [{}], "earningsUpgrades": [{}]})";
    texts.levels = R"({"worlds": []})";
    const TuningData data = texts.Load(registry.types);
    EXPECT_FALSE(data.usable);
    // Both lines are expected from one load: finding no vehicle must not end the checks before the
    // worlds are looked at.
    EXPECT_TRUE(HasLine(data, "Game/PlayerConfig.json: $.playerVehicles: no player vehicle"));
    EXPECT_TRUE(HasLine(data, "Game/LevelsConfig.json: $.worlds: no world"));
}

} // namespace
