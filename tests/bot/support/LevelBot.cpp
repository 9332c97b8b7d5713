/*
 * Runs the game headless and plays it through its interface: boot to the menu, play a level to its
 * result and back, restart on the same stored data. The centre is a loop in PlayLevel that looks
 * at what the screen shows on each pass, answers the first window it recognises or makes one move
 * of the fight, and then runs frames. The finger's state (down or up, dragging, frames to wait)
 * lives in the bot between passes, so a drag is built up over many calls of Fight. Boot has to
 * succeed before PlayLevel; Restart boots by itself.
 */
#include "tests/bot/support/LevelBot.h"

#include "tests/game/support/GameFixture.h"

#include "game/IGameInput.h"
#include "game/IGameplayHud.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/camera/CameraController.h"
#include "game/content/TuningData.h"
#include "game/enemies/CarController.h"
#include "game/ui/GameInput.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/UIController.h"
#include "game/weapons/Grenade.h"
#include "game/TimeScaleArbiter.h"
#include "runtime/objects/GameObject.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/platform/Device.h"
#include "runtime/prefs/StoredRows.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ParticleRunner.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"

#include <algorithm>

namespace Bot {
namespace {

// One size serves the device, the canvas layout and the aiming sums in Fight. They have to agree,
// or a point worked out from the camera would not be the point the interface is hit at.
constexpr glm::vec2 kScreen{450.0f, 800.0f};
constexpr const char* kTapToPlay = "Canvas/MenuHud/TapToPlay";
constexpr const char* kShopLeave = "Canvas/ShopWindow/Leave";
constexpr const char* kStealAccept = "Canvas/StealCarWindow/Accept";
constexpr const char* kStealDecline = "Canvas/StealCarWindow/Decline";
constexpr const char* kBonusAccept = "Canvas/BonusLevelWindow/Accept";
constexpr const char* kResultNext = "Canvas/ResultWindow/Buttons/Next";
constexpr const char* kResultSkip = "Canvas/ResultWindow/Buttons/Skip";
constexpr const char* kResultRetry = "Canvas/ResultWindow/Buttons/Retry";
// Messages a refused video leaves on the screen, closed by their button.
constexpr const char* kMessages[] = {"Canvas/FreeRewardedVideoModal/Panel/Thanks", "Canvas/MessageModal/Panel/Ok"};
constexpr const char* kWeaponTutorial = "Canvas/GameplayHud/ChangeWeaponTutorialPanel";
constexpr const char* kWeaponSlots[] = {"Canvas/GameplayHud/WeaponSlots/Slot1", "Canvas/GameplayHud/WeaponSlots/Slot0",
                                        "Canvas/GameplayHud/WeaponSlots/Slot2"};
constexpr const char* kBonusDecline = "Canvas/BonusLevelWindow/Decline";
// What the menu may put over TAP TO PLAY, and the button a person closes it with.
constexpr const char* kMenuWaysOut[] = {"Canvas/RateUsModal/Panel/Later", "Canvas/OfflineEarningsModal/Panel/Buttons/Claim",
                                        "Canvas/FbLoginModal/Panel/Close", "Canvas/NoAdsModal/Panel/LikeAds",
                                        "Canvas/FreeRewardedVideoModal/Panel/Thanks", "Canvas/MessageModal/Panel/Ok"};

// The types are registered first because the load goes through the type registry. The static keeps
// one loaded copy for the whole test process, so several bots, or one bot over several restarts,
// share it.
std::shared_ptr<Game::TuningData> Shipped() {
    GameTesting::RegisterTypesOnce();
    static const auto tuning = std::make_shared<Game::TuningData>(
        Game::TuningData::Load(Runtime::Resources(ROVANTO_RESOURCES_DIR), Velmora::TypeRegistry::Global()));
    return tuning;
}

} // namespace

// The game under the bot: the fixture on the shipped content, and the physics and particles the
// app's engine systems give every run.
struct LevelBot::Game {
    // The three configs are aliasing pointers: each points at a member of the tuning data but
    // shares ownership of the whole, so the data lives as long as any of them. Inside LevelBot the
    // plain name `Game` means this struct, which is why the namespace is written `::Game`.
    Game(const std::filesystem::path& data, std::uint64_t seed)
        : tuning(Shipped()),
          fixture(::Game::GameContent{std::shared_ptr<const ::Game::PlayerConfig>(tuning, &tuning->playerConfig),
                                      std::shared_ptr<const ::Game::LevelsConfig>(tuning, &tuning->levelsConfig),
                                      std::shared_ptr<const ::Game::MissionsConfig>(tuning, &tuning->missionsConfig)},
                  GameTesting::ShippedTemplates(), data, seed) {
        Attach();
    }
    // Needed once for each process of the game: the physics steps hook into the fixture's current
    // app and the particle runner belongs to its current world, so both have to be made again
    // after the fixture restarts.
    void Attach() {
        physics = std::make_unique<Runtime::Physics>();
        steps = Runtime::StepPhysicsInFixedSteps(fixture.host->app(), *physics);
        (void)Runtime::CreateParticleRunner(fixture.host->world());
    }
    // The reverse of Attach. The connection goes first, because the step it holds works on the
    // physics object by reference; after that the physics can be destroyed. Call it while the
    // fixture's app is still there.
    void Detach() {
        steps = {};
        physics.reset();
    }
    ::Game::GameController* Controller() const { return fixture.Controller(); }
    // Made afresh for each use, since a restart can replace the world and its event system. The
    // world must already hold an event system: the result of the search is dereferenced without a
    // check.
    Runtime::UI::UiDriver Driver() const {
        return Runtime::UI::UiDriver(*fixture.host->world().FindObjectOfType<Runtime::UI::EventSystem>());
    }

