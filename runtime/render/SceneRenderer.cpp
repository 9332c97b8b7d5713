/*
 * Turns a world into a RenderFrame and passes it to the backend. Collect reads the active
 * components and copies what is to be drawn into plain lists; Render adds the interface list, lets
 * the dynamic textures act on the renderer and then draws. Moving the particles is a separate
 * static step, which has to run before Render if the frame is to show them at their new positions.
 */
#include "runtime/render/SceneRenderer.h"

#include "runtime/render/DynamicTextures.h"

#include "runtime/fx/Outline.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"

#include <algorithm>

namespace Runtime {
namespace {

// An Outline shown on an object highlights its mesh renderers and those of the objects below it;
// the nearest shown one wins.
const Outline* ShownOutlineAbove(const GameObject& object) {
    // The climb starts at the object itself, and an outline that is not shown does not end it:
    // with a hidden one on the parent, a shown one on the grandparent still counts.
    for (const GameObject* at = &object; at != nullptr; at = at->parent())
        for (const auto* outline : at->GetComponents<Outline>())
            if (outline->IsShown())
                return outline;
    return nullptr;
}

} // namespace

void SceneRenderer::SimulateParticles(const World& world, float deltaTime) {
    std::vector<ParticleSystem*> systems;
    SimulateParticles(world, deltaTime, systems);
}

void SceneRenderer::SimulateParticles(const World& world, float deltaTime, std::vector<ParticleSystem*>& systems) {
    world.FindObjectsOfType(systems);
    for (auto* system : systems)
        if (system->isActiveAndEnabled())
            system->Simulate(deltaTime);
}

RenderFrame SceneRenderer::Collect(const World& world) const {
    RenderFrame frame;
    frame.settings = world.renderSettings();

    std::vector<Camera*> cameras;
    for (auto* camera : world.FindObjectsOfType<Camera>())
        if (camera->isActiveAndEnabled())
            cameras.push_back(camera);
    // Cameras draw in this order, so a higher depth lands on top. The stable sort keeps equals as
    // the world listed them: depths 1, 0, 1 put the second camera first and leave the other two in
    // order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const auto* camera : cameras)
        frame.cameras.push_back(camera->View());

    // The light overwrites this frame's copy of the settings; the world's own settings stay as
    // they were.
    if (auto* light = world.FindObjectOfType<Light>(); light && light->isActiveAndEnabled()) {
        frame.settings.light.direction = light->transform().forward();
        frame.settings.light.color = light->color;
        frame.settings.light.intensity = light->intensity;
        frame.settings.lightEnabled = true;
    } else {
        frame.settings.lightEnabled = false;
    }

    // Asked once per frame, so that without a shown outline no mesh has to climb its chain of
    // parents.
    const auto outlines = world.FindObjectsOfType<Outline>();
    const bool anyOutlineShown = std::any_of(outlines.begin(), outlines.end(),
                                             [](const Outline* outline) { return outline->IsShown(); });
    for (auto* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled() || !renderer->mesh)
            continue;
        MeshDraw draw;
        draw.mesh = renderer->mesh;
        draw.localToWorld = renderer->transform().localToWorldMatrix();
        draw.color = renderer->EffectiveColor();
        // A renderer without a material counts as lit and opaque.
        draw.lit = !renderer->sharedMaterial || renderer->sharedMaterial->lit;
        draw.transparent = renderer->sharedMaterial && renderer->sharedMaterial->transparent;
        draw.layer = renderer->gameObject().layer();
        draw.outline = renderer->outline;
        draw.outlineColor = renderer->outlineColor;
        draw.outlineWidth = renderer->outlineWidth;
        // A shown Outline component takes the place of the renderer's own outline fields, colour
        // and width included.
        if (const Outline* outline = anyOutlineShown ? ShownOutlineAbove(renderer->gameObject()) : nullptr) {
            draw.outline = true;
            draw.outlineColor = outline->color();
            draw.outlineWidth = outline->width();
        }
        frame.meshes.push_back(std::move(draw));
    }

    for (auto* line : world.FindObjectsOfType<LineRenderer>()) {
        // A single point has no segment to draw.
        if (!line->isActiveAndEnabled() || line->positionCount() < 2)
            continue;
        LineDraw draw;
        draw.points = line->positions();
        // The points are turned to world space in the draw's own copy, so the component keeps its
        // local positions.
        if (!line->useWorldSpace)
            for (auto& point : draw.points)
                point = line->transform().TransformPoint(point);
        draw.startWidth = line->startWidth;
        draw.endWidth = line->endWidth;
        draw.startColor = line->startColor;
        draw.endColor = line->endColor;
        draw.loop = line->loop;
        draw.layer = line->gameObject().layer();
        frame.lines.push_back(std::move(draw));
    }

    for (auto* system : world.FindObjectsOfType<ParticleSystem>()) {
        if (!system->isActiveAndEnabled())
            continue;
        const int layer = system->gameObject().layer();
        for (const auto& particle : system->particles())
            frame.billboards.push_back({particle.position, particle.size, particle.color, layer});
    }
    return frame;
}

void SceneRenderer::Render(const World& world, const UI::UiDrawList* ui) {
    RenderFrame frame = Collect(world);
    // The frame only points at the caller's list, which has to live until the draw below is done.
    frame.ui = ui;
    // This comes before the draw so that whatever it changes in the renderer already counts for
    // this frame.
    DynamicTextures::Current().ApplyTo(renderer_);
    renderer_.Render(frame);
}

} // namespace Runtime
