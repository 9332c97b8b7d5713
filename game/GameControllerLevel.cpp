/*
 * Runs a level as a chain of routines: ProcessStartLevel builds the enemies hidden, SetEncounter
 * brings one encounter on, and ProcessEndEncounter moves to the next index or ends the level.
 * Fights end through ActorVehicleDestroyed or SkipEncounter, which act only in the Playing state;
 * shop and steal stops go on through BackFromShop and BackFromSteal. The routines share
 * currentLevel and currentEncounter, keep copies of both and compare them after waits, to stop
 * when another start or the menu has taken over. New code that waits should make the same
 * comparison before it touches the level again.
 */
#include "game/GameController.h"

#include "core/Core.h"
#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/GameEventLog.h"
#include "game/IGameInput.h"
#include "game/IGameplayHud.h"
#include "game/LevelRules.h"
#include "game/actors/DestroyablePart.h"
#include "game/drone/PlayerDrone.h"
#include "game/enemies/CarController.h"
#include "game/weapons/Grenadier.h"
#include "game/weapons/Gunner.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/camera/CameraController.h"
#include "game/missions/MissionsController.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/road/ChunksController.h"
#include "game/shop/ShopBuilding.h"
#include "game/vehicles/VehicleOwnership.h"
#include "game/ui/LevelWindows.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "runtime/fx/Haptics.h"
#include "runtime/objects/World.h"
#include "runtime/random/Random.h"
#include "runtime/time/Time.h"

#include <algorithm>

