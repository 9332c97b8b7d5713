/*
 * Computes the waits, chances and progress steps of the level flow as free functions that keep no
 * state of their own between calls. `AdvanceProgress` and `AddUnlockProgress` write to the save
 * record passed in, and `RollExplosive` may draw from the caller's generator; the others only
 * return a result. Bigger questions lean on smaller ones: `EncounterChangeWait` hands normal
 * encounters to `NormalEncounterWait`, and `IsDodgeAllowed` reads its text through `ParseInt`. A
 * `CheckpointFor` result with `temporaryShop` set describes a level that `WithTemporaryShop` can
 * prepare.
 */
#include "game/LevelRules.h"

#include "core/text/Format.h"
#include "game/records/LevelsConfig.h"
#include "game/records/SaveData.h"
#include "runtime/random/Random.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Game::LevelRules {

int ParseInt(std::string_view text, int fallback) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reaching the end of the text matters as much as the error code: "12a" parses as 12 but stops
    // early, so it gives the fallback. Leading spaces, a leading plus sign and values too big for
    // an int give it too.
    return error == std::errc{} && end == text.data() + text.size() && !text.empty() ? value : fallback;
}

float NormalEncounterWait(CameraType now, CameraType next) {
    using enum CameraType;
    if ((now == Left && next == Left) || (now == Right && next == Right))
        return 1.2f;
    if (now == Back && next == Back)
        return 4.0f;
    if ((now == Left || now == Right) && next == Front)
        return 2.0f;
    if (now == Front && next == Front)
        return 1.5f;
    // Every other change of view lands here, for example Left to Right or Front to Back.
    return 3.0f;
}

float EncounterChangeWait(const EncounterData* previous, const EncounterData& current, CameraType cameraNow,
                          bool stealVehicleOwned) {
    // The previous encounter's type is checked first, so leaving a shop takes 1 second even when a
    // `Normal` encounter with a longer camera wait follows.
    if (previous != nullptr && previous->encounterType == EncounterType::Shop)
        return 1.0f;
    if (previous != nullptr && previous->encounterType == EncounterType::Steal)
        return stealVehicleOwned ? 0.0f : 1.0f;
    const CameraType next = current.cameraType;
    switch (current.encounterType) {
    case EncounterType::Normal:
        return NormalEncounterWait(cameraNow, next);
    case EncounterType::Base:
        // From the front view the wait is 1 second whatever comes next; from a side view only if
        // the side stays the same.
        return cameraNow == CameraType::Front || (cameraNow == CameraType::Left && next == CameraType::Left) ||
                       (cameraNow == CameraType::Right && next == CameraType::Right)
                   ? 1.0f
                   : 0.0f;
    case EncounterType::Shop:
    case EncounterType::Steal:
        return 0.0f;
    }
    return 0.0f;
}

int MidLevelEncounterIndex(int encounterCount) {
    return static_cast<int>(std::ceil(static_cast<float>(encounterCount) * 0.5f));
}

bool IsMidLevelInterstitialDue(const MidLevelQuestion& question) {
    // The equality makes this true at a single index: with 5 encounters 2.5 rounds up to 3, with 4
    // it is 2. The switch must match "TRUE" exactly, including case.
    return !question.isFirstOrRetry && question.levelType != LevelType::Bonus &&
           question.currentEncounter == MidLevelEncounterIndex(question.encounterCount) &&
           question.remoteSwitch == "TRUE" && !question.noAdsBought;
}

bool RollExplosive(bool baseEncounter, bool encounterHasOne, Runtime::Random& random) {
    // Returning before the draw leaves the generator's sequence untouched for enemies that can't
    // carry one.
    if (baseEncounter || encounterHasOne)
        return false;
    return random.Range(0, 100) < 21;
}

bool IsDodgeAllowed(int currentLevelOverall, std::string_view remoteFromLevel) {
    // Widened to 64 bits so that subtracting one can't overflow at the smallest int. "5" allows
    // dodging from overall level 4; unreadable text counts as 0, which allows it from the start.
    return static_cast<std::int64_t>(currentLevelOverall) >=
           static_cast<std::int64_t>(ParseInt(remoteFromLevel, 0)) - 1;
}

float LoopFactor(float perLoopModifier, int currentLoop) {
    return perLoopModifier * static_cast<float>(currentLoop) + 1.0f;
}

int PlayerHitPoints(float armorParameter, int vehicleHealthPercent) {
    // The default rounding mode goes to the even neighbour on halves.
    return static_cast<int>(std::nearbyint(armorParameter * (static_cast<float>(vehicleHealthPercent) / 100.0f)));
}

float DiscretePercentage(float left, float max) {
    // Written as a negation so that a NaN maximum also gives 0.
    if (!(max > 0.0f))
        return 0.0f;
    // Rounding up keeps a sliver visible: 1 of 200 is 0.5 percent and gives 10, while 41 of 100
    // gives 50. Values of `left` outside 0 to `max` are not clamped.
    return std::ceil(left / max * 100.0f / 10.0f) * 10.0f;
}

int NextWorldIndex(int currentWorld, int worldCount, int loopWorldsAt) {
    if (worldCount <= 0)
        return -1;
    return currentWorld + 1 < worldCount ? currentWorld + 1 : loopWorldsAt;
}