    // Declared before the fixture because the fixture's initialiser reads it; members are built in
    // the order of declaration and destroyed in reverse, so the step connection and the physics
    // also go before the fixture.
    std::shared_ptr<::Game::TuningData> tuning;
    GameTesting::GameFixture fixture;
    std::unique_ptr<Runtime::Physics> physics;
    Runtime::ScopedConnection steps;
};

// The device is set before the game is built, so the game starts with the bot's screen size. The
// folder may exist already, with a record in it: creating it again is no error, and the game then
// goes on from that record.
LevelBot::LevelBot(std::filesystem::path dataFolder, std::uint64_t seed)
    : dataFolder_(std::move(dataFolder)), seed_(seed) {
    Runtime::Device device;
    device.screenWidth = static_cast<int>(kScreen.x);
    device.screenHeight = static_cast<int>(kScreen.y);
    Runtime::SetCurrentDevice(device);
    std::filesystem::create_directories(dataFolder_);
    game_ = std::make_unique<Game>(dataFolder_, seed_);
}

LevelBot::~LevelBot() {
    if (game_)
        game_->Detach();
}

// Frames run one at a time so that each one's delta time is added to the total and the canvases
// are laid out after it. A single call for many frames would count only the last delta and leave
// stale positions for the next click.
bool LevelBot::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        game_->fixture.host->RunFrames(1);
        gameSeconds_ += Runtime::Time::deltaTime();
        (void)Runtime::UI::Canvas::LayoutAll(game_->fixture.host->world(), kScreen);
    }
    return true;
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame and one that comes true on the final frame still counts.
bool LevelBot::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        Frames(1);
    }
    return done();
}

// Stricter than being drawn: the element must also take input. PlayLevel relies on this to pass
// over a button that is shown but still disabled.
bool LevelBot::Visible(const std::string& path) const {
    const auto driver = game_->Driver();
    return driver.IsVisible(path) && driver.IsInteractable(path);
}

// Lays the canvases out first so the click lands on current positions. It runs no frame itself;
// the caller has to run some before the interface can show the effect.
bool LevelBot::Click(const std::string& path) {
    (void)Runtime::UI::Canvas::LayoutAll(game_->fixture.host->world(), kScreen);
    auto driver = game_->Driver();
    return static_cast<bool>(driver.Click(path));
}

// Gives the menu up to 600 frames to offer its play button. On false, `failure` tells a game that
// did not start from a menu that did not come up.
bool LevelBot::Boot() {
    if (!game_->fixture.Start()) {
        failure = "the game did not start";
        return false;
    }
    if (!RunUntil([&] { return Visible(kTapToPlay); }, 600)) {
        failure = "the menu never showed";
        return false;
    }
    return true;
}

