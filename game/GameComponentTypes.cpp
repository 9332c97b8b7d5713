#include "game/GameComponentTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/road/Chunk.h"
#include "game/road/ChunksController.h"
#include "game/templates/TemplateLoader.h"
#include "game/ui/UiComponentTypes.h"
#include "game/weapons/WeaponComponentTypes.h"

namespace Game {
namespace {

constexpr const char* kModule = "Game";

} // namespace

void RegisterGameComponentTypes(Velmora::TypeRegistry& types) {
    RegisterWeaponComponentTypes(types);
    types.Record<VehicleController>("Game.VehicleController", kModule)
        .Field("targetVelocity", &VehicleController::targetVelocity)
        .Field("maxHp", &VehicleController::maxHp)
        .Field("currentHp", &VehicleController::currentHp)
        .Field("currentArmor", &VehicleController::currentArmor);
    types.Record<PlayerController>("Game.PlayerController", kModule)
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
    loader.RegisterComponent<PlayerController>("Game.PlayerController");
    loader.RegisterComponent<EnemyController>("Game.EnemyController");
    loader.RegisterComponent<ChunksController>("Game.ChunksController");
    loader.RegisterComponent<Chunk>("Game.Chunk");
    UI::RegisterUiTemplateComponents(loader);
}

} // namespace Game
