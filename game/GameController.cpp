/*
 * Brings the game from an empty menu to a playable one, then looks after saving, quality, pausing
 * and the player's vehicle. Start sets up the scene objects and waits for the cloud container;
 * whether it is ready, becomes ready or fails, control reaches StartDataLoaded, which lets the
 * OnDataLoaded routine run once. That routine fills saveData, repairs it, starts the services,
 * loads the world, spawns the player and finally sets started_, which lets a tap start a level.
 * The flag persistent_ decides whether anything is read from or written to storage, and has to be
 * settled before the routine starts.
 */
#include "game/GameController.h"

#include "core/Core.h"
#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/IGameplayHud.h"
#include "game/Notifications.h"
#include "game/actors/PlayerController.h"
#include "game/drone/PlayerDrone.h"
#include "game/actors/VehicleController.h"
#include "game/camera/CameraController.h"
#include "game/iap/IAPController.h"
#include "game/missions/MissionsController.h"
#include "game/records/DefinedStrings.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/road/ChunksController.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "services/privacy/IConsentService.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Selectable.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/render/Material.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <charconv>

namespace Game {
namespace {

using Velmora::Core;

constexpr const char* kPlayerDroneTemplate = "Prefabs/Drone/PlayerDrone";

// The glass shaders both quality paths share with the vehicle bodies: lit is the base look,
// unlit the cheap one.
struct GlassShaders {
    // False until Low quality is first applied to a glass material. Before that baseLit is only a
    // default and is not written back to the material.
    bool baseRemembered = false;
    bool baseLit = true;
};
// One instance for the whole process, not one per controller, so the remembered look outlives the
// controller that first switched the glass to unlit.
GlassShaders& Glass() {
    static GlassShaders shaders;
    return shaders;
}

} // namespace

GameController::GameController() = default;
// A copy takes the configuration only. The saved record, the event connections, the spawned player
// and the routine's flags are left out, so the copy goes through its own Start instead of sharing
// a running session.
GameController::GameController(const GameController& other)
    : Cloneable(other), playerConfig(other.playerConfig), levelsConfig(other.levelsConfig),
      missionsConfig(other.missionsConfig), glassMaterial(other.glassMaterial),
      sdkWaitLimitSeconds(other.sdkWaitLimitSeconds) {}
GameController::~GameController() = default;

// Local time, read from the replaceable clock. The first launch date and the last online time both
// come from here, so they can be compared with each other.
Velmora::DateTime GameController::Now() const { return {Runtime::CurrentClock().LocalNow()}; }

// --- Creation and the data-loaded routine -------------------------------------------------------

void GameController::Start() {
    Runtime::Time::SetTargetFrameRate(60);
    Runtime::Time::SetRunInBackground(false);
    Runtime::Input::SetMultiTouchEnabled(false);
    currentGameState = GameState::Menu;
    // Created before the data wait because OnDataLoaded calls the wrapper without a null check.
    qvSdkWrapper = std::make_unique<Wrappers::QvSdkWrapper>();
    // Getters instead of pointers: saveData is still null here and is set later by OnDataLoaded,
    // so the missions have to ask for the current record each time.
    missionsController = std::make_unique<MissionsController>(MissionsContext{
        [this] { return saveData.get(); }, [this] { return missionsConfig.get(); },
        [this] { return playerConfig.get(); }, [this] { SaveData(); }});
    if (cameraController != nullptr) {
        cameraController->Initialize();
        // The handler holds a Ref and looks the road up at each camera change, so a road that is
        // gone by then is skipped.
        if (chunksController != nullptr)
            cameraController->cameraTypeChanged.Add([road = Runtime::Ref<ChunksController>(chunksController)](
                                                        CameraType type) {
                if (auto* chunks = road.Get())
                    chunks->CameraTypeChanged(type);
            });
    }
    // The loading window stays up from here until OnDataLoaded hides it, covering the data wait
    // and the SDK wait.
    if (uiController != nullptr) {
        uiController->Initialize(this);
        uiController->loadingModal->Show();
        if (auto* tap = uiController->menuHud->tapToPlay)
            tapToPlay_ = tap->onClick.Add([this] {
                // Drops taps that come before the boot routine has finished, outside the menu, or
                // while a level is already set. A second quick tap therefore cannot start a level
                // over the first.
                if (!started_ || currentGameState != GameState::Menu || currentLevel != nullptr)
                    return;
                uiController->menuHud->Hide();
                StartLevel(true, -1);
            });
    }
    // Silent during loading; OnDataLoaded lifts the mute just before it fades the music in.
    if (auto* audio = Core::Audio())
        audio->SetMuteTemporary(true);

    auto* data = Core::Data();
    if (data == nullptr) {
        StartWithoutStoredData("There is no data service");
        return;
    }
    const std::string cloud = data->DefaultCloudContainerKey();
    // A container that is already loaded is handled at once, since waiting for its success event
    // could then wait for ever.
    if (data->IsContainerInitialized(cloud)) {
        StartDataLoaded();
        return;
    }
    containerSucceeded_ = data->ContainerInitializationSucceeded().Add(
        [this](const std::string& key) { DataOnContainerInitializationSucceeded(key); });
    // Both events report containers by key, so a failure of some other container does not push the
    // game onto an unsaved record.
    containerFailed_ = data->ContainerInitializationFailed().Add([this, cloud](const std::string& key) {
        if (key == cloud)
            StartWithoutStoredData("The cloud container '" + cloud + "' failed to load");
    });
}

void GameController::OnDestroy() {
    if (qvSdkWrapper)
        qvSdkWrapper->Deinitialize();
}

void GameController::DataOnContainerInitializationSucceeded(const std::string& containerKey) {
    auto* data = Core::Data();
    if (data != nullptr && containerKey == data->DefaultCloudContainerKey())
        StartDataLoaded();
}

void GameController::StartWithoutStoredData(const std::string& reason) {
    Velmora::Log::Error(reason + "; the game runs on a new record that is not saved.");
    // Cleared before StartDataLoaded, because the routine reads it to decide whether to touch the
    // data service. From then on StoreRecord returns null and nothing is saved.
    persistent_ = false;
    unsavedRecord.Raise(reason);
    StartDataLoaded();
}

void GameController::StartDataLoaded() {
    // Success, failure and the direct path all end here; the flag keeps a second arrival from
    // running the routine again over a record already in use.
    if (dataLoadStarted_)
        return;
    dataLoadStarted_ = true;
    // With the start decided, neither container event is of further interest, so a later failure
    // cannot turn saving off in mid-game.
    containerSucceeded_.Disconnect();
    containerFailed_.Disconnect();
    StartRoutine(OnDataLoaded());
}

// The work is cut up by waits for the next frame so that no single frame carries all of it. Other
// code can run in between, so it must not count on the results before started_ is set.
Runtime::Routine GameController::OnDataLoaded() {
    using Runtime::NextFrame;
    // Null when running unsaved, which skips the stored properties and leads to the fresh ones
    // made below.
    auto* data = persistent_ ? Core::Data() : nullptr;
    const std::string cloud = data != nullptr ? data->DefaultCloudContainerKey() : std::string();

    // The record, the offline earnings and the last online time.
    if (data != nullptr) {
        auto property = data->GetProperty<std::shared_ptr<Game::SaveData>>(
            DefinedStrings::saveDataKey, std::make_shared<Game::SaveData>(), cloud);
        // A null property means the key holds another type. The game then goes on with a new
        // record, and StoreRecord reports the mismatch when it tries to save.
        saveData = property ? property->Value() : nullptr;
        offlineEarnings = data->GetProperty<std::int64_t>(DefinedStrings::offlineEarningsDataKey, 0, cloud);
        lastOnlineTime = data->GetProperty<Velmora::DateTime>(DefinedStrings::lastOnlineDataKey, Now(), cloud);
    }
    if (!saveData)
        saveData = std::make_shared<Game::SaveData>();
    // These stand-alone properties keep the later code free of null checks; they are not
    // registered with the data service.
    if (!offlineEarnings)
        offlineEarnings = std::make_shared<Velmora::SmartProperty<std::int64_t>>(0);
    if (!lastOnlineTime)
        lastOnlineTime = std::make_shared<Velmora::SmartProperty<Velmora::DateTime>>(Now());
    // This reference is used across many waits, so saveData must not be replaced by another object
    // while the routine runs.
    Game::SaveData& save = *saveData;
    if (save.freeUpgrades.empty())
        save.freeUpgrades.assign(UpgradeTypeCount, 0);
    co_await NextFrame{};
    UpdateOfflineEarnings(false);
    co_await NextFrame{};

    // Repairs, and the first launch.
    if (save.currentWeapons.empty() && playerConfig && !playerConfig->playerDefaultWeapon.empty())
        save.currentWeapons.push_back(playerConfig->playerDefaultWeapon);
    // A record with no vehicle counts as new. This has to be read before the starting vehicle is
    // added just below, or the launch would no longer look like the first.
    isFirstLaunch = save.unlockedVehicles.empty();
    if (isFirstLaunch) {
        save.isFirstLaunchDate = true;
        save.firstLaunchDate = Now();
        if (playerConfig && !playerConfig->playerVehicles.empty()) {
            save.unlockedVehicles.push_back(playerConfig->playerVehicles.front().vehicleId);
            save.currentVehicleId = playerConfig->playerVehicles.front().vehicleId;
        }
        StartUnlockingNextVehicle();
    }
    co_await NextFrame{};
    // A negative value means the total was not recorded yet, so it starts from the present
    // progress.
    if (save.maxLevelOverall < 0)
        save.maxLevelOverall = save.currentLevelOverall;
    if (save.currentWorldOverall < 0)
        save.currentWorldOverall = save.currentWorld;
    const int worldCount = levelsConfig ? static_cast<int>(levelsConfig->worlds.size()) : 0;
    // Keeps the index valid when the configuration has fewer worlds than the record remembers:
    // with 5 worlds a saved 7 becomes 4, and with none it becomes 0. The level lookup below
    // indexes with this value, so the clamp comes first.
    save.currentWorld = std::clamp(save.currentWorld, 0, std::max(worldCount - 1, 0));
    const int levelCount =
        worldCount > 0 ? static_cast<int>(levelsConfig->worlds[static_cast<std::size_t>(save.currentWorld)].levels.size()) : 0;
    // The limit depends on the world chosen above, so a world that was pulled back also pulls the
    // level into its own range.
    save.currentLevel = std::clamp(save.currentLevel, 0, std::max(levelCount - 1, 0));
    if (save.qualitySetting < QualitySetting::Low || save.qualitySetting > QualitySetting::High)
        save.qualitySetting = QualitySetting::High;
    // Saved at once: a quit before any later save must not repeat the first launch.
    SaveData();
    co_await NextFrame{};

    if (missionsConfig)
        missionsController->UpdateMissions();
    // No player has been spawned by this routine yet; SpawnPlayer applies the chosen quality to
    // the vehicle itself.
    SetInitialQualitySettings(isFirstLaunch);
    if (auto* audio = Core::Audio(); audio != nullptr && cameraController != nullptr && cameraController->audioMixerGroup)
        audio->SetGlobalAudioMixerGroup(cameraController->audioMixerGroup);
    co_await NextFrame{};

    notifications = std::make_unique<Notifications>();
    notifications->Initialize();
    co_await NextFrame{};

    // Pause and quit are followed only from here on, when the record, the earnings, the online
    // time and the notifications all exist.
    if (auto* host = Core::BehaviourHost()) {
        applicationPause_ = host->ApplicationPause().Add([this](bool paused) { BehaviourHostOnApplicationPause(paused); });
        applicationQuit_ = host->ApplicationQuit().Add([this] { BehaviourHostOnApplicationQuit(); });
    }
    co_await NextFrame{};

    qvSdkWrapper->Initialize(save.currentLevelOverall, save);
    // The SDK's start has no end of its own; past the limit the game goes on with adverts off and
    // a late start is still taken.
    const double waitStarted = Runtime::Time::realtimeSinceStartup();
    // Measured in real time, so a slowed or paused game clock does not stretch the limit. The
    // start time and the limit are captured by value and stay fixed for this wait.
    co_await Runtime::WaitUntil{[waitStarted, limit = sdkWaitLimitSeconds] {
        return Wrappers::QvSdkWrapper::IsInitialized() || Runtime::Time::realtimeSinceStartup() - waitStarted >= limit;
    }};
    if (!Wrappers::QvSdkWrapper::IsInitialized()) {
        Velmora::Log::Warning("The game SDK did not start within " + std::to_string(static_cast<int>(sdkWaitLimitSeconds)) +
                              " s; the game goes on with adverts off.");
        StartRoutine(WatchLateSdk());
    }

    iapController = &gameObject().AddComponent<IAP::IAPController>();
    // Comes before SpawnPlayer, which asks the chunks for its spawn position.
    LoadWorld();
    co_await NextFrame{};
    TryRestoreCheckpoint();
    co_await NextFrame{};
    // The empty name selects the saved current vehicle. A failed spawn is logged there and does
    // not stop the routine, so the menu still opens.
    SpawnPlayer(false, {}, 0.0f);
    if (cameraController != nullptr)
        cameraController->SetCameraType(CameraType::Menu, 0, true);
    co_await NextFrame{};

    // The social-login test of a first launch.
    if (!Wrappers::QvSdkWrapper::isReviewMode && isFirstLaunch && save.fbLoginVariant <= 0 &&
        Wrappers::QvSdkWrapper::configDownloaded &&
        Wrappers::QvSdkWrapper::GetRemoteParameter(DefinedStrings::FbLoginTestEnabled, "FALSE") == "TRUE") {
        const std::string text = Wrappers::QvSdkWrapper::GetRemoteParameter(DefinedStrings::FbLoginTest, "0");
        int variant = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), variant);
        // The whole text has to be a number: "2" gives variant 2, while "2x" stops at the x, ends
        // before the text does and leaves the record unchanged.
        if (error == std::errc{} && end == text.data() + text.size()) {
            save.fbLoginVariant = variant;
            Wrappers::QvSdkWrapper::TrackEvent("fb_login_test_start");
            SaveData();
        }
    }
    co_await Runtime::WaitForSeconds{0.5f};

    if (auto* audio = Core::Audio()) {
        audio->SetMuteTemporary(false, 1.0f);
        musicAudioSource = audio->FadeIn("gameplay_loop2", 1.0f);
    }
    const WorldData* nextWorld = nullptr;
    if (worldCount > 0) {
        // Past the last world the preview goes back to loopWorldsAt. With 4 worlds and
        // loopWorldsAt 1, world 2 is followed by 3 and world 3 by 1.
        const int next = save.currentWorld + 1 < worldCount ? save.currentWorld + 1 : levelsConfig->loopWorldsAt;
        nextWorld = levelsConfig->GetWorld(next);
    }
    if (uiController != nullptr) {
        auto& ui = *uiController;
        ui.topBarHud->UpdateCurrency(save.currencyCount);
        // A first launch starts without the top bar and the banner, and may show the login window
        // instead.
        if (isFirstLaunch) {
            Wrappers::QvSdkWrapper::TrackEvent("firstgamescreen");
            if (save.fbLoginVariant == 1)
                ui.fbLoginModal->Show(1, "menu_enter", true);
        } else {
            ui.topBarHud->Show();
            qvSdkWrapper->HandleBanner();
        }
        if (currentWorld != nullptr)
            ui.menuHud->Show(*currentWorld, save, nextWorld, isFirstLaunch);
        else
            ui.menuHud->Show();
        ui.loadingModal->Hide();
        // Not offered while overall progress is still at level 0.
        if (save.currentLevelOverall > 0)
            ui.offlineEarningsModal->TryShow(offlineEarnings->Value());
    } else if (isFirstLaunch) {
        Wrappers::QvSdkWrapper::TrackEvent("firstgamescreen");
    }
    // Set last, because a tap on the menu is ignored until then.
    started_ = true;
}

