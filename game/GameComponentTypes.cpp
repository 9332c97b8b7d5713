/*
 * Records the scene components' fields under stored names in a type registry, then binds those
 * component names to their C++ classes in a template loader. The two steps meet only through the
 * stored name, so the text in a record and the text in its binding have to agree. Weapon and UI
 * components are added by helpers called first and last in both steps. Within the records, a base
 * class is recorded before the classes that name it with Base, which is why the enemy types sit in
 * two helpers called at different points. Value types such as Game.GunnerPosition are recorded but
 * not bound here.
 */
#include "game/GameComponentTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/drone/PlayerDrone.h"
#include "game/enemies/AircraftController.h"
#include "game/enemies/CarController.h"
#include "game/enemies/EnemyBaseController.h"
#include "game/enemies/MiningTruckEnemyController.h"
#include "game/enemies/ShipController.h"
#include "game/road/Chunk.h"
#include "game/road/ChunksController.h"
#include "game/templates/TemplateLoader.h"
#include "game/ui/UiComponentTypes.h"
#include "game/weapons/WeaponComponentTypes.h"
#include "game/vehicles/EmergencyLights.h"
#include "game/vehicles/RotateLikeTarget.h"
#include "game/vehicles/Rotation.h"
#include "game/vehicles/Shadow.h"
#include "runtime/camera/CameraImpulseSource.h"
#include "runtime/camera/PathCart.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/render/ParticleSystem.h"

#include <glm/vec2.hpp>

