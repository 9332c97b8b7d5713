/*
 * Runs the overlay shown during a level: health and armour bars, damage numbers, messages, target
 * markers, weapon slots, progress dots and tutorial panels. Initialize first fills the empty links
 * to the game, then finds the parts by their paths; after that the game reports events through the
 * public methods, while Update keeps the shot-delay ring current. Tweens and time freezes outlast
 * the call that starts them, so each is kept in a member or tied to its part for a later call to
 * end it. A missing part or link skips its share of the work.
 */
#include "game/ui/GameplayHud.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/text/Format.h"
#include "game/GameController.h"
#include "game/camera/CameraController.h"
#include "game/actors/DestroyablePart.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/GameInput.h"
#include "game/ui/UIController.h"
#include "game/ui/UITargets.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/WeaponSlotButton.h"
#include "game/weapons/Gunner.h"
#include "localization/label/Label.h"
#include "runtime/input/Input.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/random/Random.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"
#include "runtime/tween/CatmullRomPath.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <algorithm>

namespace Game::UI {
namespace {

using Runtime::TweenEngine;
using Runtime::UI::RectTransform;

// The damage number's colours at the low and the high end of the weapon's damage; ShowDamage
// blends between them.
constexpr glm::vec4 kWeakHit{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kStrongHit{1.0f, 0.92f, 0.016f, 1.0f};

// The first level's figure eight: the right lobe reaches 274, the left -244.
const std::vector<glm::vec3> kFigureEight = {{20, -107, 0},  {172, -221, 0},  {274, -115, 0},
                                             {175, -13, 0},  {20, -107, 0},   {-172, -221, 0},
                                             {-244, -115, 0}, {-175, -13, 0}, {20, -107, 0}};

std::string Number(float value) { return Velmora::ToText(value); }

Runtime::UI::Sprite NamedSprite(const char* name, glm::vec2 size) {
    Runtime::UI::Sprite sprite;
    sprite.name = name;
    sprite.size = size;
    return sprite;
}

// An unknown path gives an empty list, so users of the pools must cope with a size of 0. The order
// matters too: progress dots are addressed by encounter number and weapon slots by the weapon's
// place in the save.
template <typename T> std::vector<Runtime::Ref<T>> PartsBelow(const Runtime::GameObject& root, std::string_view path) {
    std::vector<Runtime::Ref<T>> parts;
    if (Runtime::Transform* found = root.transform().Find(path))
        for (T* part : found->gameObject().GetComponentsInChildren<T>(true))
            parts.emplace_back(part);
    return parts;
}

void SetVisible(const Runtime::Ref<Runtime::GameObject>& object, bool visible) {
    if (auto* shown = object.Get())
        shown->SetActive(visible);
}

// Leaves the pointer empty, so it can be called whether or not a tween is running, and a second
// call does nothing.
void Kill(std::shared_ptr<Runtime::Tween>& tween) {
    if (tween)
        tween->Kill();
    tween.reset();
}

} // namespace

// Looks and colours share one index: 0 pending, 1 fought, 2 shop, 3 steal. OnStartLevel resets the
// dots to 0 and OnFinishEncounter picks one of the others, so both lists must keep this order.
GameplayHud::GameplayHud()
    : levelSpites{NamedSprite("encounterPending", {28, 28}), NamedSprite("encounterFight", {36, 36}),
                  NamedSprite("encounterShop", {36, 36}), NamedSprite("encounterSteal", {36, 36})},
      levelSpriteColours{{0.35f, 0.38f, 0.45f, 1.0f},
                         {0.95f, 0.3f, 0.2f, 1.0f},
                         {0.25f, 0.75f, 0.35f, 1.0f},
                         {0.95f, 0.75f, 0.15f, 1.0f}} {}

// Takes over settings and links but no parts, tweens or freezes: those belong to the original's
// children, and the copy has to bind its own. Since LinkTo leaves filled links alone, the copy
// goes on using the links it got here.
GameplayHud::GameplayHud(const GameplayHud& other)
    : Cloneable(other), minimumDelayTimeToShow(other.minimumDelayTimeToShow), randomMessages(other.randomMessages),
      damageLabelOffset(other.damageLabelOffset), interfaceUnit(other.interfaceUnit),
      levelSpites(other.levelSpites), levelSpriteColours(other.levelSpriteColours), links(other.links) {}

// The figure-eight tween loops without end and writes through a plain pointer to the hand, so it
// must not outlive the overlay.
GameplayHud::~GameplayHud() {
    for (auto* tween : {&messageSequence_, &handPath_, &weaponHandPulse_})
        Kill(*tween);
}

// Returns null when the prefab cannot be loaded or carries no GameplayHud, so the caller has to
// check. It does not call Initialize itself.
GameplayHud* GameplayHud::Create(Runtime::GameObject& canvas) {
    const Runtime::GameObject* original = Velmora::Engine::SceneObjectTemplates::Load("Prefabs/UI/GameplayHud");
    if (original == nullptr)
        return nullptr;
    Runtime::GameObject& built = Runtime::Instantiate(*original, &canvas.transform());
    built.SetName("GameplayHud");
    built.transform().SetSiblingIndex(0);
    return built.GetComponent<GameplayHud>();
}

// Fills only the links that are still empty, so one set beforehand wins. The functions keep a
// plain pointer to the controller, which must therefore outlive them.
void GameplayHud::LinkTo(UIController& ui) {
    UIController* controller = &ui;
    // Looked up at each call rather than stored, so the links also work when the game controller
    // is set or replaced after linking.
    const auto game = [controller] { return controller->cachedGameController; };
    if (!links.saveData)
        links.saveData = [game]() -> Game::SaveData* { return game() ? game()->saveData.get() : nullptr; };
    if (!links.saveRecord)
        links.saveRecord = [game] {
            if (game())
                game()->SaveData();
        };
    if (!links.playerConfig)
        links.playerConfig = [game]() -> const PlayerConfig* { return game() ? game()->playerConfig.get() : nullptr; };
    if (!links.isPremium)
        links.isPremium = [game] { return game() && game()->Player() && game()->Player()->isPremium; };
    if (!links.switchWeapon)
        links.switchWeapon = [game](const std::string& id) {
            if (game() && game()->Player())
                game()->Player()->SwitchWeapon(id);
        };
    if (!links.enemyHeadForTutorial)
        links.enemyHeadForTutorial = [game] {
            return game() ? game()->GetEnemyHeadForTutorial() : std::vector<DestroyablePart*>{};
        };
    if (!links.pause)
        links.pause = [controller] { controller->Pause(); };
    if (!links.itemIcon)
        links.itemIcon = [controller](const std::string& id) -> std::optional<Runtime::UI::Sprite> {
            // The sprite is copied out, so the caller never holds the controller's pointer; an
            // unknown icon becomes an empty optional.
            const Runtime::UI::Sprite* icon = controller->GeItemIcon(id);
            return icon != nullptr ? std::optional(*icon) : std::nullopt;
        };
    if (!links.gameCamera)
        links.gameCamera = [game]() -> Runtime::Camera* {
            return game() && game()->cameraController ? game()->cameraController->gameCamera() : nullptr;
        };
}

void GameplayHud::Bind() {
    // A second run would add another listener to the pause button, and one tap would then pause
    // twice.
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    if (auto found = ChildPart<GameInput>(root, "Input"))
        input = found.Get();
    // An input that already has its marker keeps both the marker and its images; the paths below
    // serve only one without.
    if (input != nullptr && !input->marker) {
        input->marker = ChildPart<RectTransform>(root, "Input/Marker");
        input->markerImages = {ChildPart<Runtime::UI::Image>(root, "Input/Marker/Frame")};
    }
    playerHpSlider = ChildPart<Runtime::UI::Slider>(root, "PlayerHp");
    playerArmorSlider = ChildPart<Runtime::UI::Slider>(root, "PlayerArmor");
    opponentHpSlider = ChildPart<Runtime::UI::Slider>(root, "OpponentHp");
    playerHpLabel = ChildPart<Runtime::UI::Text>(root, "PlayerHp/Label");
    playerArmorLabel = ChildPart<Runtime::UI::Text>(root, "PlayerArmor/Label");
    opponentHpLabel = ChildPart<Runtime::UI::Text>(root, "OpponentHp/Label");
    levelLabel = ChildPart<Velmora::Localization::Label>(root, "Top/LevelLabel");
    bossLabel = ChildObject(root, "Top/BossLabel");
    levelProgress = PartsBelow<Runtime::UI::Image>(root, "Top/Progress");
    messageLabel = ChildPart<Velmora::Localization::Label>(root, "MessageLabel");
    damageLabelPool = PartsBelow<Velmora::Localization::Label>(root, "DamageLabels");
    uiTargets = PartsBelow<UITarget>(root, "Targets");
    bossTarget = ChildPart<UIBossTarget>(root, "BossTarget");
    uiGrenadeTarget = ChildPart<UIGrenadeTarget>(root, "GrenadeTarget");
    weaponSlotsObject = ChildObject(root, "WeaponSlots");
    weaponSlotButtons = PartsBelow<WeaponSlotButton>(root, "WeaponSlots");
    weaponShotDelayIndicator = ChildPart<Runtime::UI::Image>(root, "Input/Marker/ShotDelay");
    tutorialPanel = ChildObject(root, "TutorialPanel");
    handIndicatorPanel = ChildPart<Runtime::UI::CanvasGroup>(root, "TutorialPanel/HandIndicator");
    tutorialHandTransform = ChildPart<RectTransform>(root, "TutorialPanel/HandIndicator/Hand");
    changeWeaponTutorialPanel = ChildObject(root, "ChangeWeaponTutorialPanel");
    changeWeaponTutorialHandTransform = ChildPart<RectTransform>(root, "ChangeWeaponTutorialPanel/Hand");
    dodgeTutorialPanel = ChildObject(root, "DodgeTutorialPanel");
    for (auto& slot : weaponSlotButtons)
        if (auto* button = slot.Get())
            button->Bind();
    for (auto& target : uiTargets)
        if (auto* marker = target.Get())
            marker->innerTransform = ChildPart<RectTransform>(marker->gameObject(), "Inner");
    if (auto* marker = uiGrenadeTarget.Get()) {
        marker->innerTransform = ChildPart<RectTransform>(marker->gameObject(), "Inner");
        marker->textLabel = ChildPart<Velmora::Localization::Label>(marker->gameObject(), "Label");
    }
    if (auto* pause = ChildPart<CustomButton>(root, "Pause").Get()) {
        pause->animationTransform = ChildPart<RectTransform>(pause->gameObject(), "");
        pause->onClick.Add([this] { PauseButton(); });
    }
}

// Prepares the overlay for its first level. Without a controller the links stay as they were set,
// and the parts are still bound and hidden.
void GameplayHud::Initialize(UIController* uiController) {
    UIWindow::Initialize(uiController);
    if (uiController != nullptr)
        LinkTo(*uiController);
    // Has to come before the hiding below, which works on the parts found here; with empty pools
    // it would hide nothing.
    Bind();
    for (auto& label : damageLabelPool)
        if (auto* shown = label.Get())
            shown->gameObject().SetActive(false);
    if (auto* label = messageLabel.Get())
        label->gameObject().SetActive(false);
    for (auto& target : uiTargets)
        if (auto* marker = target.Get())
            marker->DisableTarget();
    if (auto* marker = uiGrenadeTarget.Get())
        marker->DisableTarget();
    if (auto* marker = bossTarget.Get())
        marker->DisableTarget();
    SetVisible(dodgeTutorialPanel, false);
}

IGameInput* GameplayHud::Input() { return input; }

// Prefers the linked canvas. Failing that, it climbs from this object through its parents to the
// nearest root canvas, passing over nested ones; null if there is none, so callers that need a
// size must have another source.
Runtime::UI::Canvas* GameplayHud::UiCamera() const {
    if (links.uiCamera)
        if (auto* canvas = links.uiCamera())
            return canvas;
    for (const Runtime::Transform* at = &transform(); at != nullptr; at = at->parent())
        if (auto* canvas = at->gameObject().GetComponent<Runtime::UI::Canvas>(); canvas && canvas->isRootCanvas())
            return canvas;
    return nullptr;
}

Runtime::Camera* GameplayHud::GameCamera() const { return links.gameCamera ? links.gameCamera() : nullptr; }

void GameplayHud::SaveRecord() const {
    if (links.saveRecord)
        links.saveRecord();
}

void GameplayHud::OnStartLevel(int world, int level, int encounters, float playerHp, int playerArmor,
                               int playerMaxArmor, LevelType levelType) {
    if (input != nullptr)
        input->ResetMarker();
    if (auto* bar = opponentHpSlider.Get())
        bar->gameObject().SetActive(false);
    if (auto* label = levelLabel.Get()) {
        // World and level count from 0 and are shown from 1: world 0, level 2 fills the format
        // with 1 and 3.
        if (levelType == LevelType::Bonus)
            label->SetText(kBonusLevel);
        else
            label->SetText(kWorldLevelFormat, std::to_string(world + 1), std::to_string(level + 1));
    }
    // A one-encounter level shows no dots; a level with more encounters than dots shows the first ones.
    for (std::size_t i = 0; i < levelProgress.size(); ++i)
        if (auto* dot = levelProgress[i].Get()) {
            dot->gameObject().SetActive(static_cast<int>(i) < encounters && encounters > 1);
            dot->sprite = levelSpites.empty() ? std::nullopt : std::optional(levelSpites[0]);
            if (!levelSpriteColours.empty())
                dot->colour = levelSpriteColours[0];
        }
    if (world == 0 && level == 0) {
        SetVisible(tutorialPanel, true);
        hideHandIndicatorPanelOnClick = true;
        if (auto* group = handIndicatorPanel.Get()) {
            // A fade left over from an earlier try at this level would go on pulling the alpha
            // back to 0.
            TweenEngine::Current().Kill(*group);
            group->alpha = 1.0f;
        }
        StartFigureEight();
    } else {
        SetVisible(tutorialPanel, false);
    }
    // UpdateHp reads this for the rest of the level: with a boss it leaves the opponent's number
    // alone, whose label is hidden below.
    isBossLevel = levelType == LevelType::Boss;
    SetVisible(bossLabel, isBossLevel);
    if (auto* label = opponentHpLabel.Get())
        label->gameObject().SetActive(!isBossLevel);
    // Both maximums are set before UpdateHp, which prints them in the labels; the other way round
    // the labels would show the previous level's.
    if (auto* bar = playerHpSlider.Get())
        bar->maxValue = playerHp;
    UpdatePlayerMaxArmor(playerMaxArmor);
    // UpdateHp can hide the armour bar but never shows it, so a player who starts with armour
    // needs it switched on here.
    if (auto* bar = playerArmorSlider.Get())
        bar->gameObject().SetActive(playerArmor > 0);
    UpdateHp(playerHp, static_cast<float>(playerArmor), false, true);
    SetWeapons();
    Show();
}

void GameplayHud::StartFigureEight() {
    StopFigureEight();
    auto* hand = tutorialHandTransform.Get();
    if (hand == nullptr)
        return;
    hand->layout.anchoredPosition = kHandStart;
    // The tween's function shares ownership of the path, which thus lives as long as the tween
    // needs it.
    auto path = std::make_shared<Runtime::CatmullRomPath>(kFigureEight, kFigureEightResolution);
    handPath_ = TweenEngine::Current().Value(0.0f, 1.0f, kFigureEightLap, [hand, path](float fraction) {
        hand->layout.anchoredPosition = glm::vec2(path->PointAt(fraction));
    });
    // The path starts and ends at (20, -107), so each restart joins the last lap without a jump,
    // and the linear ease avoids slowing down at the seam.
    handPath_->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Restart).SetTarget(*hand);
}

void GameplayHud::StopFigureEight() { Kill(handPath_); }

void GameplayHud::OnStartEncounter(float totalOpponentHp, EncounterType encounterType) {
    auto* bar = opponentHpSlider.Get();
    if (bar == nullptr)
        return;
    // Shops and steals have no opponent health to show.
    if (encounterType == EncounterType::Shop || encounterType == EncounterType::Steal) {
        bar->gameObject().SetActive(false);
        return;
    }
    bar->gameObject().SetActive(true);
    // Set before UpdateHp, so that the bar starts full and the label reads the total against
    // itself.
    bar->maxValue = totalOpponentHp;
    UpdateHp(totalOpponentHp, 0.0f, true, true);
}

// Ends the hand tutorial whatever the number, then marks the encounter's dot. A level may have
// more encounters than dots; those past the last dot change nothing.
void GameplayHud::OnFinishEncounter(int encounter, EncounterType encounterType) {
    StopFigureEight();
    SetVisible(tutorialPanel, false);
    if (encounter < 0 || encounter >= static_cast<int>(levelProgress.size()))
        return;
    // Picks the index into looks and colours: a shop gives 2, a steal 3, anything else 1. Each
    // list is checked on its own below, so a shorter one leaves that half of the dot unchanged.
    const std::size_t state = encounterType == EncounterType::Steal ? 3 : encounterType == EncounterType::Shop ? 2 : 1;
    if (auto* dot = levelProgress[static_cast<std::size_t>(encounter)].Get()) {
        if (state < levelSpites.size())
            dot->sprite = levelSpites[state];
        if (state < levelSpriteColours.size())
            dot->colour = levelSpriteColours[state];
    }
}

// Labels show the new value at once, while the bars slide to it in 0.2 s unless `instant` is set.
// Armour belongs to the player alone, so `currentArmor` is ignored for the opponent. Without the
// health bar the armour is not updated either.
void GameplayHud::UpdateHp(float currentHp, float currentArmor, bool forOpponent, bool instant) {
    auto* bar = (forOpponent ? opponentHpSlider : playerHpSlider).Get();
    if (bar == nullptr)
        return;
    // A slide still running would otherwise go on towards the old value and fight with the new
    // one.
    TweenEngine::Current().Kill(*bar);
    if (!(forOpponent && isBossLevel))
        if (auto* label = (forOpponent ? opponentHpLabel : playerHpLabel).Get())
            label->text = Velmora::Format("{0}/{1}", currentHp, bar->maxValue);
    auto* armor = forOpponent ? nullptr : playerArmorSlider.Get();
    if (armor != nullptr) {
        TweenEngine::Current().Kill(*armor);
        if (auto* label = playerArmorLabel.Get())
            label->text = Velmora::Format("{0}/{1}", currentArmor, armor->maxValue);
        // Once hidden, the bar stays so until ShowArmorBar or the start of a level with armour.
        if (currentArmor <= 0.0f && armor->gameObject().activeSelf())
            armor->gameObject().SetActive(false);
    }
    const auto set = [instant](Runtime::UI::Slider& slider, float value) {
        if (instant) {
            slider.SetValueWithoutNotify(value);
            return;
        }
        auto tween = TweenEngine::Current().To<float>(
            [&slider] { return slider.Value(); }, [&slider](const float& v) { slider.SetValueWithoutNotify(v); },
            value, 0.2f);
        tween->SetEase(Runtime::Ease::OutCubic).SetTarget(slider);
    };
    set(*bar, currentHp);
    if (armor != nullptr)
        set(*armor, currentArmor);
}

// The maximum itself changes, so the bar jumps instead of sliding. The armour's maximum is left
// alone: if it changes as well, UpdatePlayerMaxArmor must run first, because the armour label
// prints it.
void GameplayHud::UpdatePlayerHpOnVehicleSteal(float playerHp, int playerArmor) {
    if (auto* bar = playerHpSlider.Get())
        bar->maxValue = playerHp;
    UpdateHp(playerHp, static_cast<float>(playerArmor), false, true);
}

void GameplayHud::UpdatePlayerMaxArmor(int playerMaxArmor) {
    if (auto* bar = playerArmorSlider.Get())
        bar->maxValue = static_cast<float>(playerMaxArmor);
}

void GameplayHud::ShowArmorBar() {
    if (auto* bar = playerArmorSlider.Get())
        bar->gameObject().SetActive(true);
}

// `x` and `y` are fractions of the screen: 0.5 on a screen 1080 wide is 540. Labels are reused in
// turn, so with a pool of 8 the ninth hit takes the first label, even if it is still moving.
void GameplayHud::ShowDamage(float damage, float x, float y, float z) {
    (void)z;
    if (damageLabelPool.empty())
        return;
    if (currentDamagePoolIndex >= static_cast<int>(damageLabelPool.size()))
        currentDamagePoolIndex = 0;
    auto* label = damageLabelPool[static_cast<std::size_t>(currentDamagePoolIndex)].Get();
    currentDamagePoolIndex = (currentDamagePoolIndex + 1) % static_cast<int>(damageLabelPool.size());
    if (label == nullptr)
        return;
    auto& rect = Runtime::UI::RectOf(label->gameObject());
    // The label may still be on its previous flight, whose completion would hide it in the middle
    // of the new one.
    TweenEngine::Current().Kill(rect);
    label->SetTextDirectly(Number(damage));
    // One fixed colour when the weapon's damage does not vary.
    const float t = maxDamage > minDamage ? std::clamp((damage - minDamage) / (maxDamage - minDamage), 0.0f, 1.0f)
                                          : 1.0f;
    // With damage from 10 to 20, a hit of 15 gives t = 0.5 and a green of 0.46, halfway from red
    // to yellow. Hits outside the range take the nearer end's colour.
    label->Element().colour = kWeakHit + (kStrongHit - kWeakHit) * t;
    rect.SetAsLastSibling();
    const glm::vec2 screen = UiCamera() != nullptr ? UiCamera()->ScreenSize() : Runtime::Camera::ScreenSize();
    PlaceAtScreenPoint(rect, {x * screen.x, y * screen.y});
    label->gameObject().SetActive(true);
    auto& random = Runtime::Random::Global();
    const float dx = random.Range(-0.1f, 0.1f);
    const float dy = random.Range(-0.1f, 0.1f);
    // The random shift is added before scaling: with a unit of 100 it moves the end point by up to
    // 10 on each axis, so labels from the same spot drift apart.
    const glm::vec2 end =
        rect.layout.anchoredPosition + (glm::vec2(damageLabelOffset) + glm::vec2(dx, dy)) * interfaceUnit;
    auto move = TweenEngine::Current().To<glm::vec2>(
        [&rect] { return rect.layout.anchoredPosition; },
        [&rect](const glm::vec2& value) { rect.layout.anchoredPosition = value; }, end, 1.0f);
    Runtime::GameObject* object = &label->gameObject();
    move->SetEase(Runtime::Ease::OutCubic).SetTarget(rect).OnComplete([object] { object->SetActive(false); });
}

// An empty message picks a random key from `randomMessages`. The label grows for 1 s, stays for 1
// s, shrinks for 0.2 s and is then switched off, 2.2 s in all.
void GameplayHud::ShowMessage(const std::string& message) {
    std::string key = message;
    if (key.empty() && !randomMessages.empty())
        key = randomMessages[static_cast<std::size_t>(
            Runtime::Random::Global().Range(0, static_cast<int>(randomMessages.size())))];
    auto* label = messageLabel.Get();
    if (label == nullptr)
        return;
    label->SetText(key);
    // A new message replaces the running one, whose last step would otherwise hide the label too
    // early.
    Kill(messageSequence_);
    auto& rect = Runtime::UI::RectOf(label->gameObject());
    rect.scale = glm::vec2(0.0f);
    label->gameObject().SetActive(true);
    auto sequence = TweenEngine::Current().CreateSequence();
    auto grow = TweenRectScale(rect, glm::vec2(1.0f), 1.0f);
    grow->SetEase(Runtime::Ease::OutBounce);
    auto shrink = TweenRectScale(rect, glm::vec2(0.0f), 0.2f);
    shrink->SetEase(Runtime::Ease::OutCubic);
    Runtime::GameObject* object = &label->gameObject();
    sequence->Append(grow).AppendInterval(1.0f).Append(shrink).AppendCallback([object] { object->SetActive(false); });
    sequence->SetTarget(rect);
    messageSequence_ = sequence;
}

void GameplayHud::SetWeapons() {
    const Game::SaveData* save = links.saveData ? links.saveData() : nullptr;
    const std::vector<std::string> none;
    const std::vector<std::string>& weapons = save != nullptr ? save->currentWeapons : none;
    const bool premium = links.isPremium && links.isPremium();
    // With a single weapon there is nothing to switch to, so the slots are hidden; premium hides
    // them whatever the save holds.
    if (weapons.size() <= 1 || premium) {
        HideWeaponSlots();
        return;
    }
    SetVisible(weaponSlotsObject, true);
    const Game::PlayerConfig* config = links.playerConfig ? links.playerConfig() : nullptr;
    for (std::size_t i = 0; i < weaponSlotButtons.size(); ++i) {
        auto* slot = weaponSlotButtons[i].Get();
        if (slot == nullptr)
            continue;
        // Slots past the last owned weapon keep these empty values: with 5 slots and 3 weapons,
        // slots 3 and 4 get no data, no icon and no selection.
        const WeaponData* data = nullptr;
        std::optional<Runtime::UI::Sprite> sprite;
        bool selected = false;
        if (i < weapons.size()) {
            const std::string& id = weapons[i];
            data = config != nullptr ? config->GetPlayerWeapon(id) : nullptr;
            sprite = links.itemIcon ? links.itemIcon(id) : std::nullopt;
            selected = id == currentWeapon;
        }
        slot->Initialize(data, sprite, selected, [this](const std::string& id) { WeaponUsed(id); });
    }
    // The hint appears once per save. It is marked as seen and saved as soon as it is shown, not
    // when the player taps a slot.
    if (save != nullptr && !save->wasChangeWeaponHint) {
        isChangeWeaponTutorial = true;
        SetVisible(changeWeaponTutorialPanel, true);
        if (auto* hand = changeWeaponTutorialHandTransform.Get()) {
            Kill(weaponHandPulse_);
            hand->scale = glm::vec2(1.0f);
            auto pulse = TweenRectScale(*hand, glm::vec2(1.4f), 0.5f);
            // The game stands still during this hint, so the pulse must run on unscaled time or
            // the hand would not move.
            pulse->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Yoyo).SetUnscaled();
            weaponHandPulse_ = pulse;
        }
        if (!weaponHold_.active())
            weaponHold_ = TimeScaleArbiter::Global().Freeze("weapon switch tutorial");
        // The save is only viewed as const in this method; the link hands it out as changeable.
        const_cast<Game::SaveData*>(save)->wasChangeWeaponHint = true;
        SaveRecord();
    } else if (!isChangeWeaponTutorial) {
        SetVisible(changeWeaponTutorialPanel, false);
    }
}

