/*
 * Drives a PlayerController through a running test world and judges it largely by the order of the
 * lines that recording gunners, flow and display append to one shared log. The fixture puts a car
 * with two gunners under the player and gives it a camera and a scripted finger. A test arranges
 * the scene, calls Start to initialise the player and empty the log, then moves the finger and
 * steps frames, or calls the player's handlers directly. Finger changes are noticed as differences
 * between updates, so a press and its release need a step between them. Tests that loop over cases
 * share one world and must undo what each case changed.
 */
#include "game/actors/PlayerController.h"

#include "game/GameLayers.h"
#include "game/IGameInput.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/enemies/CarController.h"
#include "game/weapons/Grenade.h"
#include "runtime/anim/AnimationController.h"
#include "runtime/fx/Haptics.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/render/Camera.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "tests/game/support/ActorFakes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Game {
namespace {

using GameTesting::CallLog;
using GameTesting::FakeGameController;
using GameTesting::RecordingGunner;
using GameTesting::RecordingHud;

// Fills just the fields the tests lean on and leaves the others at their defaults. With a damage
// modifier of 1 the plain damage, 10 or 40, shows up unchanged as the top of the displayed range.
WeaponData Weapon(const std::string& id, std::int32_t damage = 10) {
    WeaponData weapon;
    weapon.weaponId = id;
    weapon.damage = damage;
    weapon.damageModifier = 1.0f;
    weapon.rateOfFire = 0.2f;
    return weapon;
}

// The player's car in front of a camera that looks along +z, with two gunners ("ak" and
// "shotgun"), a flow in `Playing`, a recording display and a scripted finger.
class PlayerControllerTest : public ::testing::Test {
public:
    PlayerControllerTest() : stepping(Runtime::StepPhysicsInFixedSteps(host.app(), physics)), game(log), hud(log) {
        game.hud = &hud;
        game.config.playerDefaultWeapon = "ak";
        // The 0.75 gives the lower end of the damage range sent to the display: 40 x 0.75 = 30,
        // hence "30..40" for the shotgun.
        game.config.dmgUpgrades = {Upgrade{0, 1.0f, 0.75f}};
        camera = &host.world().CreateGameObject("Camera").AddComponent<Runtime::Camera>();

        Runtime::GameObject& object = host.world().CreateGameObject("Player");
        player = &object.AddComponent<PlayerController>();
        player->hitLayerMask = LayerBit(Layers::EnemyVehicle) | LayerBit(Layers::Default);
        Runtime::GameObject& body = host.world().CreateGameObject("Car");
        body.transform().SetParent(&object.transform(), false);
        body.transform().SetPosition({0, -5, 0});
        car = &body.AddComponent<CarController>();
        // The order counts: ak becomes the first gunner, the one an unknown weapon id falls back
        // to and the one that is moved onto the car's mount.
        ak = &AddGunner(body, Weapon("ak", 10));
        shotgun = &AddGunner(body, Weapon("shotgun", 40));
    }

    // Nothing registers the gunner with the player. Sitting below the car is enough for the
    // player's Initialize to find it.
    RecordingGunner& AddGunner(Runtime::GameObject& parent, const WeaponData& weapon) {
        Runtime::GameObject& object = host.world().CreateGameObject("Gunner " + weapon.weaponId);
        object.transform().SetParent(&parent.transform(), false);
        auto& gunner = object.AddComponent<RecordingGunner>();
        gunner.weaponData = weapon;
        gunner.log = &log;
        return gunner;
    }

    Runtime::GameObject& AddTarget(glm::vec3 position, int layer = Layers::EnemyVehicle) {
        Runtime::GameObject& target = host.world().CreateGameObject("Target");
        target.transform().SetPosition(position);
        target.SetLayer(layer);
        target.AddComponent<Runtime::BoxCollider>().SetSize({1, 1, 1});
        return target;
    }

    // Initialize writes to the log itself, for example when it switches to the default weapon, so
    // the log is emptied last and a test sees only its own calls. Whatever Initialize has to pick
    // up, such as mounts or driver paths, must be set before this.
    void Start() {
        player->Initialize(&game, false);
        player->SetReferences(&input, camera);
        log.clear();
    }

    // Goes through the camera's own projection, so the ray cast back from that screen point passes
    // through the given world point.
    void PointAt(glm::vec3 world) { input.currentPoint = camera->WorldToScreenPoint(world); }

