#pragma once

#include "game/records/GameEnums.h"

#include <cstdint>
#include <filesystem>
#include <functional>

#include <glm/vec2.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace GameTesting {
class GameFixture;
}
namespace Runtime {
class Physics;
}

namespace Bot {

// What the record held, read back through a data service of a new process after a level.
struct RecordFacts {
    int currentLevel = 0;
    int currentWorld = 0;
    int currentLevelOverall = 0;
    int maxLevelOverall = 0;
    std::int64_t currencyCount = 0;
    int unlockCarProgress = 0;
    bool shouldRestoreToCheckpoint = false;
    bool restoredToTemporaryShop = false;
};

// One level as the bot played it.
struct LevelPlay {
    Game::LevelType levelType = Game::LevelType::Normal;
    bool completed = false;
    bool metShop = false, metSteal = false, metBonusOffer = false;
    std::set<Game::EncounterType> encounterTypes;
    std::int64_t reward = 0;
    // Before the level, as the result window showed (the first one, when a bonus level followed),
    // and back at the menu.
    RecordFacts before, atResult, after;
    bool atResultRead = false;
};

// A headless player of the shipped game that acts only as a person does: pointer input on the
// test host (press, drag, hold, release, tap) and clicks on interface paths (UiDriver); it reads
// the scene only to know where to aim. One bot drives one game (`GameFixture` on the shipped
// content, with the physics and particles the app runs) through as many processes as it asks
// for: `Restart` quits and starts a new process on the same stored data.
class LevelBot {
public:
    // `dataFolder`: the stored data (kept between the bot's processes); `seed`: every process's.
    LevelBot(std::filesystem::path dataFolder, std::uint64_t seed);
    ~LevelBot();
    LevelBot(const LevelBot&) = delete;
    LevelBot& operator=(const LevelBot&) = delete;

    // Boots to the menu; false when it never showed.
    [[nodiscard]] bool Boot();
    // From the menu: TAP TO PLAY, the level to its result window, then out of it to the menu.
    // `toLose`: the bot never fires, so the level is lost, and it declines the continue.
    // `failure` says what went wrong when the result is false.
    [[nodiscard]] bool PlayLevel(LevelPlay& play, bool toLose = false);
    // Quits and starts a new process on the same data, back at the menu.
    [[nodiscard]] bool Restart();
    // The stored record as the data service of this process reads it.
    [[nodiscard]] RecordFacts Record() const;
    // The game-event log of every process so far, and the stored rows of the preferences store.
    [[nodiscard]] std::string EventLog() const;
    [[nodiscard]] std::string StoredRows() const;
    // Game time played, in seconds, over every process.
    [[nodiscard]] double GameSeconds() const { return gameSeconds_; }

    std::string failure;
    // When set, a line every half second of play: hit points, the crosshair and where the enemies are.
    bool tracing = false;
    std::string trace;

private:
    struct Game;
    bool Frames(int count);
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    bool Click(const std::string& path);
    bool Visible(const std::string& path) const;
    void Fight(bool fire);
    bool LeaveResult(bool toLose);
    [[nodiscard]] const char* ShownMessage() const;
    [[nodiscard]] std::string TraceLine(int frame) const;
    // Whether a press there reaches the aim input (not a button above it).
    [[nodiscard]] bool OnAimArea(glm::vec2 screen) const;
    [[nodiscard]] std::string FreeShopSlot() const;
    void Release();

    std::filesystem::path dataFolder_;
    std::uint64_t seed_;
    std::unique_ptr<Game> game_;
    std::string logSoFar_;
    double gameSeconds_ = 0.0;
    bool pressed_ = false;
    float fingerX_ = 0.0f, fingerY_ = 0.0f;
    int releaseFrames_ = 0;
    bool dragging_ = false;
};

// The bot's whole first world from a new data folder: boot, then every level of world 0 in
// order, each to its result, until the game moves on to the next world. For benches: how much
// game time it played and how many levels. `ok` false with the reason when a level failed.
struct WorldRun {
    bool ok = false;
    std::string failure;
    // When set, a line every half second of play: hit points, the crosshair and where the enemies are.
    bool tracing = false;
    std::string trace;
    int levels = 0;
    double gameSeconds = 0.0;
};
[[nodiscard]] WorldRun PlayFirstWorld(const std::filesystem::path& dataFolder, std::uint64_t seed);

} // namespace Bot
