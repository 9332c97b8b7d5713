/*
 * Builds small levels from the shipped tuning data, plays them in the whole game through a
 * scripted finger, and writes down what happens. The level goes in through the game content handed
 * to the fixture at construction; after that the tests press, drag and tap, and the frame stepping
 * here advances the game one frame at a time. After each frame a recorder looks for new actors and
 * gunners and subscribes to their events, while a relay in front of the heads-up display logs the
 * flow's calls to it. The menu must be brought up before any frame is stepped, because that look
 * needs a live game controller. The aiming helpers share one remembered pointer position and one
 * finger state, so drags work only while the finger is down.
 */
#include "tests/game/support/CombatSandbox.h"

#include "game/IGameInput.h"
#include "game/IGameplayHud.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/camera/CameraController.h"
#include "game/content/TuningData.h"
#include "game/drone/PlayerDrone.h"
#include "game/enemies/CarController.h"
#include "game/ui/UIController.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/Gunner.h"
#include "game/weapons/Missile.h"
#include "game/weapons/Projectile.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/render/ParticleRunner.h"
#include "runtime/render/Camera.h"
#include "runtime/render/IRenderer.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDrawList.h"
#include "runtime/ui/UiDriver.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace GameTesting {
namespace {

using namespace Game;

// Two decimals, so that a log line reads the same wherever it is made.
std::string Fixed(float value) {
    // Infinities come out as "nan" too, not only values that are not numbers.
    if (!std::isfinite(value))
        return "nan";
    char text[32];
    // to_chars ignores the locale and writes no terminator, so the string is built from the range
    // that ends at result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string out(text, result.ptr);
    // A small negative such as -0.004 rounds to "-0.00"; dropping the sign keeps it the same text
    // as a plain zero.
    return out == "-0.00" ? "0.00" : out;
}

std::string At(glm::vec3 point) { return "(" + Fixed(point.x) + " " + Fixed(point.y) + " " + Fixed(point.z) + ")"; }

const char* ChargeName(ChargeState state) {
    switch (state) {
    case ChargeState::None: return "None";
    case ChargeState::Start: return "Start";
    case ChargeState::Positioned: return "Positioned";
    case ChargeState::Hit: return "Hit";
    case ChargeState::Back: return "Back";
    case ChargeState::Finished: return "Finished";
    }
    return "?";
}

// Loaded on the first call and shared from then on. The data is const for all callers, so the
// builders below copy a record before they change it.
std::shared_ptr<const TuningData> ShippedTuning() {
    static const std::shared_ptr<const TuningData> tuning = [] {
        // The loader looks types up in the global registry, so they have to be registered before
        // Load runs.
        RegisterTypesOnce();
        return std::make_shared<const TuningData>(
            TuningData::Load(Runtime::Resources(ROVANTO_RESOURCES_DIR), Velmora::TypeRegistry::Global()));
    }();
    return tuning;
}

} // namespace

// --- Content -------------------------------------------------------------------------------------

EncounterEnemyData SandboxEnemy(const std::string& templateName, const std::vector<std::string>& gunners,
                                glm::vec3 offset, float targetDistance, float hpModifier) {
    // A copy of the first shipped enemy, so fields not set below keep shipped values. The at()
    // calls throw if the shipped data has no world, level, encounter or enemy to copy.
    EncounterEnemyData record = ShippedTuning()->levelsConfig.worlds.at(0).levels.at(0).encounters.at(0).enemies.at(0);
    record.templatePath = "Prefabs/Enemies/" + templateName;
    // Copied out before the clear, which destroys the record it comes from. Each gunner asked for
    // starts from this copy and differs only in its template; an empty list gives an enemy without
    // gunners.
    const EncounterEnemyGunnerData gunnerRecord = record.gunners.at(0);
    record.gunners.clear();
    for (const std::string& gunner : gunners) {
        EncounterEnemyGunnerData each = gunnerRecord;
        each.gunnerTemplate = "Prefabs/Gunners/" + gunner;
        record.gunners.push_back(each);
    }
    record.spawnOffsetFromPlayer = offset;
    record.targetDistance = targetDistance;
    record.hpModifier = hpModifier;
    return record;
}