void GameplayHud::HideWeaponSlots() {
    SetVisible(weaponSlotsObject, false);
    SetVisible(changeWeaponTutorialPanel, false);
    // With the slots gone the player could no longer tap one to end the hint, and the game would
    // stay frozen.
    EndWeaponTutorial();
}

void GameplayHud::EndWeaponTutorial() {
    if (!isChangeWeaponTutorial)
        return;
    isChangeWeaponTutorial = false;
    SetVisible(changeWeaponTutorialPanel, false);
    Kill(weaponHandPulse_);
    weaponHold_.Release();
}

void GameplayHud::OnWeaponSwitched(const std::string& weaponId, int minDmg, int maxDmg) {
    minDamage = static_cast<float>(minDmg);
    maxDamage = static_cast<float>(maxDmg);
    currentWeapon = weaponId;
    for (auto& ref : weaponSlotButtons)
        if (auto* slot = ref.Get())
            slot->SetSelected(slot->WeaponId() == weaponId);
    rateOFireTime = 1.0f;
    // Clears the old weapon's wait: with the next shot due now, the rate-of-fire share is 0 / 1 =
    // 0 until RefreshWeaponButton brings the new weapon's rate.
    nextShotTime = static_cast<float>(Runtime::Time::time());
    UpdateDelayIndicator();
    if (input != nullptr) {
        // An index into the crosshair's `markerSprites`; weapons not named below get the default
        // look 0.
        int look = 0;
        if (weaponId == "Mossberg500")
            look = 1;
        else if (weaponId == "Tesla" || weaponId == "Flamethrower")
            look = 2;
        input->ChangeMarkerSprite(look);
    }
}

