#include "game/GameComponentTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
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
#include "runtime/render/ParticleSystem.h"

namespace Game {
namespace {

constexpr const char* kModule = "Game";

} // namespace

void RegisterGameComponentTypes(Velmora::TypeRegistry& types) {
    RegisterWeaponComponentTypes(types);
    // Fields that name nodes, effects and materials read their template paths and names.
    types.Record<GunnerPosition>("Game.GunnerPosition", kModule).Field("positions", &GunnerPosition::positionPaths);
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
    types.Record<EmergencyLights>("Game.EmergencyLights", kModule)
        .Field("flares", &EmergencyLights::flarePaths)
        .Field("brightness", &EmergencyLights::brightness)
        .Field("animationTime", &EmergencyLights::animationTime);
    types.Record<Shadow>("Game.Shadow", kModule)
        .Field("followTarget", &Shadow::followTargetPath)
        .Field("height", &Shadow::height)
        .Field("lightDirection", &Shadow::lightDirection)
        .Field("shadowTransform", &Shadow::shadowPath)
        .Field("maxAlpha", &Shadow::maxAlpha)
        .Field("fadeDistance", &Shadow::fadeDistance);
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
    types.Record<Runtime::CameraImpulseSource>("Runtime.CameraImpulseSource", kModule)
        .Field("amplitude", &Runtime::CameraImpulseSource::amplitude)
        .Field("duration", &Runtime::CameraImpulseSource::duration);
    types.Record<PlayerController>("Game.PlayerController", kModule)
        .Field("hitLayerMask", static_cast<std::uint32_t PlayerController::*>(&PlayerController::hitLayerMask))
        .Field("drivers", static_cast<std::vector<std::string> PlayerController::*>(&PlayerController::driverPaths))
        .Field("isPremium", &PlayerController::isPremium)
        .Field("useAllGunners", &PlayerController::useAllGunners)
        .Field("targetVelocity", &PlayerController::targetVelocity);
    types.Record<EnemyController>("Game.EnemyController", kModule)
        .Field("currencyReward", &EnemyController::currencyReward);
    types.Record<ChunksController>("Game.ChunksController", kModule)
        .Field("chunksCount", &ChunksController::chunksCount)
        .Field("offset", &ChunksController::offset)
        .Field("startPosition", &ChunksController::startPosition);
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
    loader.RegisterComponent<ChunksController>("Game.ChunksController");
    loader.RegisterComponent<Chunk>("Game.Chunk");
    UI::RegisterUiTemplateComponents(loader);
}

} // namespace Game