Runtime::Routine GameController::WatchLateSdk() {
    // No limit here, unlike the boot wait: the routine stays idle until the SDK reports that it
    // has started.
    co_await Runtime::WaitUntil{[] { return Wrappers::QvSdkWrapper::IsInitialized(); }};
    Velmora::Log::Info("The game SDK started late; adverts start now.");
    qvSdkWrapper->HandleBanner();
}

// Puts the current record into the stored property and returns the service to save with. Null
// means there is nothing to save: running unsaved, no record yet, no service, or a property of
// another type. Both SaveData forms start here.
Velmora::Data::IDataService* GameController::StoreRecord() {
    if (!persistent_ || !saveData)
        return nullptr;
    auto* data = Core::Data();
    if (data == nullptr)
        return nullptr;
    auto property = data->GetProperty<std::shared_ptr<Game::SaveData>>(DefinedStrings::saveDataKey, saveData,
                                                                        data->DefaultCloudContainerKey());
    if (!property) {
        Velmora::Log::Error(std::string("The stored property '") + DefinedStrings::saveDataKey +
                            "' holds another type; the record is not saved.");
        return nullptr;
    }
    // From here the property holds the same record object that the game edits in place, so the
    // save that follows writes its present contents.
    property->Value(saveData);
    return data;
}