// The order matters. The finger is lifted while the old host still exists, the log is copied
// before it is cleared, and the physics is detached from the old app before the fixture replaces
// it and attached to the new one before Boot runs any frame.
bool LevelBot::Restart() {
    Release();
    logSoFar_ += ::Game::GameEventLog::Text();
    game_->Detach();
    game_->fixture.Restart();
    ::Game::GameEventLog::Clear();
    game_->Attach();
    return Boot();
}

// With nothing stored yet the defaults come back, all zeros and false, so a new data folder reads
// as level 0 of world 0.
RecordFacts LevelBot::Record() const {
    RecordFacts facts;
    const auto stored = game_->fixture.Stored();
    if (!stored)
        return facts;
    facts.currentLevel = stored->currentLevel;
    facts.currentWorld = stored->currentWorld;
    facts.currentLevelOverall = stored->currentLevelOverall;
    facts.maxLevelOverall = stored->maxLevelOverall;
    facts.currencyCount = stored->currencyCount;
    facts.unlockCarProgress = stored->unlockCarProgress;
    facts.shouldRestoreToCheckpoint = stored->shouldRestoreToCheckpoint;
    facts.restoredToTemporaryShop = stored->restoredToTemporaryShop;
    return facts;
}

// The text kept from earlier processes followed by the running one's log. Restart moves the
// current text into the first part and clears it, so no event appears twice.
std::string LevelBot::EventLog() const { return logSoFar_ + ::Game::GameEventLog::Text(); }

// One line per row: key, kind, value. A failed read comes back as text too, so a comparison of two
// runs shows the error.
std::string LevelBot::StoredRows() const {
    std::string error;
    const auto rows = Runtime::ReadStoredRows(dataFolder_ / "data" / "prefs.sqlite", error);
    if (!rows)
        return "unreadable: " + error;
    std::string text;
    for (const auto& [key, row] : *rows)
        text += key + " " + std::to_string(row.kind) + " " + row.value + "\n";
    return text;
}

// Does nothing when no finger is down, so callers use it freely. The finger goes up at the last
// position sent to the host, which is why Fight stores a position only when it also sends it.
void LevelBot::Release() {
    if (pressed_)
        game_->fixture.host->PointerUp({fingerX_, fingerY_});
    pressed_ = false;
}

