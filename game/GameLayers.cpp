#include "game/GameLayers.h"

#include "runtime/physics/Physics.h"

#include <array>

namespace Game {
namespace {

using namespace Layers;

struct NamedLayer {
    int layer;
    std::string_view name;
};

constexpr std::array kNames{
    NamedLayer{Default, "Default"},
    NamedLayer{TransparentFX, "TransparentFX"},
    NamedLayer{IgnoreRaycast, "Ignore Raycast"},
    NamedLayer{Water, "Water"},
    NamedLayer{UI, "UI"},
    NamedLayer{PlayerVehicle, "PlayerVehicle"},
    NamedLayer{PlayerVehicleParts, "PlayerVehicleParts"},
    NamedLayer{PlayerWheels, "PlayerWheels"},
    NamedLayer{EnemyVehicle, "EnemyVehicle"},
    NamedLayer{EnemyVehicleParts, "EnemyVehicleParts"},
    NamedLayer{EnemyWheels, "EnemyWheels"},
    NamedLayer{PlayerProjectile, "PlayerProjectile"},
    NamedLayer{EnemyProjectile, "EnemyProjectile"},
    NamedLayer{Clickable, "Clickable"},
    NamedLayer{SkipEncounter, "SkipEncounter"},
    NamedLayer{Destroyed, "Destroyed"},
    NamedLayer{Ragdoll, "Ragdoll"},
};

constexpr std::uint32_t Bits(std::initializer_list<int> layers) {
    std::uint32_t mask = 0;
    for (const int layer : layers)
        mask |= LayerBit(layer);
    return mask;
}

// What each layer touches. Scenery (the engine's layers and water) meets every body that moves;
// vehicles meet the other side's vehicles, projectiles and the skip triggers; parts are reached by
// projectiles of the other side only (shots are rays and ignore the matrix); a tap collider and
// the wreckage of destroyed parts and ragdolls meet nothing that plays. A stuck grenade is a
// player projectile, so it never touches the car it sits on.
constexpr std::uint32_t kScenery = Bits({Default, TransparentFX, IgnoreRaycast, Water, UI});

constexpr std::uint32_t Touches(int layer) {
    switch (layer) {
    case Default:
    case TransparentFX:
    case IgnoreRaycast:
    case Water:
    case UI:
        return kScenery | Bits({PlayerVehicle, PlayerWheels, EnemyVehicle, EnemyWheels, PlayerProjectile,
                                EnemyProjectile, Destroyed, Ragdoll});
    case PlayerVehicle:
        return kScenery | Bits({EnemyVehicle, EnemyProjectile, SkipEncounter});
    case PlayerVehicleParts:
        return Bits({EnemyProjectile});
    case EnemyVehicle:
        return kScenery | Bits({PlayerVehicle, PlayerProjectile});
    case EnemyVehicleParts:
        return Bits({PlayerProjectile});
    case PlayerWheels:
    case EnemyWheels:
        return kScenery;
    case PlayerProjectile:
        return kScenery | Bits({EnemyVehicle, EnemyVehicleParts});
    case EnemyProjectile:
        return kScenery | Bits({PlayerVehicle, PlayerVehicleParts});
    case SkipEncounter:
        return Bits({PlayerVehicle});
    case Destroyed:
    case Ragdoll:
        return kScenery | Bits({Destroyed, Ragdoll});
    case Clickable:
    default:
        return 0;
    }
}

} // namespace

std::optional<int> NameToLayer(std::string_view name) {
    for (const auto& entry : kNames)
        if (entry.name == name)
            return entry.layer;
    return std::nullopt;
}

std::string_view LayerToName(int layer) {
    for (const auto& entry : kNames)
        if (entry.layer == layer)
            return entry.name;
    return {};
}

bool LayersCollide(int layerA, int layerB) { return (Touches(layerA) & LayerBit(layerB)) != 0; }

void ApplyLayerCollisions(Runtime::Physics& physics) {
    for (int a = 0; a < Runtime::kLayerCount; ++a)
        for (int b = a; b < Runtime::kLayerCount; ++b)
            physics.IgnoreLayerCollision(a, b, !LayersCollide(a, b));
}

} // namespace Game