EncounterData SandboxEncounter(CameraType camera, int variant, EncounterType type,
                               std::vector<EncounterEnemyData> enemies) {
    // Starts from a default record, unlike the enemy and the level, which start from shipped ones:
    // a field not set here has its default value.
    EncounterData encounter;
    encounter.cameraType = camera;
    encounter.cameraVariant = variant;
    encounter.encounterType = type;
    encounter.enemies = std::move(enemies);
    return encounter;
}

LevelData SandboxLevel(std::vector<EncounterData> encounters) {
    // Everything but the type, the two boss flags and the encounters stays as in the first shipped
    // level.
    LevelData level = ShippedTuning()->levelsConfig.worlds.at(0).levels.at(0);
    level.levelType = LevelType::Normal;
    level.bossIntro = false;
    level.bossOutro = false;
    level.encounters = std::move(encounters);
    return level;
}

LevelData EveryKindLevel() {
    // Each comes from behind and settles ahead of the player at its own distance, a lane or two
    // aside; the rammer keeps level with the player, a lane to its side, so that its lunge reaches.
    return SandboxLevel({
        SandboxEncounter(CameraType::Back, 0, EncounterType::Normal,
                         {SandboxEnemy("Sedan", {"EnemyGunner_AK"}, {3, 0, -4}, 10.0f, 0.5f),
                          SandboxEnemy("BossTruck", {"EnemyGunner_Rocket", "EnemyGunner_AK"}, {3, 0, -8}, 18.0f, 0.3f),
                          SandboxEnemy("Drone", {"EnemyGunner_AK"}, {3, 0, 4}, 12.0f, 0.5f),
                          SandboxEnemy("Boat", {"EnemyGunner_AK"}, {3, 0, 8}, 22.0f, 0.5f),
                          SandboxEnemy("Pickup", {"EnemyGunner_Grenade"}, {3, 0, 4}, 7.0f, 3.0f)}),
        SandboxEncounter(CameraType::Left, 0, EncounterType::Normal,
                         {SandboxEnemy("Sedan", {"EnemyGunner_AK"}, {3, 0, -3.5f}, 0.0f, 20.0f)}),
        SandboxEncounter(CameraType::Left, 1, EncounterType::Base,
                         {SandboxEnemy("Base", {"EnemyGunner_Rocket", "EnemyGunner_AK"}, {-8, 0, 30}, 0.0f, 0.5f)}),
    });
}

// Kind and lane both come from i % 4, so a lane holds one kind only, and i / 4 moves the distance.
// For i = 5 that is a Pickup at x = -1.5 with z = 31, which settles at distance 11; the first row
// settles at 5 and each later row 6 further. The spawn offset does not depend on the row. A count
// of zero gives an encounter without enemies.
LevelData BusyLevel(int count) {
    static const char* const kinds[] = {"Sedan", "Pickup", "Drone", "Quad"};
    std::vector<EncounterEnemyData> enemies;
    for (int i = 0; i < count; ++i) {
        // Rows of four across the road, each row further behind.
        const float x = -4.5f + 3.0f * static_cast<float>(i % 4);
        const float z = 25.0f + 6.0f * static_cast<float>(i / 4);
        enemies.push_back(SandboxEnemy(kinds[i % 4], {"EnemyGunner_AK"}, {3, 0, x}, z - 20.0f, 1000.0f));
    }
    return SandboxLevel({SandboxEncounter(CameraType::Back, 0, EncounterType::Normal, std::move(enemies))});
}

// Returns a copy. A negative index turns into a huge unsigned one, so at() throws for it just as
// for one past the end.
LevelData ShippedLevel(int world, int level) {
    return ShippedTuning()->levelsConfig.worlds.at(static_cast<std::size_t>(world)).levels.at(static_cast<std::size_t>(level));
}

int ShippedLevelCount(int world) {
    return static_cast<int>(ShippedTuning()->levelsConfig.worlds.at(static_cast<std::size_t>(world)).levels.size());
}

// The number of levels in the first world stays as shipped and each of them becomes the same
// level, so the level index in the save does not change what is played there.
GameContent SandboxContent(const LevelData& level) {
    const auto tuning = ShippedTuning();
    // A deep copy, because the shipped configuration is shared by every sandbox in the process and
    // must not change.
    auto levels = std::make_shared<LevelsConfig>(tuning->levelsConfig);
    for (LevelData& each : levels->worlds.at(0).levels)
        each = level;
    // These pointers aim at members of the tuning data but share ownership of the whole of it, so
    // it lives as long as either is held.
    return {std::shared_ptr<const PlayerConfig>(tuning, &tuning->playerConfig), levels,
            std::shared_ptr<const MissionsConfig>(tuning, &tuning->missionsConfig)};
}