namespace Game {
namespace {

using Wrappers::QvSdkWrapper;

// Without a default case the compiler can warn when a new state has no name here; the last return
// covers values outside the enumeration.
const char* GameStateName(GameState state) {
    switch (state) {
    case GameState::Menu:
        return "Menu";
    case GameState::LoadingEncounter:
        return "LoadingEncounter";
    case GameState::Playing:
        return "Playing";
    case GameState::EncounterEnd:
        return "EncounterEnd";
    case GameState::LevelEnd:
        return "LevelEnd";
    }
    return "Unknown";
}

// The shipped templates live below "Prefabs/"; level data names them either way.
Runtime::GameObject* LoadTemplate(const std::string& path) {
    // "Enemies/Truck" is tried as it stands and then as "Prefabs/Enemies/Truck"; a path that
    // already has the prefix is tried once. Null means that neither was found, and callers have to
    // check for it.
    if (path.empty())
        return nullptr;
    if (auto* found = Velmora::Engine::SceneObjectTemplates::Load(path))
        return found;
    return path.starts_with("Prefabs/") ? nullptr : Velmora::Engine::SceneObjectTemplates::Load("Prefabs/" + path);
}

// The cast of an emptied reference gives null too, so gunners that no longer exist do not count.
bool HasGrenadier(const EnemyController& enemy) {
    return std::any_of(enemy.gunners.begin(), enemy.gunners.end(), [](const Runtime::Ref<Gunner>& gunner) {
        return dynamic_cast<const Grenadier*>(gunner.Get()) != nullptr;
    });
}

// Gunners that are gone or have no part are left out, so the list can be shorter than the gunners
// or empty. The pointers are borrowed from the enemy.
std::vector<DestroyablePart*> GunnerHeads(const EnemyController& enemy) {
    std::vector<DestroyablePart*> heads;
    for (const auto& gunner : enemy.gunners)
        if (const Gunner* alive = gunner.Get())
            if (DestroyablePart* part = alive->GetDestroyablePart())
                heads.push_back(part);
    return heads;
}

} // namespace

// --- State ---------------------------------------------------------------------------------------

void GameController::SetGameState(GameState state) {
    // Setting the same state again is ignored, which keeps the log to real changes:
    // ActorVehicleDestroyed sets LevelEnd twice for a destroyed player, and it is noted once.
    if (currentGameState == state)
        return;
    currentGameState = state;
    GameEventLog::StateChanged(GameStateName(state));
}

const EncounterData* GameController::CurrentEncounterData() const {
    if (currentLevel == nullptr || currentEncounter < 0 ||
        currentEncounter >= static_cast<int>(currentLevel->encounters.size()))
        return nullptr;
    // Points into the level's own vector, so it holds only as long as that level does. For the
    // copy made in PickLevel that is until the next copy replaces it.
    return &currentLevel->encounters[static_cast<std::size_t>(currentEncounter)];
}

// Destroyed enemies are in the list as long as their objects exist, so callers that want living
// ones test isDestroyed themselves. An index outside the built encounters gives an empty list.
std::vector<EnemyController*> GameController::EncounterEnemies(int index) const {
    std::vector<EnemyController*> list;
    if (index < 0 || index >= static_cast<int>(enemies.size()))
        return list;
    for (const auto& enemy : enemies[static_cast<std::size_t>(index)])
        if (auto* alive = enemy.Get())
            list.push_back(alive);
    return list;
}

float GameController::EncounterEnemiesHp() const {
    float sum = 0.0f;
    for (const EnemyController* enemy : EncounterEnemies(currentEncounter))
        sum += enemy->GetCurrentHp();
    return sum;
}

glm::vec3 GameController::PlayerPosition() const {
    const PlayerController* player = Player();
    if (player == nullptr)
        return glm::vec3(0.0f);
    const VehicleController* vehicle = player->FirstVehicle();
    return vehicle != nullptr ? vehicle->transform().position() : player->transform().position();
}

bool GameController::OwnsVehicle(const std::string& id) const {
    return VehicleOwnership::IsOwned(*saveData, id);
}

bool GameController::IsLastEncounter() const {
    // The size becomes an int before 1 is taken away, so a level without encounters gives -1 and
    // counts as finished instead of wrapping round. With three encounters, index 2 is the last.
    return currentLevel == nullptr || currentEncounter >= static_cast<int>(currentLevel->encounters.size()) - 1;
}

IGameplayHud* GameController::Hud() const { return uiController != nullptr ? uiController->gameplayHud : nullptr; }

LevelType GameController::CurrentLevelType() const {
    return currentLevel != nullptr ? currentLevel->levelType : LevelType::Normal;
}

// --- Level start ---------------------------------------------------------------------------------

void GameController::StartLevel(bool resetEncounters, int bonusLevelId) {
    // A successful steal sets this flag. A fresh start drops it, so the skipped advert does not
    // carry over from another level; a continue keeps it.
    if (resetEncounters)
        skipMidLevelAd = false;
    StartRoutine(ProcessStartLevel(resetEncounters, bonusLevelId));
}

// The returned record belongs to the world or to temporaryLevel_, not to the caller. Null means
// that no level can start.
const LevelData* GameController::PickLevel(int bonusLevelId) {
    if (currentWorld == nullptr || currentWorld->levels.empty()) {
        Velmora::Log::Error("The current world has no levels; no level starts.");
        return nullptr;
    }
    const int last = static_cast<int>(currentWorld->levels.size()) - 1;
    // A saved index past the end plays the world's last level: with 10 levels, a saved 12 gives
    // index 9.
    const LevelData& regular = currentWorld->levels[static_cast<std::size_t>(std::clamp(saveData->currentLevel, 0, last))];
    // Tested before the bonus id, so a restored shop wins over a bonus level.
    if (saveData->restoredToTemporaryShop) {
        const CameraType camera = chunksController != nullptr ? chunksController->GetShopCameraType() : CameraType::Left;
        const int variant = chunksController != nullptr ? chunksController->GetShopCameraVariant() : 0;
        // The copy has to outlive this call, as currentLevel will point to it. Storing a new one
        // frees the old one, and pointers into that are dead from here on.
        temporaryLevel_ = std::make_unique<LevelData>(LevelRules::WithTemporaryShop(regular, camera, variant));
        return temporaryLevel_.get();
    }
    // A negative id asks for the regular level.
    if (bonusLevelId < 0)
        return &regular;
    if (bonusLevelId >= static_cast<int>(currentWorld->bonusLevels.size())) {
        Velmora::Log::Error("The bonus level " + std::to_string(bonusLevelId) + " is not in the world's " +
                            std::to_string(currentWorld->bonusLevels.size()) + " bonus levels; it is skipped.");
        return nullptr;
    }
    return &currentWorld->bonusLevels[static_cast<std::size_t>(bonusLevelId)];
}

// The saved upgrade level is clamped to the table: with five rows, level 7 uses row 4. An empty
// table counts as a factor of 1, so the vehicle's own health decides.
int GameController::PlayerHitPointsFor(const PlayerVehicleData& vehicle) const {
    const auto& table = playerConfig->armorUpgrades;
    if (table.empty())
        return LevelRules::PlayerHitPoints(1.0f, vehicle.health);
    const auto row = static_cast<std::size_t>(std::clamp(saveData->armorUpgradeLevel, 0, static_cast<int>(table.size()) - 1));
    return LevelRules::PlayerHitPoints(table[row].parameter, vehicle.health);
}

// The hit points come in ready made, so that the HUD and the player get the same number. The
// damage row is clamped in the same way as the armour row in PlayerHitPointsFor.
void GameController::ApplyPlayerStats(int hitPoints) {
    auto* player = Player();
    if (player == nullptr || currentPlayerVehicleData == nullptr)
        return;
    const auto& table = playerConfig->dmgUpgrades;
    const Upgrade dmg =
        table.empty() ? Upgrade{}
                      : table[static_cast<std::size_t>(std::clamp(saveData->dmgUpgradeLevel, 0, static_cast<int>(table.size()) - 1))];
    // Fire rate and fire power are percentages: a fire rate of 120 becomes 1.2, and a damage
    // parameter of 1.5 with a fire power of 80 gives 1.5 * 80 / 100 = 1.2.
    player->SetStats(static_cast<float>(hitPoints), static_cast<float>(currentPlayerVehicleData->fireRate) / 100.0f,
                     dmg.parameter * static_cast<float>(currentPlayerVehicleData->firePower) / 100.0f,
                     playerConfig->playerWeapons, dmg.additionalParameter);
    // Armour and drone come from the record, not from the old vehicle, so they pass to the new one
    // after a steal.
    player->SetArmor(saveData->currentArmor);
    player->SetDrone(saveData->hasDroneUpgrade);
}

// With resetEncounters the level starts from its beginning. Without it this is a continue: the
// current encounter is kept, the armour is refilled and a continue is counted.
Runtime::Routine GameController::ProcessStartLevel(bool resetEncounters, int bonusLevelId) {
    auto* player = Player();
    const LevelData* level = player != nullptr && currentPlayerVehicleData != nullptr ? PickLevel(bonusLevelId) : nullptr;
    if (level == nullptr) {
        if (player == nullptr)
            Velmora::Log::Error("There is no player vehicle; no level starts.");
        // A failed bonus start goes back to the menu; a failed regular start leaves the flow where
        // it was. In both cases currentLevel is still untouched here.
        if (bonusLevelId >= 0)
            BackToMenu(false);
        co_return;
    }
    // Set only after the checks. From here on, routines that still wait on a different level see
    // that it has changed and stop.
    currentLevel = level;
    IGameplayHud* hud = Hud();

    if (level->levelType == LevelType::Boss)
        if (auto* audio = Velmora::Core::Audio()) {
            // The old track fades out over the same second in which the new one fades in; it must
            // be told before its handle is replaced.
            if (musicAudioSource)
                musicAudioSource->FadeOut(1.0f);
            musicAudioSource = audio->FadeIn("bossfight_loop1", 1.0f);
        }
    const int hitPoints = PlayerHitPointsFor(*currentPlayerVehicleData);
    // Must come before the HUD and ApplyPlayerStats read the armour from the record. A fresh start
    // keeps the armour as it was bought or worn down.
    if (!resetEncounters)
        RefillArmor();
    if (uiController != nullptr)
        uiController->topBarHud->Hide();
    const int encounterCount = static_cast<int>(level->encounters.size());
    if (hud != nullptr)
        hud->OnStartLevel(saveData->currentWorldOverall, saveData->currentLevel, encounterCount,
                          static_cast<float>(hitPoints), saveData->currentArmor, saveData->maxArmor, level->levelType);
    ApplyPlayerStats(hitPoints);

    if (resetEncounters) {
        currentEncounter = 0;
        continuesUsed = 0;
        // A level that opens by offering a vehicle the player already owns starts at its second
        // encounter, and the HUD is told that the first is done. The count test comes first: it
        // makes sure that there is an encounter to go on to, and that front() has something to
        // return.
        if (encounterCount > 1 && level->encounters.front().encounterType == EncounterType::Steal &&
            OwnsVehicle(level->encounters.front().vehicleToSteal)) {
            if (hud != nullptr)
                hud->OnFinishEncounter(0, EncounterType::Steal);
            currentEncounter = 1;
        }
    } else {
        // The HUD was set up anew above, so the encounters already passed are marked again: a
        // continue at index 2 marks 0 and 1.
        for (int i = 0; i < currentEncounter && hud != nullptr; ++i)
            hud->OnFinishEncounter(i, level->encounters[static_cast<std::size_t>(i)].encounterType);
        ++continuesUsed;
    }
    // Has to run before the building below, because PrepareEncounter appends to the lists: enemies
    // left from the last try would stand beside the new ones.
    ClearEnemies(currentEncounter);

    // Decided once per start, so the enemies built below share the same answer even if the remote
    // value changes meanwhile.
    const bool dodgeAllowed = LevelRules::IsDodgeAllowed(
        saveData->currentLevelOverall, QvSdkWrapper::GetRemoteParameter("dodge_mechaic_from_level", "99999"));
    const float hpModifier = LevelRules::LoopFactor(levelsConfig->newLoopHpModifier, saveData->currentLoop);
    const float dmgModifier = LevelRules::LoopFactor(levelsConfig->newLoopDmgModifier, saveData->currentLoop);
    // Every enemy of the level is made now and kept hidden until its encounter: one encounter per
    // frame, each template loaded once through the two caches of this start.
    enemies.resize(static_cast<std::size_t>(encounterCount));
    // Both caches live in this routine, so they last across the frames of the build and end with
    // it.
    TemplateCache enemyTemplates;
    GunnerTemplates gunnerTemplates;
    for (int index = currentEncounter; index < encounterCount; ++index) {
        PrepareEncounter(index, enemyTemplates, gunnerTemplates, dodgeAllowed, hpModifier, dmgModifier);
        // Six encounters starting at index 1 take five frames, and in each of them the player may
        // leave; hence the test that follows.
        co_await Runtime::NextFrame{};
        if (currentLevel != level)
            co_return; // the level was left while it was being built
    }
    PrepareDummyBoss(hpModifier, dmgModifier);

    // On a continue the HUD gets the enemies' hit points at once instead of after SetEncounter's
    // waits. The sum is right only now that the enemies have been built.
    if (!resetEncounters && hud != nullptr)
        if (const EncounterData* encounter = CurrentEncounterData())
            hud->OnStartEncounter(EncounterEnemiesHp(), encounter->encounterType);
    StartRoutine(SetEncounter(true));
    // Counted after the build, so leaving while the level loads costs no attempt. The save also
    // commits the armour refilled for a continue.
    ++saveData->currentLevelAttempt;
    SaveData();

    const int overall = saveData->currentLevelOverall;
    QvSdkWrapper::TrackEvent("level_start", {{"level_id", Velmora::Format("{0}", overall)},
                                             {"attempt", Velmora::Format("{0}", saveData->currentLevelAttempt)}});
    // Above 99 a start is reported by the general event alone.
    if (overall <= 99)
        QvSdkWrapper::TrackEvent(LevelRules::LevelEventName(overall, "start"));
}

// Makes the objects of one encounter and hides them. A shop or steal stop gets one object and
// leaves its enemy list empty. An object that cannot be loaded is logged and left out, and the
// level goes on without it. The level, the player and the resized enemy lists must be in place
// before the call.
void GameController::PrepareEncounter(int index, TemplateCache& enemyTemplates, GunnerTemplates& gunnerTemplates,
                                      bool dodgeAllowed, float hpModifier, float dmgModifier) {
    const EncounterData& encounter = currentLevel->encounters[static_cast<std::size_t>(index)];
    auto& list = enemies[static_cast<std::size_t>(index)];
    Runtime::World& world = gameObject().world();
    switch (encounter.encounterType) {
    case EncounterType::Shop:
        if (const auto* shop = LoadTemplate(levelsConfig->shopTemplatePath)) {
            Runtime::GameObject& object = world.Instantiate(*shop);
            object.SetActive(false);
            // There is one reference for a shop and one for a steal vehicle, so a level has room
            // for one of each.
            shopInstance = &object;
        } else {
            Velmora::Log::Error("The shop template '" + levelsConfig->shopTemplatePath +
                                "' cannot be loaded; the shop encounter has no building.");
        }
        return;
    case EncounterType::Steal: {
        const PlayerVehicleData* vehicle = playerConfig->GetPlayerVehicle(encounter.vehicleToSteal);
        const auto* found = vehicle != nullptr ? LoadTemplate(vehicle->templatePath) : nullptr;
        // The component is looked for on the template, before a copy is made, so the copy's
        // component below cannot be null.
        if (found == nullptr || found->GetComponent<PlayerController>() == nullptr) {
            Velmora::Log::Error("The steal encounter offers '" + encounter.vehicleToSteal +
                                "', which has no player vehicle template; it is skipped.");
            return;
        }
        Runtime::GameObject& object = world.Instantiate(*found);
        object.SetActive(false);
        stealVehicleInstance = object.GetComponent<PlayerController>();
        return;
    }
    case EncounterType::Normal:
    case EncounterType::Base:
        break;
    }
    // Remembers within this encounter that an enemy has been made explosive, and goes into the
    // roll for each later one.
    bool explosiveGiven = false;
    for (const EncounterEnemyData& record : encounter.enemies) {
        // A failed load is remembered as null, so a missing template is looked up once per start,
        // though the error is logged for each enemy that names it.
        auto [cached, fresh] = enemyTemplates.try_emplace(record.templatePath, nullptr);
        if (fresh)
            cached->second = LoadTemplate(record.templatePath);
        if (cached->second == nullptr || cached->second->GetComponent<EnemyController>() == nullptr) {
            Velmora::Log::Error("The enemy template '" + record.templatePath + "' of encounter " +
                                std::to_string(index) + " cannot be loaded; the enemy is skipped.");
            continue;
        }
        // Gunner templates must be in the map before SetEnemyData receives it. Unlike the enemies
        // above, a failed load is not remembered and is tried again for the next gunner that names
        // it.
        for (const EncounterEnemyGunnerData& gunner : record.gunners)
            if (!gunner.gunnerTemplate.empty() && !gunnerTemplates.contains(gunner.gunnerTemplate))
                if (auto* found = LoadTemplate(gunner.gunnerTemplate))
                    gunnerTemplates.emplace(gunner.gunnerTemplate, Runtime::Ref<Runtime::GameObject>(found));
        const bool explosive =
            LevelRules::RollExplosive(encounter.encounterType == EncounterType::Base, explosiveGiven, Runtime::Random::Global());
        explosiveGiven = explosiveGiven || explosive;
        Runtime::GameObject& object = world.Instantiate(*cached->second);
        auto* enemy = object.GetComponent<EnemyController>();
        enemy->SetQuality(saveData->qualitySetting, ReflectionCube());
        enemy->SetEnemyData(record, gunnerTemplates, encounter, dmgModifier, hpModifier);
        enemy->Initialize(this, explosive);
        // The target belongs to the player's present vehicle, which is why BackFromSteal has to
        // set it again.
        enemy->SetTarget(Player()->GetShootingTarget());
        for (VehicleController* vehicle : enemy->Vehicles()) {
            // The handler captures this controller, so the connection is kept in levelConnections_
            // and not left to the vehicle alone.
            levelConnections_.emplace_back(vehicle->DamageReceived.Add(
                [this](float hp, float armor, float damage, glm::vec3 point, bool areaDamage, bool damageInRagdoll) {
                    UpdateEnemyHp(hp, armor, damage, point, areaDamage, damageInRagdoll);
                }));
            // Charging is only switched off here. Where dodging is allowed, the template's own
            // setting stands.
            if (auto* car = vehicle->gameObject().GetComponent<CarController>(); car != nullptr && !dodgeAllowed)
                car->canCharge = false;
        }
        object.SetActive(false);
        list.emplace_back(enemy);
    }
}

// Builds the boss shown in a level's intro or outro, who takes no part in the encounter lists. One
// that still exists is kept, so a continue does not make a second.
void GameController::PrepareDummyBoss(float hpModifier, float dmgModifier) {
    if (dummyBossController || currentLevel == nullptr || (!currentLevel->bossIntro && !currentLevel->bossOutro))
        return;
    const auto placement =
        LevelRules::DummyBossFor(saveData->currentWorld, currentLevel->bossIntro, currentLevel->bossOutro, saveData->currentLevel);
    if (!placement)
        return; // only some worlds have one: their intro and outro are skipped elsewhere
    const auto* found = LoadTemplate(placement->templatePath);
    if (found == nullptr || found->GetComponent<EnemyController>() == nullptr) {
        Velmora::Log::Error("The dummy boss template '" + placement->templatePath +
                            "' cannot be loaded; the boss intro and outro are skipped.");
        return;
    }
    Runtime::GameObject& object = gameObject().world().Instantiate(*found);
    auto* boss = object.GetComponent<EnemyController>();
    boss->SetQuality(saveData->qualitySetting, ReflectionCube());
    // No level record describes this boss, so one is filled in here, without gunners. The speed
    // modifier is a factor on the player's target velocity: at 20, the boss is activated with 40.
    EncounterEnemyData record;
    record.targetDistance = 100.0f;
    record.enemyGetCloserSpeedModifier = 2.0f;
    record.spawnOffsetFromPlayer = placement->spawnOffset;
    record.moveSpeed = placement->moveSpeed;
    record.gunners.clear();
    // A boss that stands still also gets no random shift of its centre.
    if (placement->moveSpeed == 0.0f)
        record.randomCenterOffset = glm::vec3(0.0f);
    const EncounterData* encounter = CurrentEncounterData();
    boss->SetEnemyData(record, {}, encounter != nullptr ? *encounter : EncounterData{}, dmgModifier, hpModifier);
    boss->Initialize(this, false);
    boss->SetTarget(Player()->GetShootingTarget());
    object.SetActive(false);
    dummyBossController = boss;
}

// --- Encounter set-up ----------------------------------------------------------------------------

Runtime::Routine GameController::SetEncounter(bool isFirstOrRetry) {
    using Runtime::NextFrame;
    using Runtime::WaitForSeconds;
    // Set before the first wait: until Playing is set further down, ActorVehicleDestroyed ignores
    // losses apart from the vibration, and they are caught up with there.
    SetGameState(GameState::LoadingEncounter);
    // The level and the index are copied to be compared after waits, since both members can change
    // in the meantime.
    const LevelData* level = currentLevel;
    auto* player = Player();
    const EncounterData* current = CurrentEncounterData();
    if (player == nullptr || current == nullptr)
        co_return;
    IGameplayHud* hud = Hud();
    const int index = currentEncounter;
    // Another start or the menu took over while this one waited.
    const auto left = [this, level, index] { return currentLevel != level || currentEncounter != index; };
    if (auto* first = player->FirstVehicle())
        first->SetVelocity(player->targetVelocity);
    const EncounterData* previous = index >= 1 ? &level->encounters[static_cast<std::size_t>(index - 1)] : nullptr;
    const CameraType nextCamera = current->cameraType;
    const EncounterType type = current->encounterType;
    player->SetEncounterData(nextCamera, type);

    if (index >= 1) {
        const CameraType cameraNow = cameraController != nullptr ? cameraController->currentType() : CameraType::Menu;
        const bool stealOwned = previous->encounterType == EncounterType::Steal && OwnsVehicle(previous->vehicleToSteal);
        // After a fight, the building or vehicle of a coming stop stays hidden until it has been
        // placed further down.
        if (previous->encounterType != EncounterType::Shop && previous->encounterType != EncounterType::Steal) {
            if (type == EncounterType::Shop && shopInstance)
                shopInstance->SetActive(false);
            if (type == EncounterType::Steal && stealVehicleInstance)
                stealVehicleInstance->gameObject().SetActive(false);
        }
        // The rules work out the pause from both encounters and the camera. At zero the routine
        // goes on without losing a frame.
        if (const float wait = LevelRules::EncounterChangeWait(previous, *current, cameraNow, stealOwned); wait > 0.0f)
            co_await WaitForSeconds{wait};
        if (left())
            co_return;
        // Hidden and not removed, because GetLastLevelReward still counts the destroyed ones at
        // the level's end. It happens after the pause, so they stay in view during the change.
        for (EnemyController* enemy : EncounterEnemies(index - 1))
            enemy->gameObject().SetActive(false);
        if (previous->encounterType == EncounterType::Steal && stealVehicleInstance)
            stealVehicleInstance->gameObject().SetActive(false);
        if (previous->encounterType == EncounterType::Shop && shopInstance)
            shopInstance->SetActive(false);
    }

    // The mid-level interstitial stops game time with a hold of its own until the SDK answers.
    LevelRules::MidLevelQuestion question;
    question.isFirstOrRetry = isFirstOrRetry;
    question.levelType = level->levelType;
    question.currentEncounter = index;
    question.encounterCount = static_cast<int>(level->encounters.size());
    question.remoteSwitch = QvSdkWrapper::GetRemoteParameter("interstitial_mid_level", "TRUE");
    question.noAdsBought = saveData->noAdsIAPBought;
    if (LevelRules::IsMidLevelInterstitialDue(question)) {
        // The skip is used up only when an advert is really due, so after a steal it can wait
        // through several encounters.
        if (skipMidLevelAd) {
            skipMidLevelAd = false;
        } else if (qvSdkWrapper) {
            // Raised before the advert is asked for: if the answer came during the call, raising
            // it afterwards would leave the routine waiting for good.
            waitForMidLevelInterstitial = true;
            midLevelHold_ = TimeScaleArbiter::Global().Freeze("mid_level interstitial");
            qvSdkWrapper->TryShowInterstitial("mid_level", false, [this](QvSdkWrapper::AdvertisementResult result) {
                InterstitialMidLevelCallback(result);
            });
            // Waits on the flag and not for a number of seconds, because game time is held
            // meanwhile.
            co_await Runtime::WaitUntil{[this] { return !waitForMidLevelInterstitial; }};
            midLevelHold_.Release();
        }
    }

    // Camera, input and drone get the same type and variant, so that view and aim agree.
    const int variant = current->cameraVariant;
    if (cameraController != nullptr)
        cameraController->SetCameraType(nextCamera, variant, false);
    if (hud != nullptr)
        if (auto* input = hud->Input())
            input->CameraTypeChanged(nextCamera, variant);
    if (auto* drone = player->playerDrone.Get())
        drone->SetCameraType(nextCamera, variant);

    const bool staticEncounter = type == EncounterType::Base;
    const bool shop = type == EncounterType::Shop;
    const bool steal = type == EncounterType::Steal;
    if (staticEncounter || shop || steal)
        co_await WaitForSeconds{1.0f};
    if (left())
        co_return;

    EnemyController* boss = dummyBossController.Get();
    // The boss gets 1.5 seconds to himself before the encounter's own enemies are activated.
    if (boss != nullptr && level->bossIntro) {
        boss->Activate(PlayerPosition(),
                       player->targetVelocity * boss->enemyData.enemyGetCloserSpeedModifier, 0.2f);
        co_await WaitForSeconds{1.5f};
        if (left())
            co_return;
    }

    const std::vector<EnemyController*> encounterEnemies = EncounterEnemies(index);
    // Found out anew for each encounter. ActorVehicleDestroyed reads it to hold back the slow
    // motion while the grenade hint is still to come.
    encounterContainsGrenadiers = false;
    for (EnemyController* enemy : encounterEnemies) {
        if (!encounterContainsGrenadiers)
            encounterContainsGrenadiers = HasGrenadier(*enemy);
        enemy->Activate(PlayerPosition(), player->targetVelocity, 1.0f);
        // The handler holds the player by reference object and not by pointer, as a steal can
        // replace the player; a call for one that is gone is dropped.
        for (VehicleController* vehicle : enemy->Vehicles())
            if (auto* car = vehicle->gameObject().GetComponent<CarController>())
                levelConnections_.emplace_back(
                    car->ChargeStateChanged.Add([player = Runtime::Ref<PlayerController>(player)](ChargeState state) {
                        if (auto* alive = player.Get())
                            alive->OnEnemyCarChargeStateChanged(state);
                    }));
    }

    if (shop && shopInstance) {
        // Placed from the vehicle and before it is shown, so it does not appear at its old place
        // first. With the vehicle at (100, 0, 0) the shop stands at (68, 0, 8).
        shopInstance->transform().SetPosition(PlayerPosition() + glm::vec3(-32.0f, 0.0f, 8.0f));
        shopInstance->SetActive(true);
    }
    if (steal && stealVehicleInstance) {
        // The sign follows the camera: with the vehicle at (100, 0, 0), the right camera puts the
        // stolen vehicle at (68, 0, 6) and any other at (68, 0, -6).
        const float side = nextCamera == CameraType::Right ? 6.0f : -6.0f;
        stealVehicleInstance->transform().SetPosition(PlayerPosition() + glm::vec3(-32.0f, 0.0f, side));
        stealVehicleInstance->InitializeForSteal();
        stealVehicleInstance->gameObject().SetActive(true);
    }
    if (hud != nullptr)
        hud->OnStartEncounter(EncounterEnemiesHp(), type);

    auto* vehicle = player->FirstVehicle();
    if (staticEncounter) {
        if (cameraController != nullptr)
            cameraController->StartSlowMotionForStaticEncounter();
        // The player rolls past a static encounter at an eighth of the speed: 20 becomes 2.5.
        // ProcessEndEncounter restores it.
        if (vehicle != nullptr)
            vehicle->SetVelocity(player->targetVelocity * 0.125f);
    } else if (type == EncounterType::Normal) {
        // Moves the enemies up frame by frame until none reports that it is still chasing. The
        // list is read again each time and wrecks are passed over, so an enemy lost on the way
        // does not hold up the start. Without enemies the loop ends at once.
        for (;;) {
            int chasing = 0;
            for (EnemyController* enemy : EncounterEnemies(index))
                if (!enemy->isDestroyed)
                    chasing += enemy->UpdateChasing(player->targetVelocity, PlayerPosition());
            if (chasing <= 0)
                break;
            co_await NextFrame{};
            if (left())
                co_return;
        }
        if (vehicle != nullptr)
            vehicle->SetVelocity(player->targetVelocity);
    }

    // A stop leaves the state at LoadingEncounter. This routine opens the window and ends;
    // BackFromShop or BackFromSteal carries the level on.
    if (shop || steal) {
        if (vehicle != nullptr) {
            vehicle->StopEngineSound();
            // Awaited, so the gate or the offer comes only once the vehicle stands still.
            co_await ChangeVelocity(player->targetVelocity, 0.0f);
        }
        if (left())
            co_return;
        if (shop) {
            if (auto* building = shopInstance ? shopInstance->GetComponent<ShopBuilding>() : nullptr)
                building->OpenGate(0.5f);
            co_await WaitForSeconds{1.0f};
            if (left())
                co_return;
            if (uiController != nullptr && uiController->shopWindow != nullptr)
                uiController->shopWindow->Show(*playerConfig);
            if (missionsController)
                missionsController->ReportMissionProgress(MissionType::VisitShop, 1);
        } else {
            // A fixed view for the offer; BackFromSteal goes back to the encounter's own camera.
            if (cameraController != nullptr)
                cameraController->SetCameraType(CameraType::Right, 2, false);
            co_await WaitForSeconds{1.5f};
            if (left())
                co_return;
            if (hud != nullptr)
                hud->HideWeaponSlots();
            const PlayerVehicleData* offered = playerConfig->GetPlayerVehicle(current->vehicleToSteal);
            // The second argument is true when adverts were bought off, or while no steal stop has
            // been finished yet: BackFromSteal sets wasFreeVehicleSteal whether the offer was
            // taken or not.
            if (uiController != nullptr && uiController->stealCarWindow != nullptr && offered != nullptr)
                uiController->stealCarWindow->Show(*offered, saveData->noAdsIAPBought || !saveData->wasFreeVehicleSteal);
            else
                BackFromSteal(false); // nothing to offer: the stop is passed
        }
    } else {
        std::vector<VehicleController*> vehicles;
        Runtime::Transform* playerTransform = vehicle != nullptr ? &vehicle->transform() : nullptr;
        for (EnemyController* enemy : encounterEnemies) {
            enemy->OnPositioned(staticEncounter ? 0.0f : player->targetVelocity, playerTransform);
            // A lone enemy is marked here because its loss takes the count from one to none, and
            // ActorVehicleDestroyed marks the last one when the count is one.
            if (encounterEnemies.size() == 1)
                enemy->SetIsLastEnemy(nextCamera);
            for (VehicleController* part : enemy->Vehicles())
                vehicles.push_back(part);
        }
        if (auto* drone = player->playerDrone.Get())
            drone->SetEnemyVehiclesList(vehicles);

        if (!encounterEnemies.empty() && hud != nullptr) {
            EnemyController& first = *encounterEnemies.front();
            // Each hint shows once, for the first enemy. When both fit, the boss hint goes first
            // and the base hint keeps for another encounter. The flags reach storage with the next
            // save.
            if (level->levelType == LevelType::Boss && !saveData->wasBossHint) {
                saveData->wasBossHint = true;
                hud->ShowUiTargets(GunnerHeads(first));
            } else if (staticEncounter && !saveData->wasBaseHint) {
                saveData->wasBaseHint = true;
                hud->ShowUiTargets(first.GetAllExplosives());
            }
        }

        // Must come before the checks below, because ActorVehicleDestroyed does nothing but
        // vibrate in any other state.
        SetGameState(GameState::Playing);
        // Everything of a non-empty encounter may already be gone (the drone, a blast): it ends now.
        const bool allGone = !encounterEnemies.empty() &&
                             std::all_of(encounterEnemies.begin(), encounterEnemies.end(),
                                         [](const EnemyController* enemy) { return enemy->isDestroyed; });
        VehicleController* playerVehicle = player->FirstVehicle();
        VehicleController* lastVehicle = allGone ? encounterEnemies.back()->FirstVehicle() : nullptr;
        // The player's loss is tested first, so if both sides were destroyed during the set-up the
        // level counts as lost.
        if (player->isDestroyed && playerVehicle != nullptr)
            ActorVehicleDestroyed(*player, *playerVehicle);
        else if (allGone && lastVehicle != nullptr)
            ActorVehicleDestroyed(*encounterEnemies.back(), *lastVehicle);
        else
            player->OnPositioned();
    }

    // Looked up again, as the boss may have gone during the waits.
    if (auto* dummy = dummyBossController.Get(); dummy != nullptr && level->bossIntro)
        dummy->gameObject().SetActive(false);
}

Runtime::Routine GameController::ChangeVelocity(float from, float to) {
    // 40 per second of game time, one step per frame.
    float velocity = from;
    for (;;) {
        // Read again each frame, since the player can be replaced or removed during the change;
        // without a vehicle the change ends early.
        auto* player = Player();
        VehicleController* vehicle = player != nullptr ? player->FirstVehicle() : nullptr;
        if (vehicle == nullptr)
            co_return;
        const float step = 40.0f * Runtime::Time::deltaTime();
        // The limit stops the velocity exactly at the target, so the equality test below is sure
        // to be met. From 20 to 0 takes half a second: frames of 0.1 seconds give 16, 12, 8, 4, 0.
        velocity = from > to ? std::max(velocity - step, to) : std::min(velocity + step, to);
        vehicle->SetVelocity(velocity);
        if (velocity == to)
            co_return;
        co_await Runtime::NextFrame{};
    }
}

void GameController::InterstitialMidLevelCallback(QvSdkWrapper::AdvertisementResult /*result*/) {
    // The outcome does not matter: shown, refused or failed, any answer lets SetEncounter go on.
    waitForMidLevelInterstitial = false;
}

// --- Shop and steal stops ------------------------------------------------------------------------

void GameController::BackFromShop() { StartRoutine(ProcessBackFromShop()); }

Runtime::Routine GameController::ProcessBackFromShop() {
    if (auto* building = shopInstance ? shopInstance->GetComponent<ShopBuilding>() : nullptr)
        building->CloseGate(0.5f);
    // The weapon slots are filled again before the drive goes on, as the shop visit comes in
    // between.
    if (IGameplayHud* hud = Hud())
        hud->SetWeapons();
    co_await Runtime::WaitForSeconds{0.25f};
    if (auto* player = Player()) {
        if (auto* vehicle = player->FirstVehicle())
            vehicle->PlayEngineSound(1.0f);
        co_await ChangeVelocity(0.0f, player->targetVelocity);
    }
    co_await Runtime::WaitForSeconds{0.25f};
    // ProcessEndEncounter treats the stop like a finished fight and moves on to the next
    // encounter.
    SetGameState(GameState::EncounterEnd);
    StartRoutine(ProcessEndEncounter());
}

void GameController::BackFromSteal(bool wasSteal) {
    // Set for a refusal as well: passing the stop uses up the first offer.
    saveData->wasFreeVehicleSteal = true;
    const EncounterData* encounter = CurrentEncounterData();
    IGameplayHud* hud = Hud();
    if (wasSteal && encounter != nullptr && SpawnPlayer(true, encounter->vehicleToSteal, 0.0f)) {
        if (stealVehicleInstance)
            stealVehicleInstance->gameObject().SetActive(false);
        // Looked up only after the spawn, so this is the new vehicle's player.
        auto* player = Player();
        if (auto* drone = player->playerDrone.Get(); drone != nullptr && cameraController != nullptr)
            drone->SetCameraType(cameraController->currentType(), cameraController->currentVariant());
        // Also worked out after the spawn, from the vehicle record that is then current, so that
        // the HUD and the stats match the new vehicle.
        const int hitPoints = PlayerHitPointsFor(*currentPlayerVehicleData);
        if (hud != nullptr)
            hud->UpdatePlayerHpOnVehicleSteal(static_cast<float>(hitPoints), saveData->currentArmor);
        ApplyPlayerStats(hitPoints);
        // Spares the player the next mid-level advert that falls due.
        skipMidLevelAd = true;
        if (hud != nullptr)
            if (auto* input = hud->Input())
                input->ChangeMarkerSprite(0);
        // Every enemy, the dummy boss too, aims at the new vehicle.
        Runtime::Transform* target = player->GetShootingTarget();
        // Later encounters were built at the level's start and still hold the target given to them
        // then, so the loop covers every index and not just the current one.
        for (std::size_t i = 0; i < enemies.size(); ++i)
            for (EnemyController* enemy : EncounterEnemies(static_cast<int>(i)))
                enemy->SetTarget(target);
        if (auto* boss = dummyBossController.Get())
            boss->SetTarget(target);
    } else if (wasSteal) {
        Velmora::Log::Error("The stolen vehicle could not be spawned; the player keeps the current one.");
    }
    // Done whether or not the vehicle was taken, since SetEncounter had turned the camera to the
    // offer.
    if (cameraController != nullptr && encounter != nullptr)
        cameraController->SetCameraType(encounter->cameraType, encounter->cameraVariant, false);
    StartRoutine(ProcessBackFromSteal());
}

Runtime::Routine GameController::ProcessBackFromSteal() {
    if (IGameplayHud* hud = Hud())
        hud->SetWeapons();
    if (auto* player = Player()) {
        if (auto* vehicle = player->FirstVehicle())
            vehicle->PlayEngineSound(1.0f); // a sound already playing goes on
        co_await ChangeVelocity(0.0f, player->targetVelocity);
    }
    SetGameState(GameState::EncounterEnd);
    StartRoutine(ProcessEndEncounter());
}

// --- Destroyed vehicles, skips and the encounter end ---------------------------------------------

void GameController::ActorVehicleDestroyed(ActorController& actor, VehicleController& vehicle) {
    if (saveData && saveData->vibrations)
        Runtime::Haptics::Play(Runtime::HapticType::MediumImpact);
    // Once the end has begun the state is no longer Playing, so further wrecks do not start a
    // second end.
    if (currentGameState != GameState::Playing)
        return;
    auto* player = Player();
    const bool isPlayer = &actor == player;
    IGameplayHud* hud = Hud();
    if (isPlayer) {
        SetGameState(GameState::LevelEnd);
        if (hud != nullptr)
            hud->OnPlayerKilled();
    } else if (hud != nullptr) {
        hud->UpdateHp(EncounterEnemiesHp(), 0.0f, true, false);
        hud->ShowMessage({});
    }
    const std::vector<EnemyController*> encounterEnemies = EncounterEnemies(currentEncounter);
    const auto alive = std::count_if(encounterEnemies.begin(), encounterEnemies.end(),
                                     [](const EnemyController* enemy) { return !enemy->isDestroyed; });
    if (alive == 1) {
        const CameraType camera = cameraController != nullptr ? cameraController->currentType() : CameraType::Front;
        for (EnemyController* enemy : encounterEnemies)
            enemy->SetIsLastEnemy(camera);
    }
    const bool playerDestroyed = player == nullptr || player->isDestroyed;
    // Losing the last enemy counts as a win only while the player still stands; the player's own
    // loss ends the level however many enemies are left.
    if (isPlayer || (alive == 0 && !playerDestroyed)) {
        SetGameState(isPlayer ? GameState::LevelEnd : GameState::EncounterEnd);
        const EncounterData* encounter = CurrentEncounterData();
        const bool base = encounter != nullptr && encounter->encounterType == EncounterType::Base;
        // No closing slow motion at a base, which has its own from SetEncounter, nor with
        // grenadiers about before the player has had the grenade hint.
        if (!base && (saveData->wasGrenadeAttachHint || !encounterContainsGrenadiers) && cameraController != nullptr)
            cameraController->StartSlowMotion(&vehicle.transform());
    }
    if (alive == 0 || playerDestroyed)
        StartRoutine(ProcessEndEncounter());
}

// Enemies still standing are not marked as destroyed, so a skipped encounter adds nothing for them
// to the reward.
void GameController::SkipEncounter() {
    if (currentGameState != GameState::Playing)
        return;
    SetGameState(GameState::EncounterEnd);
    StartRoutine(ProcessEndEncounter());
}

// Does not look at the state: whoever starts it sets the state first. It decides between a lost
// level, the next encounter and a won level.
Runtime::Routine GameController::ProcessEndEncounter() {
    using Runtime::WaitForSeconds;
    const LevelData* level = currentLevel;
    const EncounterData* encounter = CurrentEncounterData();
    if (level == nullptr || encounter == nullptr)
        co_return;
    const int index = currentEncounter;
    const auto left = [this, level, index] { return currentLevel != level || currentEncounter != index; };
    if (encounter->encounterType == EncounterType::Base) {
        const auto list = EncounterEnemies(index);
        // The pause lets the last blast be seen; after a skip with enemies still standing it is
        // left out.
        if (std::all_of(list.begin(), list.end(), [](const EnemyController* enemy) { return enemy->isDestroyed; }))
            co_await WaitForSeconds{0.5f};
        if (auto* player = Player())
            if (auto* vehicle = player->FirstVehicle())
                vehicle->SetVelocity(player->targetVelocity);
        // Must be cleared before the wait below, which passes at once while it is set. With it
        // cleared, the wait lasts until the slow motion is over.
        if (cameraController != nullptr)
            cameraController->stayInSlowMotion = false;
    }
    if (cameraController != nullptr)
        co_await Runtime::WaitUntil{
            [this] { return !cameraController->isSlowMotion || cameraController->stayInSlowMotion; }};
    if (left())
        co_return;
    auto* player = Player();
    IGameplayHud* hud = Hud();
    // Tested after the slow motion, so a player lost during it still loses the level.
    if (player == nullptr || player->isDestroyed) {
        co_await WaitForSeconds{2.0f};
        if (!left())
            EndLevel(false);
        co_return;
    }
    if (hud != nullptr)
        hud->OnFinishEncounter(index, encounter->encounterType);
    if (!IsLastEncounter()) {
        // The new index comes before the start of SetEncounter, which reads it. It also tells
        // routines still waiting on the old encounter to stop.
        ++currentEncounter;
        StartRoutine(SetEncounter(false));
        co_return;
    }
    EnemyController* boss = dummyBossController.Get();
    if (boss != nullptr && level->bossOutro) {
        if (cameraController != nullptr) {
            if (saveData->currentWorld == 1)
                cameraController->SetCameraType(CameraType::Right, 4, false);
            else
                cameraController->SetCameraType(CameraType::Front, 1, false);
        }
        co_await WaitForSeconds{0.5f};
        // The plain pointer taken above is good only while the reference still holds the boss, so
        // that is tested again after the wait.
        if (left() || !dummyBossController)
            co_return;
        const float velocity = player->targetVelocity * boss->enemyData.enemyGetCloserSpeedModifier;
        boss->Activate(PlayerPosition(), velocity, 0.2f);
        // In the world's first level the boss is activated only.
        if (saveData->currentLevel > 0)
            boss->OnPositioned(velocity, nullptr);
        co_await WaitForSeconds{0.2f};
        if (hud != nullptr && dummyBossController)
            if (auto* first = boss->FirstVehicle())
                hud->ShowBossTarget(first->GetShootingTarget());
        co_await WaitForSeconds{2.0f};
        if (cameraController != nullptr)
            cameraController->ClearCurrentCameraFollow();
        co_await WaitForSeconds{0.5f};
        if (hud != nullptr)
            hud->HideBossTarget();
        // The outro's waits add up to 0.5 + 0.2 + 2 + 0.5 + 1.5 = 4.7 seconds, against 2 without
        // an outro.
        co_await WaitForSeconds{1.5f};
    } else {
        if (cameraController != nullptr)
            cameraController->ClearCurrentCameraFollow();
        co_await WaitForSeconds{2.0f};
    }
    // If the level was left during these waits, its end must not be reported for whatever runs
    // now.
    if (!left())
        EndLevel(true);
}

// --- Hit points ----------------------------------------------------------------------------------

void GameController::UpdatePlayerHp(float hp, float armor, float /*damage*/, glm::vec3 /*point*/, bool /*areaDamage*/,
                                    bool /*damageInRagdoll*/) {
    // The third argument tells the two bars apart: false for the player's, true for the enemies'.
    if (IGameplayHud* hud = Hud())
        hud->UpdateHp(hp, armor, false, false);
}

void GameController::UpdateEnemyHp(float /*hp*/, float /*armor*/, float damage, glm::vec3 point, bool /*areaDamage*/,
                                   bool /*damageInRagdoll*/) {
    IGameplayHud* hud = Hud();
    if (hud == nullptr)
        return;
    // The bar shows the whole encounter, so the hit vehicle's own value is not used: enemies with
    // 100 and 60 left give 160.
    hud->UpdateHp(EncounterEnemiesHp(), 0.0f, true, false);
    if (damage > 0.0f) {
        const Runtime::Camera* camera = cameraController != nullptr ? cameraController->gameCamera() : nullptr;
        // Without a camera the number appears in the middle of the screen.
        const glm::vec3 viewport = camera != nullptr ? camera->WorldToViewportPoint(point) : glm::vec3(0.5f, 0.5f, 0.0f);
        hud->ShowDamage(damage, viewport.x, viewport.y, viewport.z);
    }
}

std::vector<DestroyablePart*> GameController::GetEnemyHeadForTutorial() const {
    const auto list = EncounterEnemies(currentEncounter);
    // The list can be empty during a shop or steal stop, so there may be no first enemy to ask.
    if (list.empty())
        return {};
    return GunnerHeads(*list.front());
}

} // namespace Game
