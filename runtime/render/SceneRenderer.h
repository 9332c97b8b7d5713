#pragma once

#include "runtime/render/IRenderer.h"
#include "runtime/render/RenderFrame.h"

#include <vector>

namespace Runtime {

class ParticleSystem;
class World;

// Gathers a frame from a world's active components (cameras by depth, mesh renderers, line
// renderers, particles, the first light) and has a backend draw it, with the world's render
// settings (sky colour, ambient light, fog).
class SceneRenderer {
public:
    explicit SceneRenderer(IRenderer& renderer) : renderer_(renderer) {}

    // Moves every playing particle system on by `deltaTime` seconds of game time.
    static void SimulateParticles(const World& world, float deltaTime);
    // The same with the caller's list of systems (kept from frame to frame, no heap work).
    static void SimulateParticles(const World& world, float deltaTime, std::vector<ParticleSystem*>& systems);
    [[nodiscard]] RenderFrame Collect(const World& world) const;
    void Render(const World& world, const UI::UiDrawList* ui = nullptr);

    [[nodiscard]] IRenderer& renderer() const { return renderer_; }

private:
    IRenderer& renderer_;
};

} // namespace Runtime