// --- The log -------------------------------------------------------------------------------------

// What the flow asks of the display, written down, then passed on to the real one.
class HudRelay final : public IGameplayHud {
public:
    // The inner display is not owned and has to outlive the relay. Where a call is logged, the
    // line is written before the call is passed on, so anything the display sets off in turn is
    // logged after it.
    HudRelay(IGameplayHud& inner, std::function<void(const std::string&)> write)
        : inner_(inner), write_(std::move(write)) {}

    // Hands out the real input, so aiming reads the true crosshair whether or not the relay is
    // installed.
    IGameInput* Input() override { return inner_.Input(); }
    void OnStartLevel(int world, int level, int encounters, float playerHp, int playerArmor, int playerMaxArmor,
                      LevelType levelType) override {
        write_("hud start level " + std::to_string(world) + "/" + std::to_string(level) + " encounters " +
               std::to_string(encounters) + " hp " + Fixed(playerHp));
        inner_.OnStartLevel(world, level, encounters, playerHp, playerArmor, playerMaxArmor, levelType);
    }
    void OnStartEncounter(float totalOpponentHp, EncounterType encounterType) override {
        // Enum values are logged as their numbers, here and for the game state, so reordering such
        // an enum changes the log text.
        write_("hud start encounter opponents " + Fixed(totalOpponentHp) + " type " +
               std::to_string(static_cast<int>(encounterType)));
        inner_.OnStartEncounter(totalOpponentHp, encounterType);
    }
    void OnFinishEncounter(int encounter, EncounterType encounterType) override {
        write_("hud finish encounter " + std::to_string(encounter));
        inner_.OnFinishEncounter(encounter, encounterType);
    }
    void OnPlayerKilled() override {
        write_("hud player killed");
        inner_.OnPlayerKilled();
    }
    void Hide() override {
        write_("hud hide");
        inner_.Hide();
    }
    void UpdateHp(float currentHp, float currentArmor, bool forOpponent, bool instant) override {
        // Gives lines such as "hud hp player 80.00 armor 10.00"; the instant flag is passed on but
        // not logged.
        write_(std::string("hud hp ") + (forOpponent ? "opponent " : "player ") + Fixed(currentHp) + " armor " +
               Fixed(currentArmor));
        inner_.UpdateHp(currentHp, currentArmor, forOpponent, instant);
    }
    // Passed on without a line, like the other calls below that do not write; a test cannot find
    // these in the log.
    void UpdatePlayerHpOnVehicleSteal(float playerHp, int playerArmor) override {
        inner_.UpdatePlayerHpOnVehicleSteal(playerHp, playerArmor);
    }
    void UpdatePlayerMaxArmor(int playerMaxArmor) override { inner_.UpdatePlayerMaxArmor(playerMaxArmor); }
    void ShowArmorBar() override { inner_.ShowArmorBar(); }
    void ShowDamage(float damage, float x, float y, float z) override {
        write_("hud damage " + Fixed(damage));
        inner_.ShowDamage(damage, x, y, z);
    }
    void ShowMessage(const std::string& message) override {
        write_("hud message " + message);
        inner_.ShowMessage(message);
    }
    void SetWeapons() override { inner_.SetWeapons(); }
    void HideWeaponSlots() override { inner_.HideWeaponSlots(); }
    void OnWeaponSwitched(const std::string& weaponId, int minDmg, int maxDmg) override {
        write_("hud weapon " + weaponId);
        inner_.OnWeaponSwitched(weaponId, minDmg, maxDmg);
    }
    void SetWeaponDelay(float delayEndsTime, float delayTime) override { inner_.SetWeaponDelay(delayEndsTime, delayTime); }
    void RefreshWeaponButton(Gunner* gunner) override { inner_.RefreshWeaponButton(gunner); }
    void ShowUiTargets(const std::vector<DestroyablePart*>& targets) override {
        write_("hud targets " + std::to_string(targets.size()));
        inner_.ShowUiTargets(targets);
    }
    void ShowUiTarget(Runtime::Transform* target) override {
        // A null target is a valid call and is logged as "none".
        write_("hud target " + (target != nullptr ? target->gameObject().name() : std::string("none")));
        inner_.ShowUiTarget(target);
    }
    void ShowBossTarget(Runtime::Transform* target) override { inner_.ShowBossTarget(target); }
    void HideBossTarget() override { inner_.HideBossTarget(); }
    void ShowGrenadeHintMessage(Runtime::Transform* target) override {
        write_("hud grenade hint");
        inner_.ShowGrenadeHintMessage(target);
    }
    void HideGrenadeHintMessage() override {
        write_("hud grenade hint off");
        inner_.HideGrenadeHintMessage();
    }
    void ShowDodgeHint() override {
        write_("hud dodge hint");
        inner_.ShowDodgeHint();
    }
    void HideDodgeHint() override {
        write_("hud dodge hint off");
        inner_.HideDodgeHint();
    }

private:
    IGameplayHud& inner_;
    std::function<void(const std::string&)> write_;
};