void GameController::SaveData() {
    // Saves all that the data service holds, while the form with a callback saves just the default
    // cloud container.
    if (auto* data = StoreRecord())
        data->SaveAll();
}

void GameController::SaveData(std::function<void(bool saved)> callback) {
    auto* data = StoreRecord();
    // The callback is told false at once, before this call returns, so a caller has to be ready
    // for an answer during the call. In the other case the answer comes from the service.
    if (data == nullptr) {
        if (callback)
            callback(false);
        return;
    }
    data->Save(data->DefaultCloudContainerKey(), [callback = std::move(callback)](const std::string&, bool saved) {
        if (callback)
            callback(saved);
    });
}

// --- Quality ------------------------------------------------------------------------------------

void GameController::SetInitialQualitySettings(bool firstLaunch) {
    QualitySetting quality = saveData->qualitySetting;
    if (firstLaunch) {
        const int memory = Runtime::CurrentDevice().systemMemoryMegabytes;
        // Chosen by memory on a first launch only: 3000 MB and up gives High, 2500 gives Medium
        // and 1999 gives Low. Later launches keep the saved setting.
        quality = memory >= 3000 ? QualitySetting::High : memory >= 2000 ? QualitySetting::Medium : QualitySetting::Low;
    }
    SetQuality(quality, false);
}