void GameplayHud::WeaponUsed(const std::string& weaponId) {
    // Comes first, so the time freeze is lifted before the game is asked to switch.
    EndWeaponTutorial();
    if (links.switchWeapon)
        links.switchWeapon(weaponId);
}

// `delayEndsTime` is measured in real time since startup, unlike the game time used for the rate
// of fire; UpdateDelayIndicator subtracts the matching clock from each.
void GameplayHud::SetWeaponDelay(float delayEndsTime, float delayTime) {
    shotDelayEndTime = delayEndsTime;
    totalShotDelayTime = delayTime;
    UpdateDelayIndicator();
}

void GameplayHud::RefreshWeaponButton(Gunner* gunner) {
    if (gunner == nullptr)
        return;
    const WeaponData& weapon = gunner->weaponData;
    rateOFireTime = weapon.GetRateOfFire();
    nextShotTime = gunner->lastFireTime + rateOFireTime;
    UpdateDelayIndicator();
    // A weapon without a bullet count has no ammunition to refresh, but its ring has already been
    // updated above.
    if (weapon.bullets <= 0)
        return;
    for (auto& ref : weaponSlotButtons)
        if (auto* slot = ref.Get(); slot != nullptr && slot->WeaponId() == weapon.weaponId)
            slot->RefreshAmmo(gunner->GetCurrentBullets(), weapon);
}