// Listens to every actor of the level as it appears (the player, the drone, the enemies of each
// encounter, gunners a truck brings later, each grenade thrown) and writes what they report.
class CombatSandbox::Recorder {
public:
    // Runs while the sandbox is still being constructed, so it may only keep the reference and not
    // call into the sandbox.
    explicit Recorder(CombatSandbox& sandbox) : sandbox_(sandbox) {}

    std::vector<std::string> lines;
    // When false, lines are dropped as they are made, but the subscriptions and the look after
    // each frame go on.
    bool recording = true;

    void Write(const std::string& what) {
        if (recording)
            lines.push_back(std::to_string(Runtime::Time::frameCount()) + " " + what);
    }

    // Needs the controller and its interface to exist. Does nothing if there is no display or the
    // relay is already in, so a second call cannot wrap the relay in itself and lose the real
    // display.
    void InstallHud() {
        auto& ui = *sandbox_.Controller().uiController;
        if (ui.gameplayHud == nullptr || relay_)
            return;
        relay_ = std::make_unique<HudRelay>(*ui.gameplayHud, [this](const std::string& line) { Write(line); });
        real_ = ui.gameplayHud;
        ui.gameplayHud = relay_.get();
    }
    // Puts the real display back before the relay is destroyed, so the interface is not left with
    // a dangling pointer. The controller may be null if the game never started.
    void RemoveHud() {
        if (relay_ && sandbox_.game.Controller() != nullptr)
            sandbox_.Controller().uiController->gameplayHud = real_;
        relay_.reset();
    }

    // After each frame: new actors, gunners and deaths, and the game state.
    void Look() {
        GameController& controller = sandbox_.Controller();
        if (PlayerController* player = controller.Player()) {
            Watch(*player, "player");
            if (PlayerDrone* drone = player->playerDrone.Get())
                Watch(*drone, "drone");
        }
        // Labels are made of the encounter, the index in it and the object's name, so "e1.0."
        // begins the label of the first enemy of the second encounter.
        for (std::size_t encounter = 0; encounter < controller.enemies.size(); ++encounter) {
            const auto& list = controller.enemies[encounter];
            for (std::size_t i = 0; i < list.size(); ++i)
                if (EnemyController* enemy = list[i].Get())
                    Watch(*enemy, "e" + std::to_string(encounter) + "." + std::to_string(i) + "." +
                                      enemy->gameObject().name());
        }
        for (Actor& actor : actors_) {
            ActorController* live = actor.actor.Get();
            // The flag gives one line per actor. It is read once a frame, so the line carries the
            // frame of the look, and it comes after lines that events wrote during that frame.
            if (live != nullptr && live->isDestroyed && !actor.destroyed) {
                actor.destroyed = true;
                Write("destroyed " + actor.label);
            }
            if (live != nullptr)
                WatchGunners(*live, actor.label);
        }
        // Only a difference between two looks is logged: a state entered and left within one frame
        // leaves no line, nor does the first look if the game is still in the menu.
        if (controller.currentGameState != state_) {
            state_ = controller.currentGameState;
            Write("state " + std::to_string(static_cast<int>(state_)));
        }
    }

private:
    struct Actor {
        Runtime::Ref<ActorController> actor;
        std::string label;
        bool destroyed = false;
    };