    // Without this only the selected weapon's gunner stays active, so tests that watch both
    // gunners call it before Start.
    void UseAllGunners() { player->useAllGunners = true; }
    void Step(int frames = 1) { host.RunFrames(frames); }
    // Frames until one physics step has run.
    void PhysicsStep() {
        // A frame need not contain a physics step, so the wait is on the fixed clock moving, with
        // a limit of 10. A failed ASSERT leaves only this helper; the calling test carries on.
        const double before = Runtime::Time::fixedTime();
        ASSERT_TRUE(host.RunUntil([&] { return Runtime::Time::fixedTime() > before; }, 10));
    }
    // The car free for a new dodge, whatever the last one left running.
    void ResetCar() {
        // The flag is lowered by hand because a car still marked as charging starts no new dodge,
        // and with its routines stopped none of them can lower it later.
        car->StopAllRoutines();
        car->isCharging = false;
    }
    // The log's lines that begin with one of the prefixes, in order.
    [[nodiscard]] CallLog Only(std::initializer_list<std::string_view> prefixes) const {
        CallLog kept;
        for (const auto& line : log)
            for (const auto prefix : prefixes)
                if (line.starts_with(prefix)) {
                    kept.push_back(line);
                    // A line that fits several prefixes is kept once.
                    break;
                }
        return kept;
    }

    Runtime::TestHost host;
    Runtime::Physics physics;
    // Declared after host and physics because it is built from both; members are destroyed in
    // reverse, so the connection goes while they still exist.
    Runtime::ScopedConnection stepping;
    // Must stay above game and hud, which are handed this log when they are constructed.
    CallLog log;
    FakeGameController game;
    RecordingHud hud;
    NullGameInput input;
    Runtime::Camera* camera = nullptr;
    PlayerController* player = nullptr;
    CarController* car = nullptr;
    RecordingGunner* ak = nullptr;
    RecordingGunner* shotgun = nullptr;
};

// --- Aim --------------------------------------------------------------------------------------

TEST(PlayerControllerAimTest, TheNearestHitIsTheAimAndTheFirstOfEqualDistancesStays) {
    struct Case {
        std::vector<float> distances;
        std::size_t expected;
    };
    // An empty list also gives 0, which is no valid index into it, so a caller has to check that
    // there was a hit before using the result.
    const Case cases[] = {
        {{3, 1, 2}, 1}, {{2, 2}, 0}, {{5, 1, 1}, 1}, {{4}, 0}, {{}, 0},
    };
    for (const auto& [distances, expected] : cases) {
        std::vector<Runtime::PhysicsHit> hits(distances.size());
        for (std::size_t i = 0; i < hits.size(); ++i)
            hits[i].distance = distances[i];
        EXPECT_EQ(PlayerController::NearestHit(hits), expected) << distances.size();
    }
}

TEST_F(PlayerControllerTest, AimsAtTheNearestOfSeveralBodiesUnderTheCrosshair) {
    UseAllGunners();
    // The nearest body on a hit layer is created between the two farther ones, so taking the first
    // or the last one found would fail.
    Runtime::GameObject& far = AddTarget({0, 0, 30});
    Runtime::GameObject& near = AddTarget({0, 0, 10});
    AddTarget({0, 0, 20});
    AddTarget({0, 0, 5}, Layers::PlayerVehicle); // not on the hit layers
    Start();
    PointAt({0, 0, 10});
    input.dragging = true;
    Step(2);
    EXPECT_EQ(ak->lastTargetNode, &near.transform());
    // The box is one unit wide and centred at z 10, so the ray meets its near face at 9.5.
    EXPECT_NEAR(ak->lastTarget.z, 9.5f, 0.01f);
    EXPECT_EQ(player->raycastHit.transform, &near.transform());
    EXPECT_EQ(shotgun->lastTargetNode, &near.transform());
    EXPECT_NE(ak->lastTargetNode, &far.transform());
}

TEST_F(PlayerControllerTest, AMissAimsFiftyUnitsAlongTheCameraRayAndKeepsThePreviousHit) {
    UseAllGunners();
    Runtime::GameObject& target = AddTarget({0, 0, 10});
    Start();
    PointAt({0, 0, 10});
    input.dragging = true;
    Step(2);
    ASSERT_EQ(player->raycastHit.transform, &target.transform());

    PointAt({0, 30, 40}); // above the target: nothing there
    const Runtime::Ray ray = camera->ScreenPointToRay({input.currentPoint.x, input.currentPoint.y});
    // Remembered to show that the gunner fired again after the finger moved; otherwise lastTarget
    // could be a leftover from the hit.
    const int shots = ak->shots;
    Step(2);
    EXPECT_GT(ak->shots, shots);
    // The ray's origin and direction were taken before stepping, so this is the point the player
    // should work out for itself from the same finger position.
    const glm::vec3 expected = ray.origin + 50.0f * ray.direction;
    EXPECT_NEAR(ak->lastTarget.x, expected.x, 1e-4f);
    EXPECT_NEAR(ak->lastTarget.y, expected.y, 1e-4f);
    EXPECT_NEAR(ak->lastTarget.z, expected.z, 1e-4f);
    // A miss does not clear the stored hit, so point and node can disagree: the gunner aims at the
    // empty spot on the ray but is still given the node of the last body hit.
    EXPECT_EQ(player->raycastHit.transform, &target.transform());
    EXPECT_EQ(ak->lastTargetNode, &target.transform());

    // The remembered node gone, the gunners get no node rather than a dangling one.
    Runtime::Destroy(&target);
    Step(2);
    EXPECT_EQ(ak->lastTargetNode, nullptr);
}

TEST_F(PlayerControllerTest, OnlyGunnersThatArePresentActiveEnabledAndAliveAim) {
    UseAllGunners();
    Start();
    input.dragging = true;
    shotgun->SetEnabled(false);
    Step(2);
    EXPECT_GT(ak->shots, 0);
    EXPECT_EQ(shotgun->shots, 0);

    shotgun->SetEnabled(true);
    // The shotgun is enabled and active again, so from here only its body's part, reached through
    // gunnerTransform, can hold it back by being at 0 hit points.
    Runtime::GameObject& body = host.world().CreateGameObject("Body");
    body.transform().SetParent(&shotgun->transform(), false);
    shotgun->gunnerTransform = &body.transform();
    auto& part = body.AddComponent<DestroyablePart>();
    shotgun->Initialize();
    part.hp = 0;
    Step(2);
    EXPECT_EQ(shotgun->shots, 0);

    ak->gameObject().SetActive(false);
    // The ak has been firing since the start of the test and its count only grows, so the check
    // compares with the count at the moment it was switched off.
    const int shots = ak->shots;
    Step(2);
    EXPECT_EQ(ak->shots, shots);
}

// --- Firing and the finger --------------------------------------------------------------------

TEST_F(PlayerControllerTest, FiresOnlyWhilePlayingAndTellsTheWeaponTheFingerIsUpOtherwise) {
    Start();
    input.dragging = true;
    // The finger stays down through all these states, yet the weapon must be told the opposite, so
    // a held finger cannot start a shot outside play.
    for (const GameState state : {GameState::Menu, GameState::LoadingEncounter, GameState::EncounterEnd,
                                  GameState::LevelEnd}) {
        game.state = state;
        log.clear();
        Step(3);
        EXPECT_EQ(ak->shots, 0) << static_cast<int>(state);
        // all_of is true for an empty range and the failure message reads the first line, so the
        // log must be known to hold something.
        ASSERT_FALSE(log.empty());
        EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](const auto& line) { return line == "ak finger up"; }))
            << log.front();
    }
    game.state = GameState::Playing;
    Step(2);
    EXPECT_GT(ak->shots, 0);
    EXPECT_EQ(shotgun->shots, 0); // one weapon at a time
}