// Shows the longer of two waits as a share still to go: 0.5 s left of a 2 s delay is 0.25, 0.6 s
// left of a 1 s rate is 0.6, so the ring fills to 0.6. Waits shorter than `minimumDelayTimeToShow`
// count as 0; that minimum must stay above 0, as it also keeps a total of 0 out of the division.
// Waits already over come out negative and are clamped to 0.
void GameplayHud::UpdateDelayIndicator() {
    const float a = totalShotDelayTime >= minimumDelayTimeToShow
                        ? (shotDelayEndTime - static_cast<float>(Runtime::Time::realtimeSinceStartup())) /
                              totalShotDelayTime
                        : 0.0f;
    const float b = rateOFireTime >= minimumDelayTimeToShow
                        ? (nextShotTime - static_cast<float>(Runtime::Time::time())) / rateOFireTime
                        : 0.0f;
    if (auto* ring = weaponShotDelayIndicator.Get())
        ring->SetFillAmount(std::clamp(std::max(a, b), 0.0f, 1.0f));
}

// Hands out the markers in turn, so with 5 of them a sixth target takes over the first. The turn
// moves on even when the marker is gone and null is returned, so the next call tries another one.
UITarget* GameplayHud::NextTarget() {
    if (uiTargets.empty())
        return nullptr;
    if (currentUiTargetsPoolIndex >= static_cast<int>(uiTargets.size()))
        currentUiTargetsPoolIndex = 0;
    UITarget* marker = uiTargets[static_cast<std::size_t>(currentUiTargetsPoolIndex)].Get();
    currentUiTargetsPoolIndex = (currentUiTargetsPoolIndex + 1) % static_cast<int>(uiTargets.size());
    return marker;
}