void GameController::SetQuality(QualitySetting quality, bool save) {
    // Needs a loaded record. The camera and the player are optional, so the setting can be made
    // before either exists.
    saveData->qualitySetting = quality;
    if (cameraController != nullptr)
        cameraController->SetFarClipping(quality);
    if (auto* player = Player())
        player->SetQuality(quality, ReflectionCube());
    SetGlassMaterial(quality);
    if (save)
        SaveData();
}

void GameController::AdjustQualitySettings() {
    // Unscaled time: a paused or slowed game would otherwise count frames over too little time.
    const double elapsed = Runtime::Time::unscaledTime();
    // Guards the division below when no time has passed yet.
    if (elapsed <= 0.0)
        return;
    // An average over the whole run, not over the last moments: 1500 frames in 60 s give 25 and
    // lower the quality, while 10000 frames in 300 s give about 33 and change nothing.
    const double average = static_cast<double>(Runtime::Time::frameCount()) / elapsed;
    if (average >= 30.0)
        return;
    // One step down at a time: High becomes Medium, anything else becomes Low. The result is
    // saved, so the next launch starts with it.
    SetQuality(saveData->qualitySetting == QualitySetting::High ? QualitySetting::Medium : QualitySetting::Low, true);
}

void GameController::SetGlassMaterial(QualitySetting quality) {
    GlassShaders& shaders = Glass();
    if (quality == QualitySetting::Low) {
        if (glassMaterial) {
            // Remembered once only. On a second switch to Low the material is already unlit, and
            // reading it again would lose the base look.
            if (!shaders.baseRemembered) {
                shaders.baseLit = glassMaterial->lit;
                shaders.baseRemembered = true;
            }
            glassMaterial->lit = false;
        }
    } else if (glassMaterial && shaders.baseRemembered) {
        // Reached for Medium and High. If Low was never applied, nothing was remembered and the
        // material keeps its own look.
        glassMaterial->lit = shaders.baseLit;
    }
}

