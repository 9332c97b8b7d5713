/*
 * Settles a finished level and brings the game back to its menu. EndLevel sends analytics, updates
 * and stores the progress, and hands a result to the result window; BackToMenu later clears the
 * scene and reloads the world. When a completed level names a bonus level, BackToMenu stops early
 * and DelayedBonusLevel makes the offer; declining it re-enters BackToMenu with false, which then
 * builds the normal menu. These steps share the save data, so progress values needed for reporting
 * are read before they advance. Checkpoint restores run at the start of the menu return, and the
 * developer level change ends in that same return.
 */
#include "game/GameController.h"

#include "core/Core.h"
#include "core/engine/Application.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "game/IGameplayHud.h"
#include "game/LevelRules.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/camera/CameraController.h"
#include "game/missions/MissionsController.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/LevelWindows.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/UIController.h"
#include "runtime/objects/World.h"

#include <algorithm>

namespace Game {
namespace {

using Wrappers::QvSdkWrapper;

std::string Decimal(std::int64_t value) { return Velmora::Format("{0}", value); }

} // namespace

// --- Level end -----------------------------------------------------------------------------------

void GameController::TrackBossEvent(bool defeated) {
    const int worldOverall = saveData->currentWorldOverall;
    QvSdkWrapper::Parameters parameters{
        {"upgrade_hp_level", Decimal(saveData->armorUpgradeLevel)},
        {"upgrade_dmg_level", Decimal(saveData->dmgUpgradeLevel)},
        {"upgrade_earnings_level", Decimal(saveData->earningsUpgradeLevel)}};
    if (defeated) {
        const PlayerController* player = Player();
        parameters.emplace_back("player_hp_left_discrete",
                                Velmora::Format("{0}", player != nullptr ? LevelRules::DiscretePercentage(
                                                                               player->GetCurrentHp(), player->GetMaxHp())
                                                                         : 0.0f));
    } else {
        float left = 0.0f;
        float max = 0.0f;
        // Health is summed over the whole encounter, so enemies beside the boss count too: 30 of
        // 100 and 20 of 100 are passed on as 50 of 200.
        for (const EnemyController* enemy : EncounterEnemies(currentEncounter)) {
            left += enemy->GetCurrentHp();
            max += enemy->GetMaxHp();
        }
        parameters.emplace_back("boss_hp_left_discrete", Velmora::Format("{0}", LevelRules::DiscretePercentage(left, max)));
    }
    if (saveData->isFirstLaunchDate)
        parameters.emplace_back("time_since_install_avg",
                                Velmora::Format("{0}", static_cast<float>(saveData->GetHoursSinceFirstLaunch())));
    QvSdkWrapper::TrackEvent(Velmora::Format(defeated ? "boss_defeated_{0}" : "boss_failed_{0}", worldOverall),
                             parameters);
}

// Everything that changes the save data happens before the single SaveData call, and the result
// window opens last so that it shows the settled state. The order inside matters, since several
// values describe the level just played and others the progress after it.
void GameController::EndLevel(bool completed) {
    SetGameState(GameState::LevelEnd);
    // The type is written with its namespace because plain SaveData means the member function
    // called further down.
    Game::SaveData& save = *saveData;
    // Copied now because AdvanceProgress may move the save data on, while the result must still
    // name the level that was played.
    const int levelIndex = save.currentLevel;
    const int worldNumber = save.currentWorldOverall;
    const LevelType type = CurrentLevelType();
    const bool bonus = type == LevelType::Bonus;
    const int worldCount = static_cast<int>(levelsConfig->worlds.size());
    // The overall world number keeps growing when the worlds repeat, so it tells a first pass from
    // a later one. With 5 worlds, numbers 0 to 4 pass the test and 5 does not, which limits the
    // boss events to the first pass.
    const bool firstPass = save.currentWorldOverall < worldCount;
    int nextWorld = -1;
    if (completed) {
        // Counts a completion only at the furthest level reached. RestoreCheckpoint lowers
        // currentLevelOverall but leaves maxLevelOverall alone, so levels replayed below the
        // maximum send no second completion event.
        if (save.currentLevelOverall == save.maxLevelOverall) {
            QvSdkWrapper::TrackEvent("level_completed", {{"level_id", Decimal(save.currentLevelOverall)},
                                                         {"attempt", Decimal(save.currentLevelAttempt)},
                                                         {"ads_watched_to_continue", Decimal(continuesUsed)}});
            if (save.currentLevelOverall < 100)
                QvSdkWrapper::TrackEvent(LevelRules::LevelEventName(save.currentLevelOverall, "completed"));
        }
        if (firstPass && type == LevelType::Boss)
            TrackBossEvent(true);
        // Has to come before AdvanceProgress, which works on the same save data; computed
        // afterwards, it could start from a world that has already changed.
        nextWorld = LevelRules::NextWorldIndex(save.currentWorld, worldCount, levelsConfig->loopWorldsAt);
        // A bonus level leaves the regular progress where it is, yet it still counts towards the
        // mission for completed levels below.
        if (!bonus) {
            if (LevelRules::AdvanceProgress(save, *levelsConfig))
                ResetItems();
            if (qvSdkWrapper)
                qvSdkWrapper->SetCurrentLevel(save.currentLevelOverall);
        }
        if (missionsController)
            missionsController->ReportMissionProgress(MissionType::CompleteLevels, 1);
    } else {
        QvSdkWrapper::TrackEvent("level_failed", {{"level_id", Decimal(save.currentLevelOverall)},
                                                  {"encounter", Decimal(currentEncounter)},
                                                  {"ads_watched_to_continue", Decimal(continuesUsed)}});
        if (firstPass && type == LevelType::Boss)
            TrackBossEvent(false);
        if (!bonus)
            ++save.lostCountForHint;
    }

    // Carries the armor of the live player over into the save data. Without a player the stored
    // value stays as it was.
    if (const auto* player = Player())
        save.currentArmor = player->armor;
    // The free upgrade state lasts for one level at most: it is wiped after a win and after a loss
    // alike.
    save.lastFreeUpgradeType = -1;
    std::fill(save.freeUpgrades.begin(), save.freeUpgrades.end(), 0);
    save.wasFreeUpgrade = false;
    const std::int64_t reward = GetLastLevelReward();
    const LevelRules::UnlockBar bar =
        LevelRules::AddUnlockProgress(save, currentLevel != nullptr ? currentLevel->unlockCarPercentAdded : 0, completed);
    SaveData();
    if (uiController != nullptr) {
        if (auto* hud = uiController->gameplayHud)
            hud->Hide();
        uiController->topBarHud->Show();
    }
    // With the default of 1, a player who has used no continue may still take one (0 < 1), and
    // after that the result no longer offers it (1 < 1 is false).
    const int continuesAllowed =
        LevelRules::ParseInt(QvSdkWrapper::GetRemoteParameter("continues_per_level", "1"), 1);
    lastResult_ = LevelResult{reward,      completed,        levelIndex,   worldNumber, completed ? nextWorld : -1,
                              continuesUsed < continuesAllowed, bar.lastProgress, bar.progress, bonus};
    if (uiController != nullptr && uiController->resultWindow != nullptr)
        uiController->resultWindow->Show(lastResult_, save);
}

// The level restarts only if a player could be spawned. The arguments false and -1 mark a regular
// level, in contrast to the bonus start in RespondToBonusLevel.
void GameController::ContinueLevel() {
    if (!SpawnPlayer(false, {}, 0.0f))
        return;
    StartRoutine(ProcessStartLevel(false, -1));
}

// --- Return to the menu --------------------------------------------------------------------------

void GameController::BackToMenu(bool completed) {
    SetGameState(GameState::Menu);
    midLevelHold_.Release();
    waitForMidLevelInterstitial = false;
    // Runs before the world is loaded and the menu is shown, so both work with the restored level.
    TryRestoreCheckpoint();
    auto* audio = Velmora::Core::Audio();
    if (musicAudioSource)
        musicAudioSource->FadeOut(1.0f);
    ClearEnemies(0);
    ClearRentVehicle();
    LoadWorld();
    if (audio != nullptr)
        musicAudioSource = audio->FadeIn("gameplay_loop2", 1.0f);
    // Kept in a local because the member is cleared on the next line, while the bonus check still
    // needs the finished level.
    const LevelData* finished = currentLevel;
    currentLevel = nullptr;
    levelConnections_.clear();

    // A completed level may offer its bonus level: the bonus vehicle drives up and the offer comes.
    if (completed && finished != nullptr && finished->bonusMissionId >= 0 && currentWorld != nullptr) {
        const int bonusId = finished->bonusMissionId;
        // An index equal to the list size is already out of range: with 2 bonus levels, 0 and 1
        // are valid and 2 falls through to the error and the regular menu.
        if (bonusId < static_cast<int>(currentWorld->bonusLevels.size())) {
            const LevelData& bonusLevel = currentWorld->bonusLevels[static_cast<std::size_t>(bonusId)];
            // Remembered across the delay and the player's decision, since RespondToBonusLevel
            // receives only yes or no.
            bonusLevelOffered_ = bonusId;
            if (SpawnPlayer(false, bonusLevel.overrideVehicle, bonusLevel.playerSpawnOffset)) {
                if (cameraController != nullptr && !bonusLevel.encounters.empty())
                    cameraController->SetCameraType(bonusLevel.encounters.front().cameraType,
                                                    bonusLevel.encounters.front().cameraVariant, true);
                if (uiController != nullptr)
                    uiController->topBarHud->Hide();
                StartRoutine(DelayedBonusLevel(bonusLevel.overrideVehicle));
                StartRoutine(DelayedClear());
                // Leaves before the menu HUD, offline earnings and queued windows, which would
                // otherwise cover the offer. They get their turn when the player declines.
                return;
            }
        }
        Velmora::Log::Error("The bonus level " + std::to_string(bonusId) +
                            " cannot be played (no such level or vehicle); it is skipped.");
    }

    SpawnPlayer(false, {}, 0.0f);
    if (cameraController != nullptr)
        cameraController->SetCameraType(CameraType::Menu, 0, true);
    const int worldCount = static_cast<int>(levelsConfig->worlds.size());
    const int nextWorld = LevelRules::NextWorldIndex(saveData->currentWorld, worldCount, levelsConfig->loopWorldsAt);
    if (uiController != nullptr) {
        auto& ui = *uiController;
        if (saveData->currentLevelOverall == 1 && !saveData->wasFbBribe && saveData->fbLoginVariant == 2) {
            ui.fbLoginModal->currentVariant = 2;
            ui.fbLoginModal->triggerWindowFromQueueOnHide = true;
            ui.fbLoginModal->showPlacement = "menu_enter";
            ui.fbLoginModal->TryShow();
        }
        if (const WorldData* world = levelsConfig->GetWorld(saveData->currentWorld))
            ui.menuHud->Show(*world, *saveData, levelsConfig->GetWorld(nextWorld), false);
        else
            ui.menuHud->Show();
    }
    if (saveData->currentLevelOverall <= 1)
        AdjustQualitySettings();
    if (saveData->currentLevelOverall > 0 && uiController != nullptr && offlineEarnings)
        uiController->offlineEarningsModal->TryShow(offlineEarnings->Value());
    if (uiController != nullptr)
        uiController->TryShowWindowFromQueue();
    // With the default of 3 this holds from the third overall level on, and the call repeats on
    // each later regular menu entry while it does.
    if (saveData->maxLevelOverall >= LevelRules::ParseInt(QvSdkWrapper::GetRemoteParameter("notification_ask_level", "3"), 0))
        QvSdkWrapper::RegisterNotification();
    StartRoutine(DelayedClear());
}

// The vehicle name is taken by value on purpose: the coroutine keeps its own copy across the wait,
// whereas a reference could outlive the caller's string.
Runtime::Routine GameController::DelayedBonusLevel(std::string vehicle) {
    co_await Runtime::WaitForSeconds{1.0f};
    const PlayerVehicleData* record = playerConfig->GetPlayerVehicle(vehicle);
    if (uiController != nullptr && uiController->bonusLevelWindow != nullptr && record != nullptr)
        uiController->bonusLevelWindow->Show(*record, saveData->noAdsIAPBought || !saveData->wasFreeVehicleSteal);
    else
        RespondToBonusLevel(false);
}

void GameController::RespondToBonusLevel(bool play) {
    // Set for either answer, and also when the offer could not be shown. From then on only
    // noAdsIAPBought can make the flag given to the bonus window true.
    saveData->wasFreeVehicleSteal = true;
    if (play) {
        skipMidLevelAd = false;
        StartRoutine(ProcessStartLevel(true, bonusLevelOffered_));
        return;
    }
    if (uiController != nullptr) {
        uiController->topBarHud->UpdateCurrency(saveData->currencyCount);
        uiController->topBarHud->Show();
    }
    BackToMenu(false);
}

// --- Checkpoints ---------------------------------------------------------------------------------

void GameController::TryRestoreCheckpoint() {
    if (!saveData->shouldRestoreToCheckpoint)
        return;
    RestoreCheckpoint();
    // Cleared even when RestoreCheckpoint found no world or checkpoint, so one request leads to
    // one attempt.
    saveData->shouldRestoreToCheckpoint = false;
    SaveData();
}

void GameController::RestoreCheckpoint() {
    // The items are reset before the lookups, so they are gone even if no checkpoint is found and
    // the level stays the same.
    ResetItems();
    const int limit =
        LevelRules::ParseInt(QvSdkWrapper::GetRemoteParameter("max_amount_of_levels_to_checkpoint", "3"), 3);
    const WorldData* world = levelsConfig->GetWorld(saveData->currentWorld);
    if (world == nullptr)
        return;
    const auto checkpoint = LevelRules::CheckpointFor(world->levels, saveData->currentLevel, limit);
    if (!checkpoint)
        return;
    // The overall counter walks back with the level, so a replayed level counts as replayed.
    saveData->currentLevelOverall = std::max(saveData->currentLevelOverall - (saveData->currentLevel - checkpoint->level), 0);
    // Must follow the line above, which needs the old level. At level 5 with overall 17 and a
    // checkpoint at level 3, the overall counter becomes 17 - (5 - 3) = 15; in reverse order the
    // difference would be 0.
    saveData->currentLevel = checkpoint->level;
    if (checkpoint->temporaryShop)
        saveData->restoredToTemporaryShop = true;
    SaveData();
}

// Removes the enemy groups from the given index on and keeps the earlier ones. The shop, the
// vehicle to steal and the dummy boss go whatever the index is.
void GameController::ClearEnemies(int from) {
    if (shopInstance)
        Runtime::Destroy(shopInstance.Get());
    shopInstance = nullptr;
    if (stealVehicleInstance)
        Runtime::Destroy(&stealVehicleInstance->gameObject());
    stealVehicleInstance = nullptr;
    // A negative index is raised to 0 first, because cast to an unsigned type it would become huge
    // and the loop would clear nothing.
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < enemies.size(); ++i) {
        for (const auto& enemy : enemies[i])
            if (auto* alive = enemy.Get())
                Runtime::Destroy(&alive->gameObject());
        // The group is emptied but stays in the list, so the indices of the other groups do not
        // shift.
        enemies[i].clear();
    }
    if (auto* boss = dummyBossController.Get())
        Runtime::Destroy(&boss->gameObject());
    dummyBossController = nullptr;
}