void GameplayHud::ShowUiTargets(const std::vector<DestroyablePart*>& targets) {
    // Empty entries are skipped before a marker is taken, so they do not use up a turn.
    for (DestroyablePart* part : targets)
        if (part != nullptr)
            if (UITarget* marker = NextTarget())
                marker->Show(*part, UiCamera(), GameCamera());
}

// Draws on the same pool as ShowUiTargets, so either can take over a marker the other is using.
void GameplayHud::ShowUiTarget(Runtime::Transform* target) {
    if (target == nullptr)
        return;
    if (UITarget* marker = NextTarget())
        marker->Show(*target, UiCamera(), GameCamera());
}

void GameplayHud::ShowBossTarget(Runtime::Transform* target) {
    if (auto* marker = bossTarget.Get(); marker != nullptr && target != nullptr)
        marker->Show(*target, UiCamera(), GameCamera());
}

void GameplayHud::HideBossTarget() {
    if (auto* marker = bossTarget.Get())
        marker->DisableTarget();
}

void GameplayHud::ShowGrenadeHintMessage(Runtime::Transform* target) {
    auto* marker = uiGrenadeTarget.Get();
    if (marker == nullptr || target == nullptr)
        return;
    const Game::SaveData* save = links.saveData ? links.saveData() : nullptr;
    // Without save data this counts as an ordinary hint, and the game is not frozen.
    const bool tutorial = save != nullptr && !save->wasGrenadeAttachHint;
    marker->Show(*target, UiCamera(), GameCamera(), tutorial);
    if (tutorial && !grenadeHold_.active())
        grenadeHold_ = TimeScaleArbiter::Global().Freeze("grenade tutorial");
}