bool AdvanceProgress(SaveData& save, const LevelsConfig& config) {
    const WorldData* world = config.GetWorld(save.currentWorld);
    // An unknown world counts as having one level, so level 0 there already moves on to the next
    // world. The size is cast before subtracting, so an empty list gives -1 instead of wrapping.
    const int lastLevel = world != nullptr ? static_cast<int>(world->levels.size()) - 1 : 0;
    const int lastWorld = static_cast<int>(config.worlds.size()) - 1;
    bool worldChanged = false;
    if (save.currentLevel < lastLevel) {
        ++save.currentLevel;
        save.restoredToTemporaryShop = false;
    } else {
        save.currentLevel = 0;
        if (save.currentWorld < lastWorld) {
            ++save.currentWorld;
        } else {
            ++save.currentLoop;
            save.currentWorld = config.loopWorldsAt;
        }
        // Keeps counting through loops, while `currentWorld` jumps back to `loopWorldsAt`.
        ++save.currentWorldOverall;
        worldChanged = true;
    }
    ++save.currentLevelOverall;
    // The maximum never drops, even when the current overall level is below an earlier best.
    save.maxLevelOverall = std::max(save.maxLevelOverall, save.currentLevelOverall);
    save.currentLevelAttempt = 0;
    return worldChanged;
}

UnlockBar AddUnlockProgress(SaveData& save, int percentAdded, bool completed) {
    UnlockBar bar;
    bar.lastProgress = save.unlockCarProgress;
    if (completed)
        save.unlockCarProgress = std::min(save.unlockCarProgress + percentAdded, 100);
    // Copied before the record is emptied, so the caller still sees the full bar. From 80 with 30
    // added, `bar` reports 80 and 100, the record goes to 0 and the surplus 10 is lost.
    bar.progress = save.unlockCarProgress;
    if (bar.progress >= 100) {
        save.unlockCarProgress = 0;
        ++save.nextLevelVehicleIndex;
        bar.vehicleEarned = true;
    }
    return bar;
}

std::optional<Checkpoint> CheckpointFor(const std::vector<LevelData>& levels, int lostLevel, int limit) {
    const auto isShop = [&levels](int index) {
        return index >= 0 && index < static_cast<int>(levels.size()) &&
               levels[static_cast<std::size_t>(index)].levelType == LevelType::Shop;
    };
    // The range check also protects the walk below, which starts one level before the lost one.
    if (lostLevel <= 0 || lostLevel >= static_cast<int>(levels.size()) || isShop(lostLevel))
        return std::nullopt;
    int counter = 1;
    int index = lostLevel - 1;
    int reached = lostLevel;
    for (;;) {
        if (index < 0)
            break; // past the first level: the lost level stays
        // `counter` is the number of levels walked back so far. Losing level 5 with a limit of 3
        // tries 4, then 3, and stops at 2; a shop at level 4 would end it there. Losing level 2
        // with that limit runs past level 0, so the result is level 2 itself.
        if (counter >= limit || isShop(index)) {
            reached = index;
            break;
        }
        ++counter;
        --index;
    }
    return Checkpoint{reached, !isShop(reached)};
}

LevelData WithTemporaryShop(const LevelData& level, CameraType shopCamera, int shopVariant) {
    LevelData copy = level;
    const bool hasShop = std::any_of(copy.encounters.begin(), copy.encounters.end(),
                                     [](const EncounterData& e) { return e.encounterType == EncounterType::Shop; });
    // A shop at any position is enough to leave the copy unchanged. Otherwise the insertion moves
    // each existing encounter up by one index.
    if (!hasShop) {
        EncounterData shop;
        shop.encounterType = EncounterType::Shop;
        shop.cameraType = shopCamera;
        shop.cameraVariant = shopVariant;
        copy.encounters.insert(copy.encounters.begin(), shop);
    }
    return copy;
}

std::optional<DummyBossPlacement> DummyBossFor(int worldIndex, bool intro, bool outro, int currentLevel) {
    if (!intro && !outro)
        return std::nullopt;
    DummyBossPlacement placement;
    switch (worldIndex) {
    case 0:
        placement.templatePath = "Enemies/Dummy_EnemyAircraft_GunShip";
        break;
    case 1:
        placement.templatePath = "Enemies/Dummy_EnemyYaht_Luxury";
        break;
    case 4:
        placement.templatePath = "Enemies/Dummy_EnemyAircraft_Plane";
        break;
    default:
        return std::nullopt;
    }
    // An outro takes precedence when both flags are set. An intro uses the same offset and zero
    // speed in each of the three worlds.
    if (!outro) {
        placement.spawnOffset = {150.0f, 25.0f, 0.0f};
        placement.moveSpeed = 0.0f;
    } else if (worldIndex == 4) {
        placement.spawnOffset = currentLevel > 0 ? glm::vec3(-100.0f, 25.0f, -16.0f) : glm::vec3(-50.0f, 25.0f, -16.0f);
        placement.moveSpeed = currentLevel > 0 ? 0.0f : 1.0f;
    } else if (worldIndex == 1) {
        placement.spawnOffset = {20.0f, 0.0f, 40.0f};
        placement.moveSpeed = 1.0f;
    } else {
        // Only world 0 gets here, as the switch has already returned for worlds without a boss.
        placement.spawnOffset = currentLevel > 0 ? glm::vec3(-100.0f, 20.0f, -1.5f) : glm::vec3(20.0f, 4.0f, 1.5f);
        placement.moveSpeed = currentLevel > 0 ? 0.0f : 1.0f;
    }
    return placement;
}

std::string LevelEventName(int levelOverall, std::string_view suffix) {
    // The suffix is appended after formatting, so braces in it are not read as placeholders.
    return Velmora::Format("level_{0:00}_", levelOverall) + std::string(suffix);
}

} // namespace Game::LevelRules