namespace Game {
namespace {

// Module given to the records made in this file, including those whose stored name starts with
// "Runtime.": the prefix belongs to the name and does not select the module.
constexpr const char* kModule = "Game";

// The enemies' bodies and actors, the wheels and the path cart they ride on, and the drone.
void RegisterEnemyTypes(Velmora::TypeRegistry& types) {
    // The vector type may already be recorded elsewhere. A null result or an entry with an empty
    // full name counts as not recorded, and then x and y are added under "Game.Vector2"; an entry
    // that already has a name is left as it is.
    if (const auto* known = types.Find<glm::vec2>(); known == nullptr || known->FullName().empty())
        types.Record<glm::vec2>("Game.Vector2", kModule).Field("x", &glm::vec2::x).Field("y", &glm::vec2::y);
    // The second argument of Field is a pointer to member, so renaming a C++ member breaks the
    // build here, while changing the stored text compiles and silently stops matching the names
    // that templates use.
    types.Record<Runtime::WheelCollider>("Runtime.WheelCollider", kModule)
        .Field("radius", &Runtime::WheelCollider::radius)
        .Field("suspensionDistance", &Runtime::WheelCollider::suspensionDistance)
        .Field("steerAngle", &Runtime::WheelCollider::steerAngle)
        .Field("motorTorque", &Runtime::WheelCollider::motorTorque)
        .Field("groundLayers", &Runtime::WheelCollider::groundLayers);
    // The cart's position is recorded beside its speed and waypoints, so a template can place it
    // at a starting point along its path.
    types.Record<Runtime::PathCart>("Runtime.PathCart", kModule)
        .Field("waypoints", &Runtime::PathCart::waypoints)
        .Field("looped", &Runtime::PathCart::looped)
        .Field("speed", &Runtime::PathCart::speed)
        .Field("position", &Runtime::PathCart::position);
    // Stored names and members differ where the value is a node path: "wheels" fills wheelsPaths
    // and "hitSparksParticles" fills hitSparksParticlesPath. Plain values such as moveSpeed keep
    // one name on both sides. Base links this record to VehicleController's, so shared fields such
    // as "hp" are not listed again.
    types.Record<CarController>("Game.CarController", kModule)
        .Base<VehicleController>()
        .Field("wheels", &CarController::wheelsPaths)
        .Field("wheelsDestroyables", &CarController::wheelsDestroyablesPaths)
        .Field("wheelsSparkParticles", &CarController::wheelsSparkParticlesPaths)
        .Field("wheelsDustParticles", &CarController::wheelsDustParticlesPaths)
        .Field("canCharge", &CarController::canCharge)
        .Field("usePhysic", &CarController::usePhysic)
        .Field("maxAngle", &CarController::maxAngle)
        .Field("hitSparksParticles", &CarController::hitSparksParticlesPath)
        .Field("moveSpeed", &CarController::moveSpeed);
    // Rotors, cart and followed node arrive as paths. The two rotation axes and the speeds are
    // values, set directly.
    types.Record<AircraftController>("Game.AircraftController", kModule)
        .Base<VehicleController>()
        .Field("rotors", &AircraftController::rotorsPaths)
        .Field("rotorsRotationAxis", &AircraftController::rotorsRotationAxis)
        .Field("dollyCart", &AircraftController::dollyCartPath)
        .Field("followTransform", &AircraftController::followTransformPath)
        .Field("destroyedRotationAxis", &AircraftController::destroyedRotationAxis)
        .Field("rotorSpeed", &AircraftController::rotorSpeed)
        .Field("ignoreMovement", &AircraftController::ignoreMovement);
    // Both effects are given as paths and sinkModifier as a plain value; the fields shared with
    // other vehicles come from the VehicleController record through Base.
    types.Record<ShipController>("Game.ShipController", kModule)
        .Base<VehicleController>()
        .Field("waterExplosionParticleSystem", &ShipController::waterExplosionParticleSystemPath)
        .Field("trialParticles", &ShipController::trialParticlesPath)
        .Field("sinkModifier", &ShipController::sinkModifier);
    // A plain record with no binding in RegisterTemplateComponents. It is recorded ahead of
    // PlayerDrone, whose cameraVariantsOffsets is listed next.
    types.Record<DronePositionOffset>("Game.DronePositionOffset", kModule)
        .Field("cameraType", &DronePositionOffset::cameraType)
        .Field("cameraVariantOffsets", &DronePositionOffset::cameraVariantOffsets);
    // A pointer to an inherited member has the type of the class that declares it, not of the
    // class named before the "::". The cast turns it into a PlayerDrone member pointer, so it fits
    // a record of PlayerDrone whichever class declares hitLayerMask.
    types.Record<PlayerDrone>("Game.PlayerDrone", kModule)
        .Field("hitLayerMask", static_cast<std::uint32_t PlayerDrone::*>(&PlayerDrone::hitLayerMask))
        .Field("cameraVariantsOffsets", &PlayerDrone::cameraVariantsOffsets);
}

// Kept apart from RegisterEnemyTypes because these two classes name EnemyController as their base,
// and that record is made later than the vehicle records which RegisterEnemyTypes depends on.
void RegisterEnemyActorTypes(Velmora::TypeRegistry& types) {
    // The stored name "gunnerPositions" also occurs in the VehicleController record, but here it
    // fills gunnerPositionsPaths. Names are scoped by their record, so the two do not clash.
    types.Record<EnemyBaseController>("Game.EnemyBaseController", kModule)
        .Base<EnemyController>()
        .Field("gunnerPositions", &EnemyBaseController::gunnerPositionsPaths)
        .Field("overrideGunnersShotTime", &EnemyBaseController::overrideGunnersShotTime);
    // Adds three tuning values to those of EnemyController; driver paths, health and reward are
    // covered by the base record.
    types.Record<MiningTruckEnemyController>("Game.MiningTruckEnemyController", kModule)
        .Base<EnemyController>()
        .Field("chasingSpeedMultiplier", &MiningTruckEnemyController::chasingSpeedMultiplier)
        .Field("backChasingAfterSeconds", &MiningTruckEnemyController::backChasingAfterSeconds)
        .Field("gunnerSpawnTime", &MiningTruckEnemyController::gunnerSpawnTime);
}

} // namespace

// The order of the calls carries meaning: VehicleController is recorded before RegisterEnemyTypes
// and EnemyController before RegisterEnemyActorTypes. A new derived type belongs after the record
// of its base.
void RegisterGameComponentTypes(Velmora::TypeRegistry& types) {
    RegisterWeaponComponentTypes(types);
    // Fields that name nodes, effects and materials read their template paths and names.
    types.Record<GunnerPosition>("Game.GunnerPosition", kModule).Field("positions", &GunnerPosition::positionPaths);
    // Shared base of the car, aircraft and ship records, so a field added here is offered to all
    // three. Materials are given by name ("colorMaterial" fills colorMaterialName) and nodes by
    // path. Running values such as currentHp and targetVelocity are recorded too, so a template
    // can give them a starting value.
    types.Record<VehicleController>("Game.VehicleController", kModule)
        .Field("hp", &VehicleController::hp)
        .Field("currentHp", &VehicleController::currentHp)
        .Field("currentArmor", &VehicleController::currentArmor)
        .Field("impulseSource", &VehicleController::impulseSourcePath)
        .Field("explosionParticles", &VehicleController::explosionParticlesPath)
        .Field("hitParticles", &VehicleController::hitParticlesPath)
        .Field("hpStatusParticles", &VehicleController::hpStatusParticlesPaths)
        .Field("explosionForce", &VehicleController::explosionForce)
        .Field("explosionTorque", &VehicleController::explosionTorque)
        .Field("destroyOnCollisionLayers", &VehicleController::destroyOnCollisionLayers)
        .Field("crashSoundOnCollisionLayers", &VehicleController::crashSoundOnCollisionLayers)
        .Field("driverPosition", &VehicleController::driverPositionPath)
        .Field("gunnerPositions", &VehicleController::gunnerPositions)
        .Field("colorMaterial", &VehicleController::colorMaterialName)
        .Field("detailMaterial", &VehicleController::detailMaterialName)
        .Field("vehicleTransform", &VehicleController::vehicleTransformPath)
        .Field("destroyedSteeringAngle", &VehicleController::destroyedSteeringAngle)
        .Field("randomCenterOffset", &VehicleController::randomCenterOffset)
        .Field("explosiveTransform", &VehicleController::explosiveTransformPath)
        .Field("possibleExplosiveLocations", &VehicleController::possibleExplosiveLocationPaths)
        .Field("engineSoundKey", &VehicleController::engineSoundKey)
        .Field("hitSoundKey", &VehicleController::hitSoundKey)
        .Field("explosionSoundKey", &VehicleController::explosionSoundKey)
        .Field("shootingTarget", &VehicleController::shootingTargetPath)
        .Field("countAsCarForMission", &VehicleController::countAsCarForMission)
        .Field("countAsQuadForMission", &VehicleController::countAsQuadForMission)
        .Field("countAsDroneForMission", &VehicleController::countAsDroneForMission)
        .Field("applyGravityOnChasing", &VehicleController::applyGravityOnChasing)
        .Field("applyFallingGravity", &VehicleController::applyFallingGravity)
        .Field("targetHeight", &VehicleController::targetHeight)
        .Field("targetVelocity", &VehicleController::targetVelocity)
        .Field("targetPosition", &VehicleController::targetPosition);
    // Objects to switch off, particles and the electric effect are paths, while disableOnDestroy
    // and deathVariants are bound to the members of the same name. The three countAs flags are
    // independent fields, so a template may set more than one of them.
    types.Record<DestroyablePart>("Game.DestroyablePart", kModule)
        .Field("hp", &DestroyablePart::hp)
        .Field("destroyable", &DestroyablePart::destroyable)
        .Field("disableObjectsOnDestroy", &DestroyablePart::disableObjectsOnDestroyPaths)
        .Field("disableOnDestroy", &DestroyablePart::disableOnDestroy)
        .Field("ejectOnGlobalDestroy", &DestroyablePart::ejectOnGlobalDestroy)
        .Field("ejectable", &DestroyablePart::ejectable)
        .Field("destroyParticles", &DestroyablePart::destroyParticlesPath)
        .Field("damageModifier", &DestroyablePart::damageModifier)
        .Field("showDamage", &DestroyablePart::showDamage)
        .Field("destroySoundKey", &DestroyablePart::destroySoundKey)
        .Field("hitSoundKey", &DestroyablePart::hitSoundKey)
        .Field("messageAfterDestroy", &DestroyablePart::messageAfterDestroy)
        .Field("countAsHumanForMission", &DestroyablePart::countAsHumanForMission)
        .Field("countAsBarrelForMission", &DestroyablePart::countAsBarrelForMission)
        .Field("countAsWindowForMission", &DestroyablePart::countAsWindowForMission)
        .Field("deathVariants", &DestroyablePart::deathVariants)
        .Field("disableAnimator", &DestroyablePart::disableAnimator)
        .Field("burnEffectParticles", &DestroyablePart::burnEffectParticlesPath)
        .Field("electricEffect", &DestroyablePart::electricEffectPath);
    // Has to stay below the VehicleController record, which the car, aircraft and ship records
    // name as their base.
    RegisterEnemyTypes(types);
    // The flares are a list of node paths; brightness and animationTime are values used as stored.
    types.Record<EmergencyLights>("Game.EmergencyLights", kModule)
        .Field("flares", &EmergencyLights::flarePaths)
        .Field("brightness", &EmergencyLights::brightness)
        .Field("animationTime", &EmergencyLights::animationTime);
    // "shadowTransform" fills shadowPath, so here the stored name and the member differ by more
    // than an added suffix. Search for both when renaming either.
    types.Record<Shadow>("Game.Shadow", kModule)
        .Field("followTarget", &Shadow::followTargetPath)
        .Field("height", &Shadow::height)
        .Field("lightDirection", &Shadow::lightDirection)
        .Field("shadowTransform", &Shadow::shadowPath)
        .Field("maxAlpha", &Shadow::maxAlpha)
        .Field("fadeDistance", &Shadow::fadeDistance);
    // The target is a node path, while Rotation below takes its value directly.
    types.Record<RotateLikeTarget>("Game.RotateLikeTarget", kModule).Field("target", &RotateLikeTarget::targetPath);
    types.Record<Rotation>("Game.Rotation", kModule).Field("rotation", &Rotation::rotation);
    // Runtime components that templates carry.
    types.Record<Runtime::ParticleSystem>("Runtime.ParticleSystem", kModule)
        .Field("duration", &Runtime::ParticleSystem::duration)
        .Field("loop", &Runtime::ParticleSystem::loop)
        .Field("playOnAwake", &Runtime::ParticleSystem::playOnAwake)
        .Field("startLifetime", &Runtime::ParticleSystem::startLifetime)
        .Field("startSpeed", &Runtime::ParticleSystem::startSpeed)
        .Field("startSize", &Runtime::ParticleSystem::startSize)
        .Field("startColor", &Runtime::ParticleSystem::startColor)
        .Field("gravityModifier", &Runtime::ParticleSystem::gravityModifier)
        .Field("maxParticles", &Runtime::ParticleSystem::maxParticles)
        .Field("rateOverTime", &Runtime::ParticleSystem::rateOverTime)
        .Field("coneAngle", &Runtime::ParticleSystem::coneAngle)
        .Field("randomSeed", &Runtime::ParticleSystem::randomSeed);
    // Both values are plain; a vehicle refers to its source by path through the "impulseSource"
    // field of its own record.
    types.Record<Runtime::CameraImpulseSource>("Runtime.CameraImpulseSource", kModule)
        .Field("amplitude", &Runtime::CameraImpulseSource::amplitude)
        .Field("duration", &Runtime::CameraImpulseSource::duration);
    // The casts name the exact member type as well as the class. If driverPaths stopped being a
    // vector of strings, or hitLayerMask a 32-bit unsigned value, this would fail to compile
    // instead of recording the wrong type.
    types.Record<PlayerController>("Game.PlayerController", kModule)
        .Field("hitLayerMask", static_cast<std::uint32_t PlayerController::*>(&PlayerController::hitLayerMask))
        .Field("drivers", static_cast<std::vector<std::string> PlayerController::*>(&PlayerController::driverPaths))
        .Field("isPremium", &PlayerController::isPremium)
        .Field("useAllGunners", &PlayerController::useAllGunners)
        .Field("targetVelocity", &PlayerController::targetVelocity);
    // Names no base, as PlayerController does not either, so hitLayerMask and drivers are listed
    // in both records. A field added for both actors has to be added twice.
    types.Record<EnemyController>("Game.EnemyController", kModule)
        .Field("hitLayerMask", static_cast<std::uint32_t EnemyController::*>(&EnemyController::hitLayerMask))
        .Field("drivers", static_cast<std::vector<std::string> EnemyController::*>(&EnemyController::driverPaths))
        .Field("baseHp", &EnemyController::baseHp)
        .Field("randomColors", &EnemyController::randomColors)
        .Field("hintAllGrenades", &EnemyController::hintAllGrenades)
        .Field("currencyReward", &EnemyController::currencyReward);
    // Runs only now because both of its records build on the EnemyController record just made.
    RegisterEnemyActorTypes(types);
    types.Record<ChunksController>("Game.ChunksController", kModule)
        .Field("chunksCount", &ChunksController::chunksCount)
        .Field("offset", &ChunksController::offset)
        .Field("startPosition", &ChunksController::startPosition);
    // Only the objects switched off for the right camera are given as paths; the probe, the sky
    // box and the spawn position are bound to members of the same name.
    types.Record<Chunk>("Game.Chunk", kModule)
        .Field("width", &Chunk::width)
        .Field("playerSpawnPosition", &Chunk::playerSpawnPosition)
        .Field("reflectionProbe", &Chunk::reflectionProbe)
        .Field("fogColor", &Chunk::fogColor)
        .Field("skyBox", &Chunk::skyBox)
        .Field("shopCameraType", &Chunk::shopCameraType)
        .Field("shopCameraVariant", &Chunk::shopCameraVariant)
        .Field("disableOnRightCamera", &Chunk::disableOnRightCameraPaths);
    UI::RegisterUiComponentTypes(types);
}

// Each line ties a stored name to the class the loader is to use for it. A new component needs
// both a record above and a line here, with the same text in both places.
void RegisterTemplateComponents(TemplateLoader& loader) {
    RegisterWeaponTemplateComponents(loader);
    loader.RegisterComponent<VehicleController>("Game.VehicleController");
    loader.RegisterComponent<DestroyablePart>("Game.DestroyablePart");
    loader.RegisterComponent<EmergencyLights>("Game.EmergencyLights");
    loader.RegisterComponent<Shadow>("Game.Shadow");
    loader.RegisterComponent<RotateLikeTarget>("Game.RotateLikeTarget");
    loader.RegisterComponent<Rotation>("Game.Rotation");
    loader.RegisterComponent<Runtime::ParticleSystem>("Runtime.ParticleSystem");
    loader.RegisterComponent<Runtime::CameraImpulseSource>("Runtime.CameraImpulseSource");
    loader.RegisterComponent<PlayerController>("Game.PlayerController");
    loader.RegisterComponent<EnemyController>("Game.EnemyController");
    // Derived classes get their own lines: the binding of EnemyController covers that class alone,
    // not the ones built on it.
    loader.RegisterComponent<EnemyBaseController>("Game.EnemyBaseController");
    loader.RegisterComponent<MiningTruckEnemyController>("Game.MiningTruckEnemyController");
    loader.RegisterComponent<CarController>("Game.CarController");
    loader.RegisterComponent<AircraftController>("Game.AircraftController");
    loader.RegisterComponent<ShipController>("Game.ShipController");
    loader.RegisterComponent<PlayerDrone>("Game.PlayerDrone");
    // Bound under the Runtime names used by their records, although those records belong to the
    // game's module.
    loader.RegisterComponent<Runtime::WheelCollider>("Runtime.WheelCollider");
    loader.RegisterComponent<Runtime::PathCart>("Runtime.PathCart");
    loader.RegisterComponent<ChunksController>("Game.ChunksController");
    loader.RegisterComponent<Chunk>("Game.Chunk");
    UI::RegisterUiTemplateComponents(loader);
}

} // namespace Game