// --- Pause, resume and quit ---------------------------------------------------------------------

void GameController::BehaviourHostOnApplicationPause(bool pauseStatus) {
    const int maxOfflineTime = playerConfig ? playerConfig->maxOfflineTime : 240;
    if (pauseStatus) {
        // Cleared before scheduling, so repeated pauses do not pile up notifications from earlier
        // ones.
        Notifications::ClearNotifications();
        Notifications::HandleNotifications(NewVehicleNotificationSpan(), maxOfflineTime);
        UpdateLastOnlineTime();
        return;
    }
    Notifications::ClearNotifications();
    // The pause event can be handled without earnings to work on; then clearing the notifications
    // is all there is to do.
    if (!offlineEarnings)
        return;
    // The player is already looking at an offer, so its amount is left alone and only the online
    // time moves on.
    if (uiController != nullptr && uiController->offlineEarningsModal->isVisible) {
        UpdateLastOnlineTime();
        return;
    }
    UpdateOfflineEarnings(false);
    // During a level the earnings are updated but the window is held back, so it does not cover
    // the play.
    if (currentGameState == GameState::Menu && uiController != nullptr)
        uiController->offlineEarningsModal->TryShow(offlineEarnings->Value());
}

void GameController::BehaviourHostOnApplicationQuit() {
    // Does the same as the pausing branch, since a quit need not be preceded by a pause.
    Notifications::ClearNotifications();
    Notifications::HandleNotifications(NewVehicleNotificationSpan(), playerConfig ? playerConfig->maxOfflineTime : 240);
    UpdateLastOnlineTime();
}