void GameplayHud::HideGrenadeHintMessage() {
    Game::SaveData* save = links.saveData ? links.saveData() : nullptr;
    // The hint counts as learned only if its freeze was really on, so hiding a marker that never
    // taught anything leaves the tutorial for later. The flag is set before saving, so that the
    // record includes it.
    if (save != nullptr && !save->wasGrenadeAttachHint && grenadeHold_.active()) {
        save->wasGrenadeAttachHint = true;
        grenadeHold_.Release();
        SaveRecord();
    }
    if (auto* marker = uiGrenadeTarget.Get())
        marker->DisableTarget();
}

// Time stands still until HideDodgeHint is called, so the two calls must come in pairs. Repeated
// calls keep the one freeze. Nothing is saved here; the caller decides when the hint is due.
void GameplayHud::ShowDodgeHint() {
    if (!dodgeHold_.active())
        dodgeHold_ = TimeScaleArbiter::Global().Freeze("dodge tutorial");
    SetVisible(dodgeTutorialPanel, true);
}

void GameplayHud::HideDodgeHint() {
    dodgeHold_.Release();
    SetVisible(dodgeTutorialPanel, false);
}

// Covers only the shared pool; the grenade and boss markers have to be switched off separately, as
// Hide does.
void GameplayHud::DisableAllTargets() {
    for (auto& target : uiTargets)
        if (auto* marker = target.Get())
            marker->DisableTarget();
}