// An emptied magazine refills after its cool-down in the firing step when every gunner fires at
// once (no weapon switch would ever refill it); a switched weapon waits for its switch.
TEST_F(PlayerControllerTest, AllGunnersFiringRefillTheirMagazinesAfterTheCoolDown) {
    for (const bool allGunners : {true, false}) {
        SCOPED_TRACE(allGunners);
        player->useAllGunners = allGunners;
        Start();
        // The magazine is used up, 10 of 10, and the last reload lies 2 seconds back against a
        // cool-down of 1, so a refill is due in both rounds and useAllGunners alone decides
        // whether it happens.
        ak->weaponData.bullets = 10;
        ak->weaponData.coolDownTime = 1.0f;
        ak->shotsDone = 10;
        ak->lastReloadTime = static_cast<float>(Runtime::Time::time()) - 2.0f;
        input.dragging = true;
        Step(2);
        EXPECT_EQ(ak->shotsDone, allGunners ? 0 : 10);
        // Lifting the finger for a frame gives the second round a fresh press instead of one held
        // over from the first.
        input.dragging = false;
        Step(1);
    }
}

TEST_F(PlayerControllerTest, FingerEdgesRestartTheDelayAndFeedTheRing) {
    // Long enough that no shot falls into the few steps below, which leaves the log with nothing
    // but the lines of the finger's edges.
    ak->startFireDelay = 0.5f;
    Start();
    input.dragging = true;
    PhysicsStep();
    const float end = ak->GetShotDelayEndTime();
    ASSERT_GE(log.size(), 3u);
    // The delay is reset before the ring is told about it, because the ring's end time comes from
    // the restarted delay: the value read back after the step is the one that was sent.
    EXPECT_EQ(log[0], "ak reset delay");
    EXPECT_EQ(log[1], "ak finger down");
    EXPECT_EQ(log[2], "hud delay " + GameTesting::Number(end) + " 0.5");

    log.clear();
    Step(2);
    EXPECT_TRUE(log.empty()); // held: no new edge

    input.dragging = false;
    PhysicsStep();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "ak finger up");
    // On release the ring gets 1 in place of the weapon's own 0.5. Its end time depends on the
    // clock, so only the start and the end of the line are compared.
    EXPECT_EQ(log[1].rfind("hud delay ", 0), 0u);
    EXPECT_TRUE(log[1].ends_with(" 1"));
}

// --- Weapon switch ----------------------------------------------------------------------------

