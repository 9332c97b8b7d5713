#pragma once

#include "runtime/anim/AnimationController.h"

#include <string_view>

namespace Game::GunnerAnimations {

// The animation sets of the shipped gunners, built once, by name: "Rifle" (a kick of the
// "Weapon" node per shot), "Grenadier" (an overhead throw with the "ThrowGrenade" and
// "EnableProjectile" events) and "Turret" (shots only). Every set ducks on "Hide", flinches on
// "Hit" by "HitVariant" (three) and falls on "Died" by "DeathVariant" (two); tracks are offsets
// from each node's rest pose. Null for an unknown name.
[[nodiscard]] Runtime::AnimationControllerPtr Find(std::string_view name);

} // namespace Game::GunnerAnimations
