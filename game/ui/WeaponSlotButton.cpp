/*
 * Drives one weapon slot through its states: empty, ready and reloading. `Initialize` puts the
 * slot into one of the first two, `RefreshAmmo` starts the reload when the magazine runs out, and
 * `CooldownRoutine` brings the slot back to ready. `cooldown_` holds the running reload, so that a
 * new weapon or a new reload can stop it.
 */
#include "game/ui/WeaponSlotButton.h"

#include "game/ui/CustomButton.h"
#include "game/ui/UiGeometry.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/time/Time.h"
#include "runtime/ui/RectTransform.h"

#include <string>

namespace Game::UI {

// The guard also keeps the click handler single; a second one would make a press call `Use` twice.
void WeaponSlotButton::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    customButton = ChildPart<CustomButton>(root, "");
    selector = ChildObject(root, "Selector");
    activeWeapon = ChildObject(root, "Active");
    weaponImage = ChildPart<Runtime::UI::Image>(root, "Active/Image");
    middleFrame = ChildPart<Runtime::UI::Image>(root, "Active/MiddleFrame");
    mainFrame = ChildPart<Runtime::UI::Image>(root, "MainFrame");
    ammoCircle = ChildPart<Runtime::UI::Image>(root, "Active/AmmoCircle");
    nameLabel = ChildPart<Velmora::Localization::Label>(root, "Active/Name");
    ammoLabel = ChildPart<Velmora::Localization::Label>(root, "Active/Ammo/Label");
    if (auto* button = customButton.Get()) {
        if (!button->animationTransform)
            button->animationTransform = ChildPart<Runtime::UI::RectTransform>(root, "");
        button->onClick.Add([this] { Use(); });
    }
}

void WeaponSlotButton::SetInteractable(bool interactable) {
    if (auto* button = customButton.Get())
        button->interactable = interactable;
}

void WeaponSlotButton::ShowAmmo(int bullets) {
    if (auto* label = ammoLabel.Get())
        label->SetTextDirectly(std::to_string(bullets));
}

void WeaponSlotButton::Initialize(const WeaponData* weaponData, const std::optional<Runtime::UI::Sprite>& weaponSprite,
                                  bool selected, std::function<void(const std::string&)> onClick) {
    Bind();
    click = std::move(onClick);
    // A reload of the previous weapon would otherwise end later, writing that weapon's bullets and
    // enabling the button even on an empty slot.
    if (cooldown_) {
        StopRoutine(cooldown_);
        cooldown_ = {};
    }
    // An empty slot is dimmed to half alpha and disabled, and its id is cleared so `WeaponId`
    // reports it as empty.
    if (weaponData == nullptr) {
        if (auto* frame = mainFrame.Get())
            frame->colour = {1.0f, 1.0f, 1.0f, 0.5f};
        SetInteractable(false);
        if (auto* active = activeWeapon.Get())
            active->SetActive(false);
        if (auto* chosen = selector.Get())
            chosen->SetActive(false);
        weaponId_.clear();
        return;
    }
    SetSelected(selected);
    SetInteractable(true);
    if (auto* frame = mainFrame.Get())
        frame->colour = {1.0f, 1.0f, 1.0f, 1.0f};
    if (auto* active = activeWeapon.Get())
        active->SetActive(true);
    if (auto* circle = ammoCircle.Get())
        circle->SetFillAmount(0.0f);
    weaponId_ = weaponData->weaponId;
    if (auto* label = nameLabel.Get())
        label->SetText(weaponId_);
    if (auto* image = weaponImage.Get())
        image->sprite = weaponSprite;
    if (auto* frame = middleFrame.Get())
        frame->colour = weaponData->frameColor;
    if (auto* label = ammoLabel.Get()) {
        // A weapon with a magazine of 0 shows no count, so the label's parent is hidden with it.
        if (auto* parent = label->transform().parent())
            parent->gameObject().SetActive(weaponData->bullets > 0);
        if (weaponData->bullets > 0)
            ShowAmmo(weaponData->bullets);
    }
}

void WeaponSlotButton::SetSelected(bool selected) {
    if (auto* chosen = selector.Get())
        chosen->SetActive(selected);
}

void WeaponSlotButton::RefreshAmmo(int currentBullets, const WeaponData& weaponData) {
    ShowAmmo(currentBullets);
    // A weapon without a magazine never reloads, even at a count of 0.
    if (currentBullets == 0 && weaponData.bullets > 0) {
        if (cooldown_)
            StopRoutine(cooldown_);
        cooldown_ = StartRoutine(CooldownRoutine(weaponData));
    }
}

void WeaponSlotButton::Use() {
    if (click)
        click(weaponId_);
}

// Takes the data by value: the routine goes on after `RefreshAmmo` returns, when a reference could
// dangle.
Runtime::Routine WeaponSlotButton::CooldownRoutine(WeaponData weaponData) {
    SetInteractable(false);
    float elapsed = 0.0f;
    // No reload time: no ring to show (a 0/0 fill), the magazine is full again at once.
    if (weaponData.coolDownTime > 0.0f) {
        while (elapsed <= weaponData.coolDownTime) {
            // The ring shows the share of time left: 0.5 s into a 2 s reload the fill is 1 - 0.25
            // = 0.75.
            if (auto* circle = ammoCircle.Get())
                circle->SetFillAmount(1.0f - elapsed / weaponData.coolDownTime);
            co_await Runtime::EndOfFrame{};
            elapsed += Runtime::Time::deltaTime();
        }
    }
    // The last frame of the loop can leave a small rest on the ring, since the loop ends without
    // drawing the final time.
    if (auto* circle = ammoCircle.Get())
        circle->SetFillAmount(0.0f);
    SetInteractable(true);
    ShowAmmo(weaponData.bullets);
    // Marks the reload as over, so later calls do not try to stop a finished routine.
    cooldown_ = {};
}

} // namespace Game::UI
