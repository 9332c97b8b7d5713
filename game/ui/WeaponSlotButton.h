#pragma once

#include "game/records/PlayerConfig.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"
#include "runtime/ui/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace Velmora::Localization {
class Label;
}

namespace Game::UI {

// One weapon button of the gameplay display: the weapon's name, picture and magazine, and a ring
// that empties over the reload (in game time) while the empty magazine greys the button out.
// Its parts are found by name below it ("Selector", "MainFrame", "Active/Image", ...), see `Bind`.
class CustomButton;

class WeaponSlotButton final : public Runtime::Cloneable<WeaponSlotButton> {
public:
    WeaponSlotButton() = default;
    // A copy runs no cooldown of its original and has its own parts.
    WeaponSlotButton(const WeaponSlotButton& other) : Cloneable(other) {}

    Runtime::Ref<CustomButton> customButton;
    Runtime::Ref<Runtime::GameObject> selector;
    Runtime::Ref<Runtime::GameObject> activeWeapon;
    Runtime::Ref<Runtime::UI::Image> weaponImage;
    Runtime::Ref<Runtime::UI::Image> middleFrame;
    Runtime::Ref<Runtime::UI::Image> mainFrame;
    Runtime::Ref<Runtime::UI::Image> ammoCircle;
    Runtime::Ref<Velmora::Localization::Label> nameLabel;
    Runtime::Ref<Velmora::Localization::Label> ammoLabel;
    std::function<void(const std::string&)> click;

    // The weapon in the slot; empty for an empty slot.
    [[nodiscard]] const std::string& WeaponId() const { return weaponId_; }

    // Finds the parts by name (once) and makes the button's click `Use()`.
    void Bind();
    void Initialize(const WeaponData* weaponData, const std::optional<Runtime::UI::Sprite>& weaponSprite,
                    bool selected, std::function<void(const std::string&)> onClick);
    void SetSelected(bool selected);
    // The magazine after a shot; an empty one starts the reload.
    void RefreshAmmo(int currentBullets, const WeaponData& weaponData);
    void Use();

private:
    Runtime::Routine CooldownRoutine(WeaponData weaponData);
    void SetInteractable(bool interactable);
    void ShowAmmo(int bullets);

    std::string weaponId_;
    Runtime::RoutineHandle cooldown_;
    bool bound_ = false;
};

} // namespace Game::UI
