#pragma once

#include "core/base/Event.h"
#include "core/facade/IAudioService.h"
#include "core/time/DateTime.h"
#include "core/values/SmartProperty.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/IGameController.h"
#include "game/TimeScaleArbiter.h"
#include "game/records/GameEnums.h"
#include "game/records/LevelsConfig.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Runtime {
struct Material;
}
namespace Velmora::Data {
class IDataService;
}

namespace Game {

class CameraController;
class ChunksController;
class EnemyController;
class LevelsConfig;
class MissionsConfig;
class MissionsController;
class Notifications;
class PlayerConfig;
class DestroyablePart;
class IGameplayHud;
class PlayerController;
class SaveData;
class VehicleController;
struct EncounterData;
struct LevelData;
struct PlayerVehicleData;
struct WorldData;
namespace IAP {
class IAPController;
}
namespace UI {
class UIController;
}
// What a level's end hands to the result window, in the order the window takes it.
struct LevelResult {
    std::int64_t reward = 0;
    bool completed = false;
    int levelIndex = 0;  // within the world, as it was when the level ended
    int worldNumber = 0; // the overall world, as it was
    int nextWorld = -1;  // none when lost
    bool canContinue = false;
    int lastProgress = 0; // the vehicle-unlock bar before and after the level
    int progress = 0;
    bool bonus = false;
};

// The owner of the whole game flow, one per game scene. At creation it sets the frame policy,
// creates the SDK wrapper and the interface and waits for the saved data; a routine then loads and
// repairs the save, starts notifications, waits for the SDK, loads the world, spawns the player's
// vehicle, starts the music and shows the menu. It also handles pause, resume and quit, the
// graphics quality and the economy and vehicle rules. Main thread only.
//
// Without a data service, or when the cloud container fails to load, the game runs on a new
// record kept in memory: it is never saved, so stored progress is not overwritten.
class GameController final : public Runtime::Cloneable<GameController>, public IGameController {
public:
    // Set when the scene is built.
    std::shared_ptr<const PlayerConfig> playerConfig;
    std::shared_ptr<const LevelsConfig> levelsConfig;
    std::shared_ptr<const MissionsConfig> missionsConfig;
    CameraController* cameraController = nullptr;
    UI::UIController* uiController = nullptr;
    ChunksController* chunksController = nullptr;
    std::shared_ptr<Runtime::Material> glassMaterial;
    // The menu's developer buttons may change the level (off in a player's build).
    bool developerTools = false;
    // Real seconds the start-up waits for the SDK before it goes on with adverts off.
    float sdkWaitLimitSeconds = 30.0f;

    std::unique_ptr<Wrappers::QvSdkWrapper> qvSdkWrapper;
    IAP::IAPController* iapController = nullptr;
    std::unique_ptr<MissionsController> missionsController;
    std::unique_ptr<Notifications> notifications;
    std::shared_ptr<Game::SaveData> saveData;
    std::shared_ptr<Velmora::SmartProperty<Velmora::DateTime>> lastOnlineTime;
    std::shared_ptr<Velmora::SmartProperty<std::int64_t>> offlineEarnings;
    GameState currentGameState = GameState::Menu;
    std::vector<std::vector<Runtime::Ref<EnemyController>>> enemies;
    const LevelData* currentLevel = nullptr;
    const WorldData* currentWorld = nullptr;
    const PlayerVehicleData* currentPlayerVehicleData = nullptr;
    int currentEncounter = 0;
    Velmora::Audio::CoreAudioSourcePtr musicAudioSource;
    bool isFirstLaunch = false;
    int continuesUsed = 0;
    Runtime::Ref<Runtime::GameObject> shopInstance;
    Runtime::Ref<PlayerController> stealVehicleInstance;
    Runtime::Ref<EnemyController> dummyBossController;
    bool skipMidLevelAd = false;
    bool waitForMidLevelInterstitial = false;
    bool encounterContainsGrenadiers = false;

    GameController();
    GameController(const GameController& other);
    ~GameController() override;

    [[nodiscard]] PlayerController* Player() const { return player_.Get(); }