// One frame of the fight: a stuck grenade is tapped off; a ramming car makes the finger lift
// (the dodge); otherwise the finger holds and drags the crosshair onto the first enemy left.
void LevelBot::Fight(bool fire) {
    ::Game::GameController& controller = *game_->Controller();
    Runtime::TestHost& host = *game_->fixture.host;
    const Runtime::Camera* camera = controller.cameraController->gameCamera();
    ::Game::IGameInput* input = controller.uiController->gameplayHud->Input();
    if (camera == nullptr || input == nullptr)
        return;
    // Counts down a pause with the finger up. After a grenade tap (2) the next two calls do
    // nothing and the third goes on; after a dodge the wait is 20 calls.
    if (releaseFrames_ > 0) {
        --releaseFrames_;
        return;
    }
    for (::Game::Grenade* grenade : host.world().FindObjectsOfType<::Game::Grenade>(false))
        if (grenade->canBeDeflected && !grenade->deflected && !grenade->exploded) {
            const glm::vec3 at = camera->WorldToScreenPoint(grenade->transform().position());
            if (at.z <= 0.0f)
                continue;
            // The aiming finger has to come up before the tap, or the host would get a second
            // press without a release between. Only one grenade is tapped per call; another waits
            // until the pause is over.
            Release();
            host.PointerDown({at.x, at.y});
            host.PointerUp({at.x, at.y});
            releaseFrames_ = 2;
            return;
        }
    const auto enemies = controller.EncounterEnemies(controller.currentEncounter);
    // Looks through the vehicles of every enemy in the encounter; one car in the Start or
    // Positioned state is enough.
    bool charging = false;
    for (::Game::EnemyController* enemy : enemies)
        for (::Game::VehicleController* vehicle : enemy->Vehicles())
            if (auto* car = dynamic_cast<::Game::CarController*>(vehicle);
                car != nullptr && (car->currentChargeState == ::Game::ChargeState::Start ||
                                   car->currentChargeState == ::Game::ChargeState::Positioned))
                charging = true;
    // Only a finger that is down can be lifted. If the car is still charging after the 20 calls,
    // the next call presses again and the one after it lifts once more.
    if (charging && pressed_) {
        Release();
        releaseFrames_ = 20;
        return;
    }
    // Explosives of all enemies are looked through before any vehicle, and the first live, active
    // one wins. Only when there is none does the second search take the first vehicle not
    // destroyed. Once set, the target is kept by the null checks in the loop conditions.
    Runtime::Transform* target = nullptr;
    // A base falls to the explosives it keeps, as its hint shows.
    for (::Game::EnemyController* enemy : enemies)
        if (target == nullptr && !enemy->isDestroyed && enemy->gameObject().activeInHierarchy())
            for (::Game::DestroyablePart* explosive : enemy->GetAllExplosives())
                if (explosive != nullptr && explosive->hp > 0 && explosive->gameObject().activeInHierarchy()) {
                    target = &explosive->transform();
                    break;
                }
    for (::Game::EnemyController* enemy : enemies)
        if (target == nullptr && !enemy->isDestroyed && enemy->gameObject().activeInHierarchy()) {
            for (::Game::VehicleController* vehicle : enemy->Vehicles())
                if (!vehicle->IsDestroyed()) {
                    target = vehicle->GetShootingTarget();
                    break;
                }
            if (target != nullptr)
                break;
        }
    // Without `fire` the finger never goes down to aim, but the grenade taps above still happen,
    // so a level meant to be lost is lost without shooting, not without any input.
    if (!fire || target == nullptr) {
        Release();
        return;
    }
    const glm::vec3 aim = camera->WorldToScreenPoint(target->position());
    // A depth of zero or less means the target is not in front of the camera, and its x and y are
    // then no use for aiming.
    if (aim.z <= 0.0f) {
        Release();
        return;
    }
    const glm::vec3 crosshair = input->GetCurrentPoint();
    const glm::vec2 gap(aim.x - crosshair.x, aim.y - crosshair.y);
    if (!pressed_) {
        // The crosshair moves twice as far as the finger: the finger goes down where the half of
        // the way it has to drag stays on the screen, unless a button lies there.
        fingerX_ = std::clamp(kScreen.x * 0.5f - gap.x * 0.25f, 20.0f, kScreen.x - 20.0f);
        // Starting a quarter of the gap back centres the drag. With a gap of 200 the finger goes
        // down at 200 - 50 = 150, needs to travel 100 and would end at 250. The clamp keeps the
        // press between 20 and 400.
        fingerY_ = std::clamp(kScreen.y * 0.25f - gap.y * 0.25f, 20.0f, kScreen.y * 0.5f);
        if (!OnAimArea({fingerX_, fingerY_})) {
            fingerX_ = kScreen.x * 0.5f;
            fingerY_ = kScreen.y * 0.25f;
        }
        // Press, first step and steering take a call each, so the game sees them in separate
        // frames as it would from a real finger.
        host.PointerDown({fingerX_, fingerY_});
        pressed_ = true;
        dragging_ = false;
        return;
    }
    if (!dragging_) {
        // The first pixels only begin the drag; the crosshair follows from the next move on.
        const glm::vec2 step = glm::length(gap) > 1.0f ? glm::normalize(gap) * 12.0f : glm::vec2(12.0f, 0.0f);
        // The step is 12 pixels towards the target, or sideways when the gap is too small to give
        // a direction, as normalising a zero vector is undefined. The press was at least 20 pixels
        // from the edge, so this step cannot leave the screen.
        fingerX_ += step.x;
        fingerY_ += step.y;
        host.PointerMove({fingerX_, fingerY_});
        dragging_ = true;
        return;
    }
    // A little less than half the gap closes in without overshoot.
    const float x = fingerX_ + gap.x * 0.4f;
    const float y = fingerY_ + gap.y * 0.4f;
    // As the crosshair moves twice the finger's way, 0.4 of the gap covers 0.8 of it: for a target
    // at rest, a gap of 100 becomes 20, then 4. When the finger would come within 5 pixels of the
    // edge it lifts, and a later press starts from the gap that is left.
    if (x < 5.0f || x > kScreen.x - 5.0f || y < 5.0f || y > kScreen.y - 5.0f) {
        Release(); // the finger lifts and presses again; the crosshair stays where it is
        return;
    }
    fingerX_ = x;
    fingerY_ = y;
    host.PointerMove({x, y});
}