    // Called for every actor on each look, so known ones return early; without that each event
    // would be subscribed again every frame and logged many times over.
    void Watch(ActorController& actor, const std::string& label) {
        for (const Actor& known : actors_)
            if (known.actor.Get() == &actor)
                return;
        // An actor already destroyed when first seen starts with the flag set and so gets no
        // "destroyed" line.
        actors_.push_back({Runtime::Ref<ActorController>(&actor), label, actor.isDestroyed});
        // Vehicles and their parts are taken as they stand at this first sight; unlike gunners,
        // they are not looked for again.
        const auto vehicles = actor.Vehicles();
        for (std::size_t v = 0; v < vehicles.size(); ++v) {
            // The number is added only when an actor has several vehicles, so a single one keeps
            // the plain label and two become "label#0" and "label#1".
            const std::string name = vehicles.size() > 1 ? label + "#" + std::to_string(v) : label;
            connections_.push_back(vehicles[v]->DamageReceived.Add(
                [this, name](float hp, float armor, float damage, glm::vec3 /*point*/, bool area, bool /*ragdoll*/) {
                    // Reads like "damage player -5.00 hp 95.00 armor 0.00", with " area" at the
                    // end for area damage.
                    Write("damage " + name + " -" + Fixed(damage) + " hp " + Fixed(hp) + " armor " + Fixed(armor) +
                          (area ? " area" : ""));
                }));
            if (auto* car = vehicles[v]->gameObject().GetComponent<CarController>())
                connections_.push_back(car->ChargeStateChanged.Add(
                    [this, name](ChargeState state) { Write("charge " + name + " " + ChargeName(state)); }));
            for (const auto& part : vehicles[v]->GetCurrentDestroyableParts())
                if (DestroyablePart* each = part.Get())
                    connections_.push_back(each->destroyed.Add([this, name](DestroyablePart& gone) {
                        Write("part lost " + name + " " + gone.gameObject().name());
                    }));
        }
    }

    // Runs on each look for every live actor, which is how gunners that join later are found. A
    // gunner is known by its pointer across all actors, so it keeps the label of the actor it was
    // first seen with.
    void WatchGunners(ActorController& actor, const std::string& label) {
        for (const auto& ref : actor.gunners) {
            Gunner* gunner = ref.Get();
            if (gunner == nullptr)
                continue;
            const bool known = std::any_of(gunners_.begin(), gunners_.end(),
                                           [gunner](const Runtime::Ref<Gunner>& seen) { return seen.Get() == gunner; });
            if (known)
                continue;
            gunners_.emplace_back(gunner);
            // The raw gunner pointer is used only inside that gunner's own event, so the gunner
            // exists whenever this runs.
            connections_.push_back(gunner->Shot.Add([this, label, gunner](const WeaponData& weapon, Projectile* projectile) {
                // Leaves before the hit is cleared and before a grenade is hooked, so a grenade
                // thrown while the log is off stays out of it even if the log is turned on before
                // it explodes.
                if (!recording)
                    return;
                std::string line = "shot " + label + " " + weapon.weaponId;
                if (projectile != nullptr) {
                    line += " launches " + projectile->gameObject().name();
                    // Hooked at the moment of the throw and not at the next look, so an event in
                    // the same frame is caught as well.
                    if (auto* grenade = dynamic_cast<Grenade*>(projectile))
                        WatchGrenade(*grenade);
                } else if (const Runtime::Collider* hit = gunner->raycastHit.collider) {
                    line += " hits " + hit->gameObject().name() + " at " + At(gunner->raycastHit.point);
                    // A miss leaves the gunner's last hit in place; only a new one is written next.
                    gunner->raycastHit = {};
                } else {
                    line += " misses";
                }
                Write(line);
            }));
            connections_.push_back(gunner->OutOfAmmunition.Add([this, label] { Write("out of ammunition " + label); }));
        }
    }

    // A null actor and one that was never watched both give "nothing".
    [[nodiscard]] std::string LabelOf(const ActorController* actor) const {
        for (const Actor& known : actors_)
            if (actor != nullptr && known.actor.Get() == actor)
                return known.label;
        return "nothing";
    }