    void DataOnContainerInitializationSucceeded(const std::string& containerKey);
    Runtime::Routine OnDataLoaded();
    void SaveData() override;
    // One save of the record's container, so that what changed beside the record in it (the
    // purchase ledger) is committed with it; calls back once with the outcome (false at once
    // while the game runs on a record kept in memory).
    void SaveData(std::function<void(bool saved)> callback);
    // Whether `SaveData` writes: false while the game runs on a record kept in memory.
    [[nodiscard]] bool IsSaving() const { return persistent_; }
    // The start-up has shown the menu.
    [[nodiscard]] bool IsStarted() const { return started_; }

    void SetInitialQualitySettings(bool firstLaunch);
    void SetQuality(QualitySetting quality, bool save);
    void AdjustQualitySettings();
    void SetGlassMaterial(QualitySetting quality);

    void BehaviourHostOnApplicationPause(bool pauseStatus);
    void BehaviourHostOnApplicationQuit();
    void UpdateLastOnlineTime();

    void LoadWorld();
    // False, with an error, for a vehicle id without a record: nothing changes then.
    bool SpawnPlayer(bool fromSteal, const std::string& overrideVehicle, float spawnOffset);
    Runtime::Routine DelayedClear();
    void AskForAdvertisingIdentifier();

    // Economy.
    void SetStats();
    [[nodiscard]] std::int64_t GetLastLevelReward() const;
    void AddBaseLevelReward();
    void BuyArmor();
    // The armour refill of a continue: as bought, but not counted for missions.
    void RefillArmor();
    void BuyDrone();
    void ResetItems();
    void UpdateOfflineEarnings(bool clear);

    // Vehicle ownership.
    [[nodiscard]] const PlayerVehicleData* GetNextVehicle() const;
    void StartUnlockingNextVehicle();
    [[nodiscard]] Velmora::TimeSpan TimeToUnlockNextVehicle() const;
    // The span the new-vehicle notification waits: zero when no timed vehicle is left.
    [[nodiscard]] Velmora::TimeSpan NewVehicleNotificationSpan() const;
    void CheckForNewVehicle();
    const PlayerVehicleData* GetNextLevelVehicle();
    const PlayerVehicleData* UnlockNextLevelVehicle();
    [[nodiscard]] bool CanVehicleBeRent(const std::string& id) const;
    bool RentVehicle(const std::string& id);
    void ClearRentVehicle();
    // False, with an error, for a vehicle id without a record: nothing changes then.
    bool SetPlayerVehicle(const std::string& id);

    // What actors ask of the flow.
    [[nodiscard]] GameState GetCurrentGameState() const override { return currentGameState; }
    void ActorVehicleDestroyed(ActorController& actor, VehicleController& vehicle) override;
    void SkipEncounter() override;
    [[nodiscard]] Game::SaveData* GetSaveData() override { return saveData.get(); }
    [[nodiscard]] const PlayerConfig* GetPlayerConfig() const override { return playerConfig.get(); }
    void ReportMissionProgress(MissionType missionType, int progressAmount) override;
    void ReportMissionWeaponProgress(MissionType missionType, int progressAmount, std::string_view weapon) override;
    [[nodiscard]] IGameplayHud* GetGameplayHud() override;
    [[nodiscard]] CameraType GetCurrentCameraType() const override;

    // Level and encounter flow. Every change of `currentGameState` goes through `SetGameState`,
    // which notes it in the game-event log.
    void SetGameState(GameState state);
    void StartLevel(bool resetEncounters, int bonusLevelId);
    Runtime::Routine ProcessStartLevel(bool resetEncounters, int bonusLevelId);
    Runtime::Routine SetEncounter(bool isFirstOrRetry);
    void BackFromShop();
    Runtime::Routine ProcessBackFromShop();
    void BackFromSteal(bool wasSteal);
    Runtime::Routine ProcessBackFromSteal();
    Runtime::Routine ProcessEndEncounter();
    void UpdatePlayerHp(float hp, float armor, float damage, glm::vec3 point, bool areaDamage, bool damageInRagdoll);
    void UpdateEnemyHp(float hp, float armor, float damage, glm::vec3 point, bool areaDamage, bool damageInRagdoll);
    void InterstitialMidLevelCallback(Wrappers::QvSdkWrapper::AdvertisementResult result);
    // The gunners' destroyable parts of the current encounter's first enemy; empty without enemies.
    [[nodiscard]] std::vector<DestroyablePart*> GetEnemyHeadForTutorial() const;