// Only the front hit counts: if anything else lies over the aim input, the press would go to that
// instead, and Fight falls back to its fixed point.
bool LevelBot::OnAimArea(glm::vec2 screen) const {
    auto* events = game_->fixture.host->world().FindObjectOfType<Runtime::UI::EventSystem>();
    if (events == nullptr)
        return false;
    const auto hits = events->RaycastAll(screen);
    return !hits.empty() && hits.front()->GetComponent<::Game::UI::GameInput>() != nullptr;
}

// Out of the result window: stop the mini-game by asking for its video (the stand-in refuses
// it), close what that leaves, then leave by next (won), by skip (declining a continue) or by
// retry. One action per call; true when one was taken.
std::string LevelBot::FreeShopSlot() const {
    // A slot counts when it can be pressed and its free label shows. The first such slot is
    // returned; an empty string means there is none, and PlayLevel then goes on to its next case.
    for (int slot = 0; slot < 3; ++slot) {
        const std::string path = "Canvas/ShopWindow/Panel/Slot" + std::to_string(slot);
        if (Visible(path) && game_->Driver().IsVisible(path + "/Buy/Free"))
            return path;
    }
    return {};
}

// Describes one moment of the fight in a single line: finger, player, camera, crosshair, then each
// enemy vehicle with its screen position. It is used for the trace and also at the end of a
// failure message, so it only reads and leaves the fight as it is.
std::string LevelBot::TraceLine(int frame) const {
    ::Game::GameController& controller = *game_->Controller();
    std::string line = std::to_string(frame) + " state " + std::to_string(static_cast<int>(controller.currentGameState)) +
                       " enc " + std::to_string(controller.currentEncounter) +
                       (pressed_ ? " down " : " up ") + std::to_string(int(fingerX_)) + "," + std::to_string(int(fingerY_)) +
                       " wait " + std::to_string(releaseFrames_);
    if (auto* events = game_->fixture.host->world().FindObjectOfType<Runtime::UI::EventSystem>()) {
        const auto hits = events->RaycastAll({fingerX_, fingerY_});
        line += " under finger " + (hits.empty() ? std::string("nothing") : hits.front()->name());
    }
    if (auto* player = controller.Player())
        if (auto* vehicle = player->FirstVehicle())
            line += " player " + std::to_string(vehicle->currentHp) + " at " + std::to_string(vehicle->transform().position().x);
    const Runtime::Camera* camera = controller.cameraController->gameCamera();
    if (auto* player = controller.Player(); player != nullptr && player->raycastHit.transform != nullptr)
        line += " aimed at " + player->raycastHit.transform->gameObject().name();
    if (camera != nullptr)
        line += " camera " + std::to_string(camera->transform().position().x) + "," + std::to_string(camera->transform().position().z);
    if (auto* input = controller.uiController->gameplayHud->Input()) {
        const glm::vec3 point = input->GetCurrentPoint();
        line += " crosshair " + std::to_string(int(point.x)) + "," + std::to_string(int(point.y));
    }
    for (::Game::EnemyController* enemy : controller.EncounterEnemies(controller.currentEncounter))
        for (::Game::VehicleController* vehicle : enemy->Vehicles()) {
            line += " | " + enemy->gameObject().name() + " hp " + std::to_string(vehicle->currentHp);
            for (::Game::DestroyablePart* explosive : enemy->GetAllExplosives())
                if (explosive != nullptr && camera != nullptr) {
                    const glm::vec3 at = camera->WorldToScreenPoint(explosive->transform().position());
                    line += " explosive hp " + std::to_string(explosive->hp) + " scr " + std::to_string(int(at.x)) + "," +
                            std::to_string(int(at.y)) + (explosive->gameObject().activeInHierarchy() ? "" : " inactive");
                }
            if (camera != nullptr) {
                const glm::vec3 at = camera->WorldToScreenPoint(vehicle->GetShootingTarget()->position());
                line += " scr " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + "," + std::to_string(int(at.z));
            }
        }
    return line + "\n";
}