void GameplayHud::OnPlayerKilled() {
    // Goes through the full method rather than just switching off the marker, so that a freeze
    // from the grenade tutorial ends with the player's death.
    HideGrenadeHintMessage();
    DisableAllTargets();
}

void GameplayHud::Hide() {
    UIWindow::Hide();
    Kill(messageSequence_);
    DisableAllTargets();
    if (auto* marker = uiGrenadeTarget.Get())
        marker->DisableTarget();
    if (auto* marker = bossTarget.Get())
        marker->DisableTarget();
}

void GameplayHud::PauseButton() {
    if (links.pause)
        links.pause();
}

void GameplayHud::Update() {
    // The ring depends on running clocks, so it has to be redrawn each frame, not only when a
    // delay is set.
    UpdateDelayIndicator();
    if (!hideHandIndicatorPanelOnClick || !Runtime::Input::GetMouseButtonDown(0))
        return;
    // Cleared at the first press, so the fade and the head markers below are started once per
    // showing of the tutorial.
    hideHandIndicatorPanelOnClick = false;
    if (auto* group = handIndicatorPanel.Get()) {
        auto fade = TweenEngine::Current().To<float>([group] { return group->alpha; },
                                                     [group](const float& value) { group->alpha = value; }, 0.0f,
                                                     0.25f);
        // Tying the fade to the group lets OnStartLevel find and end it when the first level
        // starts again.
        fade->SetEase(Runtime::Ease::Linear).SetTarget(*group);
    }
    // Not tied to the hand panel: the first press marks the enemies' heads even when that panel is
    // missing.
    if (links.enemyHeadForTutorial)
        ShowUiTargets(links.enemyHeadForTutorial());
}

} // namespace Game::UI