    // Level end, continues and checkpoints.
    void EndLevel(bool completed);
    void ContinueLevel();
    void BackToMenu(bool completed);
    Runtime::Routine DelayedBonusLevel(std::string vehicle);
    void RespondToBonusLevel(bool play);
    void TryRestoreCheckpoint();
    void RestoreCheckpoint();
    void ClearEnemies(int from);
    // A testing aid of the menu's developer buttons; refused unless `developerTools` is set.
    void DebugLevelChange(bool prev);

    // The current encounter's record; null outside a level.
    [[nodiscard]] const EncounterData* CurrentEncounterData() const;
    // Sum of the current hit points of the current encounter's enemies.
    [[nodiscard]] float EncounterEnemiesHp() const;
    // Where the player is on the road: its vehicle drives while the actor's own node stays where
    // it was spawned, so encounters are placed from the vehicle.
    [[nodiscard]] glm::vec3 PlayerPosition() const;
    // The enemies of an encounter that still exist, in spawn order.
    [[nodiscard]] std::vector<EnemyController*> EncounterEnemies(int index) const;
    // What the level end handed to the result window.
    [[nodiscard]] const LevelResult& lastResult() const { return lastResult_; }

    // Raised when the start-up ran on a record kept in memory, with the reason.
    Velmora::Event<const std::string&> unsavedRecord;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void StartWithoutStoredData(const std::string& reason);
    // Puts the record into its stored property; the data service, or null when nothing is saved.
    [[nodiscard]] Velmora::Data::IDataService* StoreRecord();
    void StartDataLoaded();
    Runtime::Routine WatchLateSdk();
    [[nodiscard]] Velmora::DateTime Now() const;
    // The road's reflection cube, by name; empty before a world is loaded.
    [[nodiscard]] std::string ReflectionCube() const;

    Runtime::Ref<PlayerController> player_;
    Velmora::ScopedConnection containerSucceeded_;
    Velmora::ScopedConnection containerFailed_;
    Velmora::ScopedConnection applicationPause_;
    Velmora::ScopedConnection applicationQuit_;
    // Level flow helpers.
    using TemplateCache = std::map<std::string, const Runtime::GameObject*>;
    [[nodiscard]] const LevelData* PickLevel(int bonusLevelId);
    void PrepareEncounter(int index, TemplateCache& enemyTemplates, GunnerTemplates& gunnerTemplates,
                          bool dodgeAllowed, float hpModifier, float dmgModifier);
    void PrepareDummyBoss(float hpModifier, float dmgModifier);
    [[nodiscard]] int PlayerHitPointsFor(const PlayerVehicleData& vehicle) const;
    void ApplyPlayerStats(int hitPoints);
    [[nodiscard]] bool OwnsVehicle(const std::string& id) const;
    [[nodiscard]] bool IsLastEncounter() const;
    [[nodiscard]] LevelType CurrentLevelType() const;
    [[nodiscard]] IGameplayHud* Hud() const;
    Runtime::Routine ChangeVelocity(float from, float to);
    void TrackBossEvent(bool defeated);

    std::unique_ptr<LevelData> temporaryLevel_;
    int bonusLevelOffered_ = -1;
    LevelResult lastResult_;
    TimeScaleArbiter::Hold midLevelHold_;
    std::vector<Velmora::ScopedConnection> levelConnections_;
    Velmora::ScopedConnection playerHp_;
    Velmora::ScopedConnection tapToPlay_;
    bool dataLoadStarted_ = false;
    bool persistent_ = true;
    bool started_ = false;
};

} // namespace Game