// Returns the path of the closing button, not of the window, so the result can go straight to
// Click; null when no message is up.
const char* LevelBot::ShownMessage() const {
    for (const char* message : kMessages)
        if (Visible(message))
            return message;
    return nullptr;
}

// A message is closed before any button of the result is tried. Retry is pressed only when the
// loss was wanted: if a level is lost by accident and offers nothing else, the bot waits until
// PlayLevel runs out of passes and reports a failure.
bool LevelBot::LeaveResult(bool toLose) {
    if (const char* message = ShownMessage())
        return Click(message);
    if (Visible(kResultNext))
        return Click(kResultNext);
    if (Visible(kResultSkip))
        return Click(kResultSkip);
    if (toLose && Visible(kResultRetry))
        return Click(kResultRetry);
    return false;
}

// Adds its findings to `play`, so pass a fresh one for each level. It starts at the menu and
// returns true only when the menu is back after a result; the caller may then play on or restart.
bool LevelBot::PlayLevel(LevelPlay& play, bool toLose) {
    ::Game::GameController& controller = *game_->Controller();
    if (!Visible(kTapToPlay)) {
        failure = "TAP TO PLAY is not shown";
        return false;
    }
    // Whatever the menu shows over the play button (a claim of coins among them) is closed
    // first, one window at a time; the record before the level is read after it.
    for (int attempt = 0;; ++attempt) {
        const char* wayOut = nullptr;
        for (const char* path : kMenuWaysOut)
            if (wayOut == nullptr && Visible(path))
                wayOut = path;
        if (wayOut == nullptr)
            break;
        // Up to 30 windows are closed; if one still shows after that, the menu is taken to be
        // stuck and the window's path goes into the failure.
        if (attempt == 30) {
            failure = std::string("the menu kept showing ") + wayOut;
            return false;
        }
        (void)Click(wayOut);
        Frames(10);
    }
    play.before = Record();
    (void)Runtime::UI::Canvas::LayoutAll(game_->fixture.host->world(), kScreen);
    // Goes to the driver directly, not through Click, to keep the message that says why the click
    // was refused.
    if (const auto clicked = game_->Driver().Click(kTapToPlay); !clicked) {
        failure = "TAP TO PLAY could not be clicked: " + clicked.message;
        return false;
    }
    ::Game::UI::UIController& ui = *controller.uiController;
    bool started = false, resultShown = false, anyResult = false;
    // Four minutes of game time is more than any level takes.
    for (int frame = 0; frame < 60 * 240; ++frame) {
        // Read once, when the game first leaves the menu state, so a bonus level played afterwards
        // does not replace the type of the level itself.
        if (controller.currentGameState != ::Game::GameState::Menu && !started) {
            started = true;
            play.levelType = controller.currentLevel != nullptr ? controller.currentLevel->levelType
                                                                 : ::Game::LevelType::Normal;
        }
        bool acted = false;
        if (tracing && frame % 30 == 0 && started && !ui.resultWindow->isVisible)
            trace += TraceLine(frame);
        if (controller.currentGameState == ::Game::GameState::Playing ||
            controller.currentGameState == ::Game::GameState::LoadingEncounter)
            if (const ::Game::EncounterData* encounter = controller.CurrentEncounterData())
                play.encounterTypes.insert(encounter->encounterType);
        if (ui.resultWindow->isVisible) {
            Release();
            // The window stays up for many passes, but its reward may be added only once. The flag
            // is cleared again only when a bonus level is accepted, whose result is then added as
            // well: `completed` stays true once set, and `atResult` keeps the first record.
            if (!resultShown) {
                resultShown = anyResult = true;
                play.completed = play.completed || controller.lastResult().completed;
                play.reward += controller.lastResult().reward;
                if (!play.atResultRead) {
                    play.atResult = Record();
                    play.atResultRead = true;
                }
            }
            acted = LeaveResult(toLose);
        } else if (anyResult && Visible(kTapToPlay)) {
            // The play button alone is not enough to end here, as it can still be visible just
            // after it was clicked; a result must have been seen first.
            play.after = Record();
            return true;
        } else if (const char* message = ShownMessage()) {
            acted = Click(message);
        } else if (Visible(kBonusAccept) || Visible(kBonusDecline)) {
            // The bonus level offered after the result: taken when it is free (then played on,
            // its result counted too); a paid one needs a video the stand-in refuses.
            if (!play.metBonusOffer && Visible(kBonusAccept)) {
                acted = Click(kBonusAccept);
                resultShown = false;
            } else if (Visible(kBonusDecline)) {
                acted = Click(kBonusDecline);
            }
            // Set after either answer, so an offer is accepted at most once per level and any
            // later one is declined.
            play.metBonusOffer = true;
        } else if (Visible(kShopLeave)) {
            play.metShop = true;
            acted = Click(kShopLeave);
        } else if (const std::string slot = FreeShopSlot(); !slot.empty()) {
            // Nothing taken yet: the way out opens with the free pick.
            play.metShop = true;
            acted = Click(slot);
        } else if (Visible(kStealAccept) || Visible(kStealDecline)) {
            play.metSteal = true;
            // Take the car when it is free; a paid one needs a video the stand-in refuses.
            acted = (Visible(kStealAccept) && Click(kStealAccept)) || Click(kStealDecline);
        } else if (game_->Driver().IsVisible(kWeaponTutorial)) {
            // The weapon-switch hint stops the game until a weapon slot is tapped.
            Release();
            // Slots are tried in the order of the list until a click succeeds; if none does, the
            // next pass tries again.
            for (const char* slot : kWeaponSlots)
                if (!acted && Visible(slot))
                    acted = Click(slot);
        } else if (controller.currentGameState == ::Game::GameState::Playing) {
            Fight(!toLose);
        } else {
            Release();
        }
        // After a click the interface gets ten frames to react before it is looked at again, which
        // keeps the bot from pressing the same button twice. The loop's limit therefore counts
        // passes, not frames.
        Frames(acted ? 10 : 1);
    }
    failure = std::string(anyResult ? "the result window was never left" : "the level never reached its result") +
              "; time scale " + std::to_string(::Game::TimeScaleArbiter::Global().scale());
    // A time scale that something still holds down is a likely reason for a level that does not
    // end, so the holders are named together with the active children of the canvas.
    for (const std::string& holder : ::Game::TimeScaleArbiter::Global().holders())
        failure += " held by " + holder;
    failure += "; " + TraceLine(60 * 240);
    failure += "; showing:";
    if (const auto* canvas = game_->Driver().Find("Canvas"))
        for (const Runtime::Transform* child : canvas->transform().children())
            if (child->gameObject().activeSelf())
                failure += " " + child->gameObject().name();
    return false;
}

// Plays in one process, without restarts. A lost level does not end the run: the record decides
// what is played next, and each return to the menu adds to `levels`, replays included. The guard
// of 40 ends a run that makes no progress, and `ok` needs the record to stand in world 1.
WorldRun PlayFirstWorld(const std::filesystem::path& dataFolder, std::uint64_t seed) {
    WorldRun run;
    LevelBot bot(dataFolder, seed);
    if (!bot.Boot()) {
        run.failure = bot.failure;
        return run;
    }
    for (int guard = 0; guard < 40 && bot.Record().currentWorld == 0; ++guard) {
        LevelPlay play;
        if (!bot.PlayLevel(play)) {
            run.failure = bot.failure;
            run.gameSeconds = bot.GameSeconds();
            return run;
        }
        ++run.levels;
    }
    run.ok = bot.Record().currentWorld == 1;
    if (!run.ok)
        run.failure = "the first world was not finished";
    run.gameSeconds = bot.GameSeconds();
    return run;
}

} // namespace Bot