    // Numbered from 1 in the order the throws are seen; the name is what ties a grenade's later
    // lines together.
    void WatchGrenade(Grenade& grenade) {
        const std::string name = "grenade " + std::to_string(++grenades_);
        connections_.push_back(grenade.Attached.Add([this, name, &grenade](Runtime::Transform& /*node*/) {
            const VehicleController* vehicle = grenade.attachedVehicle.Get();
            Write(name + " stuck to " + LabelOf(vehicle != nullptr ? vehicle->actorController.Get() : nullptr));
        }));
        connections_.push_back(grenade.Deflected.Add([this, name] { Write(name + " thrown back"); }));
        connections_.push_back(grenade.Exploded.Add([this, name] { Write(name + " exploded"); }));
    }

    CombatSandbox& sandbox_;
    std::unique_ptr<HudRelay> relay_;
    // Means something only while the relay is installed.
    IGameplayHud* real_ = nullptr;
    GameState state_ = GameState::Menu;
    std::vector<Actor> actors_;
    std::vector<Runtime::Ref<Gunner>> gunners_;
    // The handlers capture this recorder, so their connections are kept in it and end with it.
    std::vector<Runtime::ScopedConnection> connections_;
    int grenades_ = 0;
};

// --- The sandbox ---------------------------------------------------------------------------------

CombatSandbox::CombatSandbox(const LevelData& level, std::uint64_t seed)
    : game(SandboxContent(level), ShippedTemplates()), physics_(std::make_unique<Runtime::Physics>()),
      physicsSteps_(Runtime::StepPhysicsInFixedSteps(game.host->app(), *physics_)),
      recorder_(std::make_unique<Recorder>(*this)) {
    (void)Runtime::CreateParticleRunner(game.host->world());
    // The generator is global: the same seed repeats the same draws, and a sandbox made later
    // reseeds it for any other still alive.
    Runtime::Random::Global().Seed(seed);
    // Rams may be dodged from the first level on; no advert stops the level between encounters.
    Wrappers::QvSdkWrapper::SetRemoteValues({{"dodge_mechaic_from_level", "0"}, {"interstitial_mid_level", "FALSE"}});
}

CombatSandbox::~CombatSandbox() {
    // Comes first, while the game and its interface still exist to take the real display back.
    recorder_->RemoveHud();
    recorder_.reset();
    // The time scale is global, so a value left over from the fight would carry into the next
    // test.
    Runtime::Time::SetTimeScale(1.0f);
}

bool CombatSandbox::ToMenu() {
    // On failure the save is left alone and no frame is stepped.
    if (!game.Start())
        return false;
    SaveData& save = game.Save();
    // The second level of the first world (every one is the sandbox's): past the first level's
    // finger hint; the weapon, boss, base and dodge hints seen; the drone bought.
    save.currentLevel = 1;
    save.currentLevelOverall = 1;
    save.wasChangeWeaponHint = true;
    save.wasBossHint = true;
    save.wasBaseHint = true;
    save.wasDriverHint = true;
    save.wasDodgeHint = true;
    save.hasDroneUpgrade = true;
    // After the start, because the interface must exist, and before the first frame, so that
    // display calls from that frame on are logged.
    recorder_->InstallHud();
    // Also lays out the interface, which has to be in place before the menu is clicked.
    Frames(1);
    return true;
}

bool CombatSandbox::TapToPlay() {
    // Runs no frame itself, so the effect of the click shows in the frames the caller steps next.
    // False if there is no event system or the click fails.
    auto* events = game.host->world().FindObjectOfType<Runtime::UI::EventSystem>();
    return events != nullptr && Runtime::UI::UiDriver(*events).Click("Canvas/MenuHud/TapToPlay");
}

bool CombatSandbox::Start() {
    if (!ToMenu() || !TapToPlay())
        return false;
    // Gives the game up to 1200 frames after the tap to get from the menu into the fight.
    return FramesUntil([this] { return Controller().currentGameState == GameState::Playing; }, 1200);
}