void GameController::DebugLevelChange(bool prev) {
    if (!developerTools) {
        Velmora::Log::Warning("The level change of the developer buttons is off in this build.");
        return;
    }
    Game::SaveData& save = *saveData;
    const int worldCount = static_cast<int>(levelsConfig->worlds.size());
    const auto levelCount = [this](int world) {
        const WorldData* data = levelsConfig->GetWorld(world);
        // A world that does not exist counts as having no levels, so stepping forward from it goes
        // straight to the next world.
        return data != nullptr ? static_cast<int>(data->levels.size()) : 0;
    };
    if (prev) {
        save.currentLevelOverall = std::max(save.currentLevelOverall - 1, 0);
        if (save.currentLevel > 0) {
            --save.currentLevel;
        } else if (save.currentWorld > 0) {
            --save.currentWorld;
            // Stepping back lands on the last level of the previous world: with 6 levels there,
            // that is index 5. The lower bound keeps an empty world at 0 instead of -1.
            save.currentLevel = std::max(levelCount(save.currentWorld) - 1, 0);
            --save.currentWorldOverall;
        }
    } else {
        ++save.currentLevelOverall;
        if (save.currentLevel < levelCount(save.currentWorld) - 1) {
            ++save.currentLevel;
        } else {
            save.currentLevel = 0;
            if (save.currentWorld < worldCount - 1) {
                ++save.currentWorld;
            } else {
                save.currentWorld = 0;
                ++save.currentLoop;
            }
            // Rises even when currentWorld wraps to 0: leaving the last of 5 worlds turns world 4
            // into 0 while an overall number of 4 becomes 5.
            ++save.currentWorldOverall;
        }
    }
    SaveData();
    BackToMenu(false);
}

} // namespace Game