TEST_F(PlayerControllerTest, InitializeSwitchesToTheDefaultWeaponWithItsDamageRange) {
    // Called directly rather than through Start, which would wipe the very display line this test
    // looks for.
    player->Initialize(&game, false);
    EXPECT_TRUE(ak->gameObject().activeSelf());
    EXPECT_FALSE(shotgun->gameObject().activeSelf());
    EXPECT_EQ(player->lastGunner.Get(), ak);
    // 10 x 0.75 = 7.5, to the even neighbour.
    EXPECT_NE(std::find(log.begin(), log.end(), "hud weapon ak 8..10"), log.end());
}

TEST_F(PlayerControllerTest, SwitchingWeapons) {
    struct Case {
        const char* name;
        // Runs after Start, when ak is the active weapon, and before the log is emptied, so
        // switches made here leave no lines in the expected calls.
        std::function<void(PlayerControllerTest&)> arrange;
        std::string weaponId;
        std::string active;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"known id", [](auto&) {}, "shotgun", "shotgun",
         {"ak disable", "shotgun reset delay", "hud weapon shotgun 30..40"}},
        {"unknown id takes the first gunner", [](auto& t) { t.player->SwitchWeapon("shotgun"); }, "laser", "ak",
         {"shotgun disable", "ak reset delay", "hud weapon ak 8..10"}},
        {"unknown id skips empty entries",
         [](auto& t) {
             t.player->gunners.insert(t.player->gunners.begin(), Runtime::Ref<Gunner>());
             t.player->SwitchWeapon("shotgun");
         },
         "laser", "ak", {"shotgun disable", "ak reset delay", "hud weapon ak 8..10"}},
        {"a weapon that cannot be enabled is not switched to",
         [](auto& t) {
             // Magazine used up, 10 of 10, and the reload stamped now with 5 seconds to wait: the
             // shotgun cannot be enabled. The expected calls are empty because the check comes
             // before ak is disabled, so the player is never left without a weapon.
             t.shotgun->weaponData.bullets = 10;
             t.shotgun->shotsDone = 10;
             t.shotgun->weaponData.coolDownTime = 5.0f;
             t.shotgun->lastReloadTime = static_cast<float>(Runtime::Time::time());
         },
         "shotgun", "ak", {}},
        {"no damage-upgrade rows: minimum = maximum", [](auto& t) { t.game.config.dmgUpgrades.clear(); }, "shotgun",
         "shotgun", {"ak disable", "shotgun reset delay", "hud weapon shotgun 40..40"}},
        {"finger down: the new weapon hears it", [](auto& t) { t.input.dragging = true; }, "shotgun", "shotgun",
         {"ak disable", "shotgun reset delay", "hud weapon shotgun 30..40", "shotgun finger down", "hud delay"}},
    };
    for (const auto& c : cases) {
        Start();
        c.arrange(*this);
        log.clear();
        player->SwitchWeapon(c.weaponId);
        EXPECT_EQ(player->lastGunner->weaponData.weaponId, c.active) << c.name;
        std::vector<std::string> calls = log;
        // The ring's line carries an end time that depends on the clock, so it is cut down to its
        // fixed beginning before the lists are compared.
        for (auto& call : calls)
            if (call.rfind("hud delay", 0) == 0)
                call = "hud delay";
        EXPECT_EQ(calls, c.calls) << c.name;
        // All cases share one fixture, so what any arrange step may have changed is put back.
        // Clearing the gunners also drops the empty entry one case inserts, and the next Start
        // collects them anew from the hierarchy.
        input.dragging = false;
        game.config.dmgUpgrades = {Upgrade{0, 1.0f, 0.75f}};
        shotgun->weaponData = Weapon("shotgun", 40);
        shotgun->shotsDone = 0;
        player->gunners.clear();
    }
}

