/*
 * Describes the weapon components and a few runtime components to two registries.
 * RegisterWeaponComponentTypes ties field names to members in the type registry, and
 * RegisterWeaponTemplateComponents tells the template loader which component class belongs to
 * which type name. The type name is what links the two, so a new component needs the same string
 * in both functions. Derived types name their base record and add just their own fields.
 */
#include "game/weapons/WeaponComponentTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "game/actors/ElectricShockEffect.h"
#include "game/actors/RagdollPart.h"
#include "game/shop/ShopBuilding.h"
#include "game/templates/TemplateLoader.h"
#include "game/weapons/CannonGunner.h"
#include "game/weapons/FlamethrowerGunner.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/Grenadier.h"
#include "game/weapons/Gunner.h"
#include "game/weapons/Hole.h"
#include "game/weapons/Missile.h"
#include "game/weapons/MinigunGunner.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/TeslaGunner.h"
#include "game/weapons/Trail.h"
#include "game/weapons/TrailPool.h"
#include "runtime/anim/Animator.h"
#include "runtime/render/LineRenderer.h"

namespace Game {
namespace {

// Every record below carries this module name, the Runtime types included.
constexpr const char* kModule = "Game";

} // namespace

void RegisterWeaponComponentTypes(Velmora::TypeRegistry& types) {
    // Several names lead to members ending in Path: a template's "gunBarrel" fills gunBarrelPath
    // with text, not a node reference. Renaming a member is harmless to templates, while renaming
    // the quoted string changes what they must write.
    types.Record<Gunner>("Game.Gunner", kModule)
        .Field("weaponData", &Gunner::weaponData)
        .Field("shootParticles", &Gunner::shootParticlesPath)
        .Field("gunnerTransform", &Gunner::gunnerTransformPath)
        .Field("gunBarrel", &Gunner::gunBarrelPath)
        .Field("rotationTransform", &Gunner::rotationTransformPath)
        .Field("shotSoundKey", &Gunner::shotSoundKey)
        .Field("weaponObject", &Gunner::weaponObjectPath)
        .Field("armorObject", &Gunner::armorObjectPath)
        .Field("projectileObject", &Gunner::projectileObjectPath)
        .Field("disableProjectile", &Gunner::disableProjectile)
        .Field("projectileTemplate", &Gunner::projectileTemplatePath)
        .Field("animationController", &Gunner::animationSet)
        .Field("updateShootParticlesPosition", &Gunner::updateShootParticlesPosition)
        .Field("leaveHoles", &Gunner::leaveHoles)
        .Field("applyEffect", &Gunner::applyEffect)
        .Field("startFireDelay", &Gunner::startFireDelay)
        .Field("rotationSpeed", &Gunner::rotationSpeed);
    // The base link refers to the Gunner record above, so the shared gunner fields are not listed
    // again. The base is recorded before the types that build on it.
    types.Record<CannonGunner>("Game.CannonGunner", kModule)
        .Base<Gunner>()
        .Field("barrelHeightTransform", &CannonGunner::barrelHeightTransformPath)
        .Field("overrideShotDirection", &CannonGunner::overrideShotDirection);
    types.Record<MinigunGunner>("Game.MinigunGunner", kModule)
        .Base<Gunner>()
        .Field("barrelTransform", &MinigunGunner::barrelTransformPath);
    types.Record<FlamethrowerGunner>("Game.FlamethrowerGunner", kModule)
        .Base<Gunner>()
        .Field("flameParticles", &FlamethrowerGunner::flameParticlesPath)
        .Field("barrier", &FlamethrowerGunner::barrierPath);
    // The line and the particles are given as paths, while the three arc numbers go straight into
    // the members the arc walk uses. The runtime state, such as zapTimer, source and target, is
    // not offered to templates.
    types.Record<TeslaGunner>("Game.TeslaGunner", kModule)
        .Base<Gunner>()
        .Field("lineRenderer", &TeslaGunner::lineRendererPath)
        .Field("hitParticles", &TeslaGunner::hitParticlesPath)
        .Field("arcLength", &TeslaGunner::arcLength)
        .Field("arcVariation", &TeslaGunner::arcVariation)
        .Field("inaccuracy", &TeslaGunner::inaccuracy);
    // Adds no fields of its own, yet still needs a record so that its type name and its base are
    // known.
    types.Record<Grenadier>("Game.Grenadier", kModule).Base<Gunner>();

    // Recorded as the base of Grenade and Missile. It has no entry with the template loader below,
    // so in this table it serves for its shared throwAngle field.
    types.Record<Projectile>("Game.Projectile", kModule).Field("throwAngle", &Projectile::throwAngle);
    types.Record<Grenade>("Game.Grenade", kModule)
        .Base<Projectile>()
        .Field("explosionSoundKey", &Grenade::explosionSoundKey)
        .Field("colliderRadius", &Grenade::colliderRadius)
        .Field("timeToExplode", &Grenade::timeToExplode)
        .Field("deflective", &Grenade::deflective)
        .Field("gravityModifier", &Grenade::gravityModifier)
        .Field("alignToDirection", &Grenade::alignToDirection)
        .Field("dealPercentageDamage", &Grenade::dealPercentageDamage)
        .Field("fallbackThrowSpeed", &Grenade::fallbackThrowSpeed);
    types.Record<Missile>("Game.Missile", kModule)
        .Base<Projectile>()
        .Field("explosionSoundKey", &Missile::explosionSoundKey)
        .Field("colliderRadius", &Missile::colliderRadius)
        .Field("hitLayerMask", &Missile::hitLayerMask);
    // Only the lifetime is listed: Trail takes its full start width from its line, so a template
    // sets the width on the LineRenderer instead.
    types.Record<Trail>("Game.Trail", kModule).Field("lifeTime", &Trail::lifeTime);
    types.Record<Hole>("Game.Hole", kModule).Field("lifeTime", &Hole::lifeTime);
    // The template fields fill the resource paths. The pool uses a path only when the matching
    // direct reference is unset, so a reference set in code wins over these.
    types.Record<TrailPool>("Game.TrailPool", kModule)
        .Field("trailTemplate", &TrailPool::trailTemplatePath)
        .Field("holeTemplate", &TrailPool::holeTemplatePath)
        .Field("poolSize", &TrailPool::poolSize);
    types.Record<RagdollPart>("Game.RagdollPart", kModule)
        .Field("damageModifier", &RagdollPart::damageModifier)
        .Field("head", &RagdollPart::head);

    types.Record<ElectricShockEffect>("Game.ElectricShockEffect", kModule)
        .Field("mainMesh", &ElectricShockEffect::mainMeshPath)
        .Field("skeletonMesh", &ElectricShockEffect::skeletonMeshPath)
        .Field("shockParticles", &ElectricShockEffect::shockParticlesPath);
    types.Record<ShopBuilding>("Game.ShopBuilding", kModule)
        .Field("gate", &ShopBuilding::gatePath)
        .Field("gateOpenPosition", &ShopBuilding::gateOpenPosition)
        .Field("gateClosePosition", &ShopBuilding::gateClosePosition);

    // Recorded here because weapon templates carry lines. A trail's Awake sets useWorldSpace to
    // true, so a template's value for that field does not last on a trail's line.
    types.Record<Runtime::LineRenderer>("Runtime.LineRenderer", kModule)
        .Field("useWorldSpace", &Runtime::LineRenderer::useWorldSpace)
        .Field("startWidth", &Runtime::LineRenderer::startWidth)
        .Field("endWidth", &Runtime::LineRenderer::endWidth)
        .Field("startColor", &Runtime::LineRenderer::startColor)
        .Field("endColor", &Runtime::LineRenderer::endColor);
    // Has no settable fields; the record only makes the type known by name.
    types.Record<Runtime::Animator>("Runtime.Animator", kModule);
}

// Each name repeats a string recorded in RegisterWeaponComponentTypes, and the two must be kept in
// step. All recorded types appear here except Projectile, which is recorded only as a base.
void RegisterWeaponTemplateComponents(TemplateLoader& loader) {
    loader.RegisterComponent<Gunner>("Game.Gunner");
    loader.RegisterComponent<CannonGunner>("Game.CannonGunner");
    loader.RegisterComponent<MinigunGunner>("Game.MinigunGunner");
    loader.RegisterComponent<FlamethrowerGunner>("Game.FlamethrowerGunner");
    loader.RegisterComponent<TeslaGunner>("Game.TeslaGunner");
    loader.RegisterComponent<Grenadier>("Game.Grenadier");
    loader.RegisterComponent<Grenade>("Game.Grenade");
    loader.RegisterComponent<Missile>("Game.Missile");
    loader.RegisterComponent<Trail>("Game.Trail");
    loader.RegisterComponent<Hole>("Game.Hole");
    loader.RegisterComponent<TrailPool>("Game.TrailPool");
    loader.RegisterComponent<RagdollPart>("Game.RagdollPart");
    loader.RegisterComponent<ElectricShockEffect>("Game.ElectricShockEffect");
    loader.RegisterComponent<ShopBuilding>("Game.ShopBuilding");
    // The runtime components go through the same loader as the game's own, under their own name
    // prefix.
    loader.RegisterComponent<Runtime::LineRenderer>("Runtime.LineRenderer");
    loader.RegisterComponent<Runtime::Animator>("Runtime.Animator");
}

} // namespace Game
