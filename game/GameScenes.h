#pragma once

#include <functional>
#include <memory>

namespace Runtime {
class SceneManager;
}

namespace Game {

class LevelsConfig;
class MissionsConfig;
class PlayerConfig;

// The tuning data the game scene starts with.
struct GameContent {
    std::shared_ptr<const PlayerConfig> playerConfig;
    std::shared_ptr<const LevelsConfig> levelsConfig;
    std::shared_ptr<const MissionsConfig> missionsConfig;
};

// Adds the boot scene (build index 0, the framework's start and the consent) and the game scene
// (index 1: sun, camera rig, road, interface and the game controller over `content`).
void AddGameScenes(Runtime::SceneManager& scenes, std::function<GameContent()> content);

} // namespace Game