bool CombatSandbox::StartEndlessFight() {
    if (!Start())
        return false;
    VehicleController* car = Player().FirstVehicle();
    if (car == nullptr)
        return false;
    // Both the full and the current hit points are raised, so the car still counts as undamaged.
    car->hp = car->currentHp = 1'000'000'000;
    // Presses at (540, 1152), on the middle line and a little above half height.
    FingerDown({kScreen.x * 0.5f, kScreen.y * 0.6f});
    const std::vector<EnemyController*> enemies = Controller().EncounterEnemies(0);
    if (!enemies.empty() && enemies.front() != nullptr)
        if (const VehicleController* first = enemies.front()->FirstVehicle())
            if (const Runtime::Transform* aim = first->GetShootingTarget())
                (void)DragCrosshairTo(aim->position(), 20);
    // Turned off only now, so the lines from the start of the level stay in the log.
    SetRecording(false);
    Frames(60);
    // Checked again, since the fight could have ended during the frames above.
    return Controller().currentGameState == GameState::Playing;
}

// The order within a turn matters: the game moves first, then the interface is laid out for the
// sandbox's screen, then the recorder sees the result. Stepping one frame at a time keeps the
// recorder from passing over a frame.
void CombatSandbox::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        game.host->RunFrames(1);
        (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), kScreen);
        recorder_->Look();
    }
}

// The condition is tested after each frame, never before the first, so one that already holds
// still costs a frame. With a limit of zero the answer is false without a test.
bool CombatSandbox::FramesUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Frames(1);
        if (condition())
            return true;
    }
    return false;
}

void CombatSandbox::FingerDown(glm::vec2 screen) {
    // Remembered because drags move on from this point and the release happens at the last one.
    pointer_ = screen;
    fingerDown_ = true;
    game.host->PointerDown(screen);
    Frames(1);
}

bool CombatSandbox::DragCrosshairTo(glm::vec3 world, int frames, float tolerance) {
    IGameInput* input = Controller().uiController->gameplayHud->Input();
    // Without a finger down no frame is run, so a caller looping on this would not advance the
    // game.
    if (input == nullptr || !fingerDown_)
        return false;
    for (int i = 0; i < frames; ++i) {
        // Projected anew each frame, since the camera may move while the finger is dragged.
        const glm::vec3 target = OnScreen(world);
        const glm::vec2 gap = glm::vec2(target) - glm::vec2(input->GetCurrentPoint());
        // The crosshair moves twice as far as the finger (the input's multiplier).
        pointer_ += gap * 0.5f;
        // With the crosshair 100 pixels left of the target the finger moves 50 to the right, which
        // carries the crosshair the full 100; later frames correct what the camera's motion adds.
        game.host->PointerMove(pointer_);
        Frames(1);
    }
    // Measured again after the last frame, because the gap in the loop was taken before the final
    // move had its effect.
    const glm::vec2 gap = glm::vec2(OnScreen(world)) - glm::vec2(input->GetCurrentPoint());
    return glm::length(gap) <= tolerance;
}

void CombatSandbox::FingerUp() {
    fingerDown_ = false;
    game.host->PointerUp(pointer_);
    Frames(1);
}

void CombatSandbox::Tap(glm::vec3 world) {
    // There is one pointer, so a held finger is lifted first. The finger is up afterwards, and a
    // caller that was aiming has to press again.
    if (fingerDown_)
        FingerUp();
    // Projected after the lift, which ran a frame that may have moved the camera. The release
    // below uses this same point even if the world point has moved on screen since.
    const glm::vec2 screen(OnScreen(world));
    game.host->PointerDown(screen);
    Frames(1);
    game.host->PointerUp(screen);
    Frames(1);
}

