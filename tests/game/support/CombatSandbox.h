#pragma once

#include "game/GameController.h"
#include "game/GameScenes.h"
#include "game/records/LevelsConfig.h"
#include "runtime/base/Event.h"
#include "runtime/image/Image.h"
#include "tests/game/support/GameFixture.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Runtime {
class Camera;
class Physics;
class IRenderer;
} // namespace Runtime

namespace Game {
class PlayerDrone;
class Grenade;
} // namespace Game

// The combat sandbox: the shipped game (tuning data, templates, heads-up display) on a level of
// the test's making, played through scripted pointer input only, with an event log of the fight.
// Tests read the log in order and probe frames by pixels; benchmarks time the same frames.
namespace GameTesting {

// An enemy record from the shipped game's first one: `templateName` under "Prefabs/Enemies/",
// gunners under "Prefabs/Gunners/", spawned at `offset` from the player (x along the road, behind
// it when positive; z across), settling `targetDistance` ahead, hit points times `hpModifier`.
[[nodiscard]] Game::EncounterEnemyData SandboxEnemy(const std::string& templateName,
                                                    const std::vector<std::string>& gunners, glm::vec3 offset,
                                                    float targetDistance, float hpModifier = 1.0f);
[[nodiscard]] Game::EncounterData SandboxEncounter(Game::CameraType camera, int variant, Game::EncounterType type,
                                                   std::vector<Game::EncounterEnemyData> enemies);
// A normal level of these encounters.
[[nodiscard]] Game::LevelData SandboxLevel(std::vector<Game::EncounterData> encounters);
// The fight of the combat tests: an encounter with one enemy of each moving kind (a car, the
// mining truck, an aircraft, a ship, a grenadier on a pickup), seen from behind; then a lone car
// that rams, seen from the side; then a base.
[[nodiscard]] Game::LevelData EveryKindLevel();
// One encounter of `count` enemies in a ring of cars, pickups, aircraft and quads, all with
// rifles, their hit points so high the fight goes on (for benchmarks).
[[nodiscard]] Game::LevelData BusyLevel(int count);
// A level of the shipped game as it stands.
[[nodiscard]] Game::LevelData ShippedLevel(int world, int level);
[[nodiscard]] int ShippedLevelCount(int world);
// The shipped tuning data with every level of the first world replaced by `level`.
[[nodiscard]] Game::GameContent SandboxContent(const Game::LevelData& level);

class CombatSandbox {
public:
    static constexpr glm::vec2 kScreen{1080.0f, 1920.0f};

    explicit CombatSandbox(const Game::LevelData& level, std::uint64_t seed = 7);
    ~CombatSandbox();
    CombatSandbox(const CombatSandbox&) = delete;
    CombatSandbox& operator=(const CombatSandbox&) = delete;

    // The framework and the menu, then the menu's tap, until the first encounter is `Playing`.
    [[nodiscard]] bool Start();
    // The two halves of it: up to the menu (the record at the sandbox's level), and the tap.
    [[nodiscard]] bool ToMenu();
    [[nodiscard]] bool TapToPlay();
    // For benchmarks: `Start`, then a fight that goes on: the player's car beyond harm, the finger
    // held with the crosshair on the first enemy, the log off, a second of frames so that every
    // pool and buffer has its working size.
    [[nodiscard]] bool StartEndlessFight();

    // Frames, each followed by the interface's layout and the log's look at the scene.
    void Frames(int count = 1);
    // Frames until `condition` holds after one; false after `maxFrames`.
    [[nodiscard]] bool FramesUntil(const std::function<bool()>& condition, int maxFrames = 600);

    // --- The finger -------------------------------------------------------------------------
    // Down at a screen point (bottom-left origin), held there.
    void FingerDown(glm::vec2 screen);
    // The held finger dragged, `frames` frames, so the crosshair closes on `world`; whether it
    // is within `tolerance` pixels of it at the end.
    bool DragCrosshairTo(glm::vec3 world, int frames = 12, float tolerance = 12.0f);
    void FingerUp();
    // Down and up on the screen point of `world`, a frame each.
    void Tap(glm::vec3 world);
    [[nodiscard]] bool fingerDown() const { return fingerDown_; }
    // The player's way through an encounter: the finger held, the crosshair kept on the first
    // enemy still alive (`order` picks the order, indices into the encounter's enemies), each
    // grenade stuck to the car tapped as soon as it sticks; until the encounter is no longer
    // `Playing` or after `maxFrames`. Whether every enemy is destroyed.
    bool Fight(int maxFrames, const std::vector<std::size_t>& order = {});

    // --- The scene ----------------------------------------------------------------------------
    [[nodiscard]] Game::GameController& Controller() const { return *game.Controller(); }
    [[nodiscard]] Game::PlayerController& Player() const { return *Controller().Player(); }
    [[nodiscard]] Game::PlayerDrone* Drone() const;
    [[nodiscard]] Runtime::Camera& Camera() const;
    [[nodiscard]] std::vector<Game::EnemyController*> Enemies() const;
    // Screen point (bottom-left origin) of a world point in the game camera; z is the depth.
    [[nodiscard]] glm::vec3 OnScreen(glm::vec3 world) const;
    // The grenades in the scene that are stuck and may be thrown back, in creation order.
    [[nodiscard]] std::vector<Game::Grenade*> StuckGrenades() const;
    // Missiles and grenades launched and not yet exploded (a stuck grenade among them).
    [[nodiscard]] int ProjectilesInFlight() const;

    // --- The log ------------------------------------------------------------------------------
    // One line per thing that happened, "<frame> <what>": shots, hits, damage received, charge
    // states, grenade events, deaths, game states and heads-up display calls.
    [[nodiscard]] const std::vector<std::string>& Log() const;
    [[nodiscard]] std::string LogText() const;
    // Lines containing `part`, in order.
    [[nodiscard]] std::vector<std::string> LogLines(const std::string& part) const;
    // Benchmarks time frames without it (its lines are heap work of their own).
    void SetRecording(bool recording);

    // The frame drawn headless by `renderer` (scene and interface), read back.
    [[nodiscard]] Runtime::Image Draw(Runtime::IRenderer& renderer, glm::vec2 size) const;

    GameFixture game;

private:
    // What the game's executable adds to the app: physics in the fixed steps, particles.
    std::unique_ptr<Runtime::Physics> physics_;
    Runtime::ScopedConnection physicsSteps_;
    class Recorder;
    glm::vec2 pointer_{0.0f};
    bool fingerDown_ = false;
    std::unique_ptr<Recorder> recorder_;
};

} // namespace GameTesting