TEST_F(PlayerControllerTest, WithoutGunnersASwitchDoesNothing) {
    Runtime::Destroy(&ak->gameObject());
    Runtime::Destroy(&shotgun->gameObject());
    // Gives the destruction a frame to go through before Start looks for gunners below the car.
    Step();
    Start();
    player->SwitchWeapon("ak");
    EXPECT_EQ(player->lastGunner.Get(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(PlayerControllerTest, AnEmptyMagazineSwitchesToTheDefaultWeapon) {
    Start();
    player->SwitchWeapon("shotgun");
    // Raising the event directly saves emptying a real magazine. The switch before it matters:
    // with ak still active the final check would pass without any reaction.
    shotgun->OutOfAmmunition.Raise();
    EXPECT_EQ(player->lastGunner.Get(), ak);
}

TEST_F(PlayerControllerTest, EachShotPulsesRefreshesTheButtonAndCountsForMissions) {
    Start();
    // The record is shared by the whole process and may hold pulses from earlier work, which would
    // upset the exact counts below.
    Runtime::Haptics::ClearRecorded();
    player->SwitchWeapon("shotgun");
    log.clear();
    shotgun->InvokeOnShot(nullptr);
    EXPECT_EQ(log, (CallLog{"hud refresh shotgun", "mission 11 +1", "mission 7 +1 shotgun"}));
    ASSERT_EQ(Runtime::Haptics::Recorded().size(), 1u);
    EXPECT_EQ(Runtime::Haptics::Recorded()[0], Runtime::HapticType::LightImpact);

    // The setting is read at each shot: the second shot adds no pulse, and the count stays at 1
    // without a new Start.
    game.save.vibrations = false;
    shotgun->InvokeOnShot(nullptr);
    EXPECT_EQ(Runtime::Haptics::Recorded().size(), 1u);
}

// --- Dodge ------------------------------------------------------------------------------------

TEST_F(PlayerControllerTest, ReleasingTheFingerDodgesOnlyWhileTheEnemyWindsUpOrLunges) {
    struct Case {
        ChargeState state;
        bool dodges;
    };
    const Case cases[] = {{ChargeState::None, false},       {ChargeState::Start, true},
                          {ChargeState::Positioned, true}, {ChargeState::Hit, false},
                          {ChargeState::Back, false},      {ChargeState::Finished, false}};
    // The hint counts as already shown, so the tutorial stays out of the way and only the charge
    // state decides.
    game.save.wasDodgeHint = true;
    Start();
    for (const auto& [state, dodges] : cases) {
        ResetCar();
        // These states do not form complete rams, so a dodge from the previous case would still be
        // marked and has to be cleared by hand.
        player->wasDodge = false;
        player->OnEnemyCarChargeStateChanged(state);
        // The press needs a frame of its own: a finger set down and lifted between two frames
        // would never be seen as a release.
        input.dragging = true;
        Step();
        input.dragging = false;
        Step();
        EXPECT_EQ(player->wasDodge, dodges) << static_cast<int>(state);
    }
}

TEST_F(PlayerControllerTest, DodgedShowsOnlyWhenTheRamFinishesAfterADodgeWithoutAHit) {
    struct Case {
        const char* name;
        std::vector<ChargeState> before; // then the finger is lifted
        std::vector<ChargeState> after;
        bool dodged;
    };
    using S = ChargeState;
    // The finger is lifted after the last state in the first list. In "no dodge" that state is
    // Back, where a release does nothing; in "hit after all" the dodge does start, but the Hit
    // that follows takes the message away.
    const Case cases[] = {
        {"dodged", {S::Start, S::Positioned}, {S::Back, S::Finished}, true},
        {"dodged while winding up", {S::Start}, {S::Positioned, S::Back, S::Finished}, true},
        {"hit after all", {S::Start, S::Positioned}, {S::Hit, S::Back, S::Finished}, false},
        {"no dodge", {S::Start, S::Positioned, S::Back}, {S::Finished}, false},
    };
    game.save.wasDodgeHint = true;
    Start();
    for (const auto& c : cases) {
        ResetCar();
        log.clear();
        for (const ChargeState state : c.before)
            player->OnEnemyCarChargeStateChanged(state);
        input.dragging = true;
        Step();
        input.dragging = false;
        Step();
        for (const ChargeState state : c.after)
            player->OnEnemyCarChargeStateChanged(state);
        const bool shown = std::find(log.begin(), log.end(), "hud message dodged") != log.end();
        EXPECT_EQ(shown, c.dodged) << c.name;
        // Every sequence ends in Finished, and the mark must be down by then whether or not the
        // message was shown, or the next ram would count a dodge that belonged to this one.
        EXPECT_FALSE(player->wasDodge) << c.name;
    }
}

TEST_F(PlayerControllerTest, TheFirstLungeShowsTheDodgeHintAndTheDodgeEndsIt) {
    Start();
    player->OnEnemyCarChargeStateChanged(ChargeState::Start);
    EXPECT_TRUE(log.empty());
    player->OnEnemyCarChargeStateChanged(ChargeState::Positioned);
    // The filter drops the gunners' own lines but keeps those of the flow, so this also proves
    // that showing the hint saves nothing yet: a player who never dodges will see it again.
    EXPECT_EQ(Only({"flow", "hud hide", "hud show"}), CallLog{"hud show dodge hint"});
    EXPECT_TRUE(player->isDodgeTutorial);

    input.dragging = true;
    Step();
    log.clear();
    input.dragging = false;
    Step();
    // The dodge itself marks the hint as done and saves it, and only then is the hint taken off
    // the display.
    EXPECT_EQ(Only({"flow", "hud hide", "hud show"}), (CallLog{"flow save", "hud hide dodge hint"}));
    EXPECT_TRUE(game.save.wasDodgeHint);
    EXPECT_FALSE(player->isDodgeTutorial);

    // Saved: later lunges show no hint.
    log.clear();
    // Finishing the first ram lets the next Positioned count as a new lunge.
    player->OnEnemyCarChargeStateChanged(ChargeState::Finished);
    player->OnEnemyCarChargeStateChanged(ChargeState::Positioned);
    EXPECT_EQ(std::count(log.begin(), log.end(), "hud show dodge hint"), 0);
}

TEST_F(PlayerControllerTest, ADestroyedPlayerNeitherAimsNorDodges) {
    game.save.wasDodgeHint = true;
    Start();
    // A held finger would fire and its release in Positioned would dodge, as the tests above show,
    // so this flag alone has to stop both.
    player->isDestroyed = true;
    player->OnEnemyCarChargeStateChanged(ChargeState::Positioned);
    input.dragging = true;
    Step();
    input.dragging = false;
    Step();
    EXPECT_FALSE(player->wasDodge);
    EXPECT_EQ(ak->shots, 0);
}

// --- Grenade tap --------------------------------------------------------------------------------

class GrenadeTapTest : public PlayerControllerTest {
protected:
    // A grenade at `position` with its tap collider on `layer` below it.
    Grenade& AddGrenade(glm::vec3 position, int layer = Layers::Clickable) {
        Runtime::GameObject& object = host.world().CreateGameObject("Grenade");
        object.transform().SetPosition(position);
        auto& grenade = object.AddComponent<Grenade>();
        // The collider sits on a child object, so the ray reports "Tap" and the grenade has to be
        // looked up from there through the parents.
        Runtime::GameObject& tap = host.world().CreateGameObject("Tap");
        tap.transform().SetParent(&object.transform(), false);
        tap.SetLayer(layer);
        tap.AddComponent<Runtime::SphereCollider>();
        return grenade;
    }

    // Raises the pointer event directly, so the player's handler has finished when this returns
    // and results can be checked without stepping a frame.
    void Tap(glm::vec3 world) { input.PointerDown.Raise(camera->WorldToScreenPoint(world)); }
};

TEST_F(GrenadeTapTest, TappingAStuckGrenadeThrowsItBack) {
    Grenade& grenade = AddGrenade({0, 0, 15});
    grenade.canBeDeflected = true;
    int deflected = 0;
    auto connection = grenade.Deflected.Add([&] { ++deflected; });
    Start();
    Step();
    Tap({0, 0, 15});
    EXPECT_EQ(deflected, 1);
    EXPECT_TRUE(grenade.deflected);
    EXPECT_EQ(player->raycastHit.transform->gameObject().name(), "Tap");
    // The second tap lands on the same grenade, but one that has been thrown back cannot be thrown
    // back again, so the count stays at 1.
    Tap({0, 0, 15});
    EXPECT_EQ(deflected, 1);
}

TEST_F(GrenadeTapTest, TapsThatFindNoStuckGrenadeDoNothing) {
    Grenade& flying = AddGrenade({0, 0, 15}); // not stuck yet
    Grenade& elsewhere = AddGrenade({5, 0, 15}, Layers::EnemyVehicle);
    elsewhere.canBeDeflected = true;
    Start();
    Step();
    // Three different misses follow: a grenade on the right layer that is not stuck, a stuck one
    // whose collider is not on the Clickable layer, and empty space.
    Tap({0, 0, 15});
    Tap({5, 0, 15});
    Tap({-5, 0, 15});
    EXPECT_FALSE(flying.deflected);
    EXPECT_FALSE(elsewhere.deflected);

    // Without a camera the tap is ignored.
    flying.canBeDeflected = true;
    // The grenade is now stuck and a tap would throw it back, so only the missing camera can
    // prevent it. Tap still works out its screen point with the fixture's own camera.
    player->SetReferences(&input, nullptr);
    Tap({0, 0, 15});
    EXPECT_FALSE(flying.deflected);
}

TEST_F(GrenadeTapTest, ADestroyedPlayerDropsItsPointerSubscription) {
    Start();
    EXPECT_EQ(input.PointerDown.Count(), 1u);
    // The input belongs to the fixture and outlives the player, so a subscription left behind
    // would call into a destroyed object at the next tap.
    Runtime::Destroy(&player->gameObject());
    Step();
    EXPECT_EQ(input.PointerDown.Count(), 0u);
}

// --- Losses, triggers, armour -------------------------------------------------------------------

TEST_F(PlayerControllerTest, ASkipTriggerReachesTheFlowAndOtherTriggersDoNot) {
    Start();
    Runtime::GameObject& skip = AddTarget({0, 0, 50}, Layers::SkipEncounter);
    Runtime::GameObject& other = AddTarget({0, 0, 60}, Layers::Default);
    // The handler is called directly, without moving anything into the triggers. Both are the same
    // kind of box, so the layer is what decides which one reaches the flow.
    player->HandleTriggerContact(*skip.GetComponent<Runtime::Collider>());
    player->HandleTriggerContact(*other.GetComponent<Runtime::Collider>());
    EXPECT_EQ(log, CallLog{"flow skip encounter"});
}

TEST_F(PlayerControllerTest, ArmourPlatesFollowTheArmourOnUsableGunners) {
    Runtime::GameObject& plate = host.world().CreateGameObject("Plate");
    plate.transform().SetParent(&ak->transform(), false);
    ak->armorObject = &plate;
    Start();
    player->SetArmor(0);
    EXPECT_FALSE(plate.activeSelf());
    player->SetArmor(30);
    EXPECT_TRUE(plate.activeSelf());
    Runtime::Haptics::ClearRecorded();
    // The second argument is the armour that is left: at 0 the plate goes, with no call to
    // SetArmor needed.
    player->OnDamageReceived(80, 0, 30, glm::vec3(0), true, false);
    EXPECT_FALSE(plate.activeSelf());
    ASSERT_EQ(Runtime::Haptics::Recorded().size(), 1u);
    EXPECT_EQ(Runtime::Haptics::Recorded()[0], Runtime::HapticType::MediumImpact);
    // The fifth argument is false this time, and the count stays at 1: this call adds no pulse.
    player->OnDamageReceived(70, 0, 10, glm::vec3(0), false, false);
    EXPECT_EQ(Runtime::Haptics::Recorded().size(), 1u);
}

} // namespace
} // namespace Game

namespace Game {
namespace {

TEST_F(PlayerControllerTest, TheFirstGunnerSitsOnTheFirstMountAndTheTemplatesDriverDrives) {
    Runtime::GameObject& mount = host.world().CreateGameObject("Mount");
    mount.transform().SetParent(&car->transform(), false);
    mount.transform().SetLocalPosition({0, 1.5f, -0.5f});
    GunnerPosition single;
    single.positions.emplace_back(&mount.transform());
    car->gunnerPositions = {single};
    // Moved away from zero first, so that a local position of zero afterwards can only come from
    // being placed on the mount.
    ak->transform().SetLocalPosition({3, 3, 3});
    ak->gunnerTransform = &ak->transform();
    shotgun->gunnerTransform = &shotgun->transform();

    Runtime::GameObject& driverObject = host.world().CreateGameObject("Driver");
    driverObject.transform().SetParent(&car->transform(), false);
    auto& driver = driverObject.AddComponent<DestroyablePart>();
    // Paths are looked up from the player's object. The second leads nowhere and still takes a
    // slot in drivers as an empty reference, so entries keep the index of their path and must be
    // checked before use.
    player->driverPaths = {"Car/Driver", "Car/Nobody"};

    Start();
    EXPECT_EQ(ak->transform().parent(), &mount.transform());
    EXPECT_EQ(ak->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(shotgun->transform().parent(), &car->transform()); // only the first moves
    EXPECT_EQ(car->driver.Get(), &driver);
    ASSERT_EQ(player->drivers.size(), 2u);
    EXPECT_EQ(player->drivers[1].Get(), nullptr);
}

TEST_F(PlayerControllerTest, TheCarsHitsReachTheArmourPlatesAndTheHaptics) {
    Runtime::GameObject& plate = host.world().CreateGameObject("Plate");
    plate.transform().SetParent(&ak->transform(), false);
    ak->armorObject = &plate;
    Start();
    player->SetArmor(20);
    ASSERT_TRUE(plate.activeSelf());
    Runtime::Haptics::ClearRecorded();
    // Goes through the car rather than the player's handler, which also proves that Start
    // connected the two. Of 20 armour, 5 is used.
    car->OnHit(5.0f, glm::vec3(0.0f), false, true, std::nullopt, false);
    EXPECT_TRUE(plate.activeSelf()); // 15 armour left
    EXPECT_TRUE(Runtime::Haptics::Recorded().empty());
    // The 30 exceeds the 15 armour left, so the plate goes. This hit passes true as its third
    // argument, where the last one passed false, and it is the one that pulses.
    car->OnHit(30.0f, glm::vec3(0.0f), true, true, std::nullopt, false);
    EXPECT_FALSE(plate.activeSelf());
    ASSERT_EQ(Runtime::Haptics::Recorded().size(), 1u);
    EXPECT_EQ(Runtime::Haptics::Recorded()[0], Runtime::HapticType::MediumImpact);
}

} // namespace
} // namespace Game

namespace Game {
namespace {

TEST_F(PlayerControllerTest, StatsSetTheCarsHitPointsAndTheMatchingGunnersRecords) {
    Start();
    WeaponData tuned = Weapon("ak", 25);
    tuned.rateOfFire = 0.4f;
    tuned.bullets = 30;
    tuned.bulletsPerShot = 2;
    tuned.coolDownTime = 3.0f;
    tuned.frameColor = {1, 0, 0, 1};
    // Records are matched by weapon id and not by position: "laser" comes first but fits no gunner
    // and is skipped. The modifiers are stored beside the values and not multiplied in, so damage
    // stays 25 with a modifier of 2. Hit points become whole numbers, 240.4 giving 240.
    player->SetStats(240.4f, 1.5f, 2.0f, {Weapon("laser", 99), tuned}, 0.8f);
    EXPECT_EQ(car->hp, 240);
    EXPECT_EQ(car->currentHp, 240);
    const WeaponData& own = ak->weaponData;
    EXPECT_EQ(own.damage, 25);
    EXPECT_FLOAT_EQ(own.rateOfFire, 0.4f);
    EXPECT_EQ(own.bullets, 30);
    EXPECT_EQ(own.bulletsPerShot, 2);
    EXPECT_FLOAT_EQ(own.coolDownTime, 3.0f);
    EXPECT_FLOAT_EQ(own.randomRange, 0.8f);
    EXPECT_FLOAT_EQ(own.damageModifier, 2.0f);
    EXPECT_FLOAT_EQ(own.fireRateModifier, 1.5f);
    EXPECT_EQ(own.frameColor, glm::vec4(0.0f)); // only the tuned values are taken
    // The delay before the first shot follows the tuned rate of fire, so changing one changes the
    // other.
    EXPECT_FLOAT_EQ(ak->startFireDelay, 0.4f);
    // No record for the shotgun: it keeps its own.
    EXPECT_EQ(shotgun->weaponData.damage, 40);
    EXPECT_FLOAT_EQ(shotgun->weaponData.damageModifier, 1.0f);
}

TEST_F(PlayerControllerTest, PositioningRestartsTheActiveWeaponsDelayAndLosingTheCarLiftsTheFinger) {
    Start();
    player->OnPositioned();
    EXPECT_EQ(log, CallLog{"ak reset delay"});
    log.clear();
    input.dragging = true;
    // With the finger already down, the press is handled inside this call, without a frame in
    // between: delay reset, finger down, then the ring.
    player->OnPositioned();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "ak finger down");
    EXPECT_TRUE(log[2].starts_with("hud delay "));

    log.clear();
    // A damage of -1 does not heal; here it destroys the car, and the player with it.
    car->OnHit(-1.0f, glm::vec3(0.0f), false, true, std::nullopt, false);
    EXPECT_TRUE(player->isDestroyed);
    // The scripted finger is still down, so the "finger up" comes from losing the car. The weapon
    // hears it before the flow is told.
    EXPECT_EQ(Only({"ak", "flow"}), (CallLog{"ak finger up", "flow vehicle destroyed"}));
    const int shots = ak->shots;
    // With the finger still held these frames would bring more shots if losing the car had not
    // stopped the firing.
    host.RunFrames(3);
    EXPECT_EQ(ak->shots, shots);
}

TEST_F(PlayerControllerTest, AStolenVehicleLosesItsAnimatedGunnersAndItsDrivers) {
    Runtime::GameObject& driverObject = host.world().CreateGameObject("Driver");
    driverObject.transform().SetParent(&car->transform(), false);
    driverObject.AddComponent<DestroyablePart>();
    player->driverPaths = {"Car/Driver"};
    // Keeps both gunners active after Start. Otherwise the shotgun would already be switched off
    // and its check below would prove nothing.
    UseAllGunners();
    Start();
    // Only a gunner with an animation set stands for a figure to take away.
    shotgun->animationController = std::make_shared<const Runtime::AnimationController>();
    player->InitializeForSteal();
    EXPECT_TRUE(ak->gameObject().activeSelf());
    EXPECT_FALSE(shotgun->gameObject().activeSelf());
    EXPECT_FALSE(driverObject.activeSelf());
}

} // namespace
} // namespace Game

namespace Game {
namespace {

TEST_F(PlayerControllerTest, TheCarDodgesAwayFromTheSideCamerasView) {
    struct Case {
        CameraType camera;
        float direction;
    };
    // Only the Left camera gives +1; the other three share -1, so -1 also serves the views that
    // are not from a side.
    const Case cases[] = {{CameraType::Left, 1.0f}, {CameraType::Right, -1.0f}, {CameraType::Back, -1.0f},
                          {CameraType::Front, -1.0f}};
    game.save.wasDodgeHint = true;
    Start();
    for (const auto& [camera, direction] : cases) {
        ResetCar();
        game.cameraType = camera;
        player->OnEnemyCarChargeStateChanged(ChargeState::Positioned);
        input.dragging = true;
        Step();
        input.dragging = false;
        Step();
        EXPECT_TRUE(car->isCharging) << static_cast<int>(camera);
        EXPECT_FLOAT_EQ(car->chargeDirection, direction) << static_cast<int>(camera);
        // A second release during the dodge starts none.
        car->chargeDirection = 0.0f;
        input.dragging = true;
        Step();
        input.dragging = false;
        Step();
        // The direction was set to 0 as a marker, and a new dodge would overwrite it with 1 or -1,
        // so a value still at 0 shows that the release was ignored.
        EXPECT_FLOAT_EQ(car->chargeDirection, 0.0f) << static_cast<int>(camera);
        // Ends this ram on the player's side, while ResetCar clears the car's side at the top of
        // the next round.
        player->OnEnemyCarChargeStateChanged(ChargeState::Finished);
    }
}

} // namespace
} // namespace Game