bool CombatSandbox::Fight(int maxFrames, const std::vector<std::size_t>& order) {
    GameController& controller = Controller();
    // Remembered so that the loop stops once the flow goes on to another encounter, instead of
    // fighting that one too.
    const int encounter = controller.currentEncounter;
    const auto enemies = controller.EncounterEnemies(encounter);
    // The given order comes first and the enemies it leaves out follow in their own order: {2, 0}
    // with four enemies becomes 2, 0, 1, 3. An index past the end is skipped when the target is
    // picked.
    std::vector<std::size_t> sequence = order;
    for (std::size_t i = 0; i < enemies.size(); ++i)
        if (std::find(sequence.begin(), sequence.end(), i) == sequence.end())
            sequence.push_back(i);
    const auto allGone = [&] {
        // True for an encounter without enemies, which therefore counts as won.
        return std::all_of(enemies.begin(), enemies.end(), [](const EnemyController* e) { return e->isDestroyed; });
    };
    // The limit counts turns of this loop. A turn that taps a grenade runs two frames, or three if
    // a held finger is lifted first, and one that presses and drags runs two.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (controller.currentEncounter != encounter || controller.currentGameState != GameState::Playing)
            break;
        // Grenades come before aiming. The tap leaves the finger up, so the first turn with none
        // stuck presses again further down.
        if (const auto stuck = StuckGrenades(); !stuck.empty()) {
            Tap(stuck.front()->transform().position());
            continue;
        }
        EnemyController* target = nullptr;
        // Chosen afresh every turn, so the crosshair goes on to the next enemy as soon as one is
        // destroyed.
        for (std::size_t index : sequence)
            if (index < enemies.size() && !enemies[index]->isDestroyed) {
                target = enemies[index];
                break;
            }
        Runtime::Transform* aim = target != nullptr && target->FirstVehicle() != nullptr
                                      ? target->FirstVehicle()->GetShootingTarget()
                                      : nullptr;
        // With nothing to aim at a frame still has to run, or the game could not go on to its next
        // state.
        if (aim == nullptr) {
            Frames(1);
            continue;
        }
        if (!fingerDown_)
            FingerDown({kScreen.x * 0.5f, kScreen.y * 0.35f});
        (void)DragCrosshairTo(aim->position(), 1);
    }
    // Depends on the enemies alone and not on why the loop ended.
    return allGone();
}

PlayerDrone* CombatSandbox::Drone() const { return Player().playerDrone.Get(); }

Runtime::Camera& CombatSandbox::Camera() const { return *Controller().cameraController->gameCamera(); }

// Covers all encounters, not only the current one, and includes destroyed enemies whose objects
// still exist.
std::vector<EnemyController*> CombatSandbox::Enemies() const {
    std::vector<EnemyController*> all;
    for (const auto& list : Controller().enemies)
        for (const auto& enemy : list)
            if (EnemyController* live = enemy.Get())
                all.push_back(live);
    return all;
}

glm::vec3 CombatSandbox::OnScreen(glm::vec3 world) const { return Camera().WorldToScreenPoint(world); }

std::vector<Grenade*> CombatSandbox::StuckGrenades() const {
    std::vector<Grenade*> stuck;
    // Searches the whole world on each call. A grenade thrown back or exploded is left out, so it
    // is not tapped again.
    for (Grenade* grenade : game.host->world().FindObjectsOfType<Grenade>())
        if (grenade->canBeDeflected && !grenade->deflected && !grenade->exploded)
            stuck.push_back(grenade);
    return stuck;
}

int CombatSandbox::ProjectilesInFlight() const {
    int count = 0;
    // Both kinds are given their end when launched; in flight is until they explode.
    for (Projectile* projectile : game.host->world().FindObjectsOfType<Projectile>()) {
        // The two kinds keep separate exploded flags, hence the casts; a projectile of neither
        // kind is not counted.
        if (auto* missile = dynamic_cast<Missile*>(projectile))
            count += missile->exploded ? 0 : 1;
        else if (auto* grenade = dynamic_cast<Grenade*>(projectile))
            count += grenade->exploded ? 0 : 1;
    }
    return count;
}

// The live list, not a copy: frames stepped later add to it and may invalidate iterators into it.
const std::vector<std::string>& CombatSandbox::Log() const { return recorder_->lines; }

std::string CombatSandbox::LogText() const {
    std::string text;
    for (const std::string& line : recorder_->lines)
        text += line + "\n";
    return text;
}

// Compares against the whole line, frame number included, so "damage" finds both the actors' lines
// and the "hud damage" ones, and an empty part finds every line.
std::vector<std::string> CombatSandbox::LogLines(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& line : recorder_->lines)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

void CombatSandbox::SetRecording(bool recording) { recorder_->recording = recording; }

// Draws the scene as the last frame left it, without stepping the game. The interface list is
// passed by pointer, so it has to live until Render returns. If no pixels can be read back, the
// image is empty.
Runtime::Image CombatSandbox::Draw(Runtime::IRenderer& renderer, glm::vec2 size) const {
    Runtime::UI::UiDrawList list;
    Runtime::UI::Canvas::DrawAll(game.host->world(), size, list);
    Runtime::SceneRenderer scene(renderer);
    scene.Render(game.host->world(), &list);
    return renderer.ReadPixels().value_or(Runtime::Image{});
}

} // namespace GameTesting
