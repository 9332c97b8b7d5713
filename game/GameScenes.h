#pragma once

#include <functional>
#include <memory>

#include <string>

namespace Runtime {
class App;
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

// What a run of the game does before its first frame, once every module's types are registered:
// the templates under resources/Prefabs, the tuning data under resources/Game, the two scenes, and
// the boot scene loaded. An error text when the tuning data cannot be used: the game must stop
// then, before any saved data is read.
[[nodiscard]] std::string StartGame(Runtime::App& app);

// The developer setting ("--developer", off by default): the game scene then also has the
// developer buttons and the frame-rate readout.
void SetDeveloperMode(bool developer);
[[nodiscard]] bool DeveloperMode();

} // namespace Game
