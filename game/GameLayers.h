#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Runtime {
class Physics;
}

namespace Game {

// The scene's layers by name and the collision matrix between them. Layers 0 to 7 are the
// engine's own; the game's start at 8. Templates and code use these numbers only.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int PlayerVehicle = 8;
inline constexpr int PlayerVehicleParts = 9;
inline constexpr int PlayerWheels = 10;
inline constexpr int EnemyVehicle = 11;
inline constexpr int EnemyVehicleParts = 12;
inline constexpr int EnemyWheels = 13;
inline constexpr int PlayerProjectile = 14;
inline constexpr int EnemyProjectile = 15;
inline constexpr int Clickable = 16;
inline constexpr int SkipEncounter = 17;
inline constexpr int Destroyed = 18;
inline constexpr int Ragdoll = 19;
} // namespace Layers

// The number of a layer name ("Clickable"), or nothing for a name the set-up does not hold.
[[nodiscard]] std::optional<int> NameToLayer(std::string_view name);
// The name of a layer number; empty for an unnamed one.
[[nodiscard]] std::string_view LayerToName(int layer);
// The bit of a layer in a mask; 0 for a number outside 0..31.
[[nodiscard]] constexpr std::uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << static_cast<unsigned>(layer) : 0u;
}
// Whether bodies on the two layers touch.
[[nodiscard]] bool LayersCollide(int layerA, int layerB);
// Writes the whole matrix into the physics of a scene (every pair, named or not).
void ApplyLayerCollisions(Runtime::Physics& physics);

} // namespace Game