void GameController::UpdateLastOnlineTime() {
    if (!lastOnlineTime)
        return;
    lastOnlineTime->Value(Now());
    // The time in memory is updated in any case, but written only when running on stored data. It
    // saves this one property and leaves the record alone.
    if (auto* data = Core::Data(); data != nullptr && persistent_)
        data->SaveProperty(DefinedStrings::lastOnlineDataKey);
}

// --- World and player ---------------------------------------------------------------------------

void GameController::LoadWorld() {
    if (!levelsConfig)
        return;
    const WorldData* world = levelsConfig->GetWorld(saveData->currentWorld);
    // Worlds are compared by address, so asking again for the world already loaded keeps its
    // chunks instead of rebuilding them.
    if (world == nullptr || world == currentWorld)
        return;
    currentWorld = world;
    if (chunksController != nullptr)
        chunksController->LoadChunks(world->worldChunkTemplate);
}

bool GameController::SpawnPlayer(bool fromSteal, const std::string& overrideVehicle, float spawnOffset) {
    const std::string& id = overrideVehicle.empty() ? saveData->currentVehicleId : overrideVehicle;
    const PlayerVehicleData* vehicle = playerConfig ? playerConfig->GetPlayerVehicle(id) : nullptr;
    const Runtime::GameObject* vehicleTemplate =
        vehicle != nullptr ? Velmora::Engine::SceneObjectTemplates::Load(vehicle->templatePath) : nullptr;
    // All checks come before the old player is touched, so an unknown id or a bad template leaves
    // the current vehicle in place and returns false.
    if (vehicleTemplate == nullptr || vehicleTemplate->GetComponent<PlayerController>() == nullptr) {
        Velmora::Log::Error(vehicle == nullptr ? "No vehicle record has the id '" + id + "'; the player is not spawned."
                                               : "The vehicle '" + id + "' has no player template at '" +
                                                     vehicle->templatePath + "'; the player is not spawned.");
        return false;
    }
    // Read before the chunks are reset, and the origin when there is no road. A steal skips the
    // reset because the drive goes on along the same road.
    glm::vec3 position = chunksController != nullptr ? chunksController->GetPlayerSpawnPosition() : glm::vec3(0.0f);
    if (!fromSteal && chunksController != nullptr)
        chunksController->ResetChunks();
    position.z += spawnOffset;
    if (auto* old = Player()) {
        if (auto* first = old->FirstVehicle()) {
            first->StopAllRoutines();
            // A stolen vehicle takes over where the old one was, which replaces the spawn position
            // worked out above.
            if (fromSteal)
                position = first->transform().position();
        }
        Runtime::Destroy(&old->gameObject());
    }
    currentPlayerVehicleData = vehicle;
    Runtime::GameObject& object = gameObject().world().Instantiate(*vehicleTemplate);
    // Placed before it is switched on, so that nothing started by the activation sees the
    // template's position.
    object.transform().SetPosition(position);
    object.SetActive(true);
    // Vehicle templates leave the drone out: every vehicle carries the shipped one, switched off
    // until the upgrade is bought.
    if (object.GetComponentInChildren<PlayerDrone>(true) == nullptr)
        if (const auto* drone = Velmora::Engine::SceneObjectTemplates::Load(kPlayerDroneTemplate))
            (void)gameObject().world().Instantiate(*drone, &object.transform(), false);
    // Not checked again, because the template was refused above if it had no PlayerController.
    auto* player = object.GetComponent<PlayerController>();
    player_ = player;
    player->Initialize(this, false);
    player->SetQuality(saveData->qualitySetting, ReflectionCube());
    // May be null for a player without a vehicle, so each use below checks it; the player is then
    // still set up, but without camera aim, road following or damage reports.
    VehicleController* first = player->FirstVehicle();
    if (cameraController != nullptr && first != nullptr)
        cameraController->SetCamerasAim(&first->transform());
    if (chunksController != nullptr && first != nullptr)
        chunksController->SetFollowed(&first->transform());
    if (first != nullptr)
        first->UpdateLookAheadPosition(0.0f);
    IGameplayHud* hud = uiController != nullptr ? uiController->gameplayHud : nullptr;
    player->SetReferences(hud != nullptr ? hud->Input() : nullptr,
                          cameraController != nullptr ? cameraController->gameCamera() : nullptr);
    // A fresh spawn starts at its target velocity, while a stolen vehicle is not given one here.
    if (first != nullptr && !fromSteal)
        first->SetVelocity(player->targetVelocity);
    // Assigning the new connection drops the one to the previous vehicle, so the health display
    // follows the current vehicle alone. Without a vehicle an empty connection takes its place.
    playerHp_ = first != nullptr ? first->DamageReceived.Add([this](float hp, float armor, float damage, glm::vec3 point,
                                                                   bool areaDamage, bool damageInRagdoll) {
        UpdatePlayerHp(hp, armor, damage, point, areaDamage, damageInRagdoll);
    })
                                 : Velmora::ScopedConnection{};
    // Armour and the drone are restored from the record on each spawn, so bought upgrades carry
    // over to the new vehicle.
    player->SetArmor(saveData->currentArmor);
    player->SetDrone(saveData->hasDroneUpgrade);
    return true;
}

Runtime::Routine GameController::DelayedClear() {
    // What the level left is freed by the end of this frame (shared resources go with their last
    // holder); the wait keeps the menu's first frame free of that work.
    co_await Runtime::NextFrame{};
}

// Does nothing without a consent service, and the caller gets no result: the handler passed on
// ignores the answer.
void GameController::AskForAdvertisingIdentifier() {
    // The answer and any failure are left to the consent service.
    if (auto* consent = Core::GetService<Velmora::Privacy::IConsentService>())
        consent->AskForConsentAsync(Velmora::Privacy::ConsentType::AdvertisingIdentifier, [](auto) {});
}

} // namespace Game
