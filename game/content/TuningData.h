#pragma once

#include "game/content/ContentReader.h"
#include "game/missions/MissionsConfig.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {
class Resources;
}

namespace Game {

// What the references of the tuning data are checked against beyond the records themselves.
// A check that is not given is skipped.
struct ContentReferences {
    // Whether a scene-object template of that path is registered.
    std::function<bool(std::string_view path)> templateExists;
    // The languages whose translation table lacks the key (empty when every one has it).
    std::function<std::vector<std::string>(std::string_view key)> languagesMissingKey;
};

// The game's tuning data as shipped under resources/Game/: the level design, the player
// configuration and the mission catalogue, each a JSON file in the shape of its record.
//
// Faults in the files are content errors, each logged with the file and JSON path: a bad value
// reads its default, a bad reference (an id, template or text key that does not exist) is dropped
// from its list or cleared, and a file that cannot be read or parsed leaves `usable` false; the
// game must not go on to read the save then.
struct TuningData {
    static constexpr const char* LevelsConfigPath = "Game/LevelsConfig";
    static constexpr const char* PlayerConfigPath = "Game/PlayerConfig";
    static constexpr const char* MissionsConfigPath = "Game/MissionsConfig";

    LevelsConfig levelsConfig;
    PlayerConfig playerConfig;
    MissionsConfig missionsConfig;
    std::vector<ContentError> errors;
    bool usable = false;

    // Reads the three files from the resources and checks every reference.
    [[nodiscard]] static TuningData Load(const Runtime::Resources& resources, const Velmora::TypeRegistry& types,
                                         const ContentReferences& references = {});
    // The same from texts in hand (a missing text counts as an unreadable file).
    [[nodiscard]] static TuningData FromTexts(const std::string* levelsText, const std::string* playerText,
                                              const std::string* missionsText, const Velmora::TypeRegistry& types,
                                              const ContentReferences& references = {});

    // Checks values and references of records already read, repairing them as described above.
    void CheckContent(const Velmora::TypeRegistry& types, const ContentReferences& references);
};

} // namespace Game
