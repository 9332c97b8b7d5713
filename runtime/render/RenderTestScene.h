#pragma once

namespace Runtime {

class World;
struct RenderSettings;

// A still scene that uses most of what the renderer draws: lit and unlit primitives of every
// shape, a transparent one, an outlined one, a line, fog and a sky. Nothing in it moves, so any
// frame of it is the same in a window and headless (`rovanto --test-scene`).
void BuildRenderTestScene(World& world, RenderSettings& settings);

} // namespace Runtime
