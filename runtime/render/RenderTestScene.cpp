/*
 * Fills a world with a small fixed scene that exercises the renderer's features side by side: lit
 * and unlit surfaces, transparency, an outline, a line and fog. Sky and fog go into the caller's
 * settings, everything else becomes objects in the world. Place and Turn keep the setup short.
 */
#include "runtime/render/RenderTestScene.h"

#include "runtime/fx/Outline.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RenderFrame.h"

#include <glm/gtc/quaternion.hpp>

namespace Runtime {
namespace {

MeshRenderer& Place(World& world, PrimitiveType type, glm::vec3 position, glm::vec4 color) {
    GameObject& object = CreatePrimitive(world, type);
    object.transform().SetPosition(position);
    auto& renderer = *object.GetComponent<MeshRenderer>();
    // Going through material() gives the renderer its own copy, so later changes to its colour or
    // flags touch this object alone.
    renderer.material().color = color;
    return renderer;
}

glm::quat Turn(float pitchDegrees, float yawDegrees) {
    // The right-hand factor applies first: pitch about x, then yaw about the upright y axis, so
    // the view never rolls.
    return glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0));
}

} // namespace

void BuildRenderTestScene(World& world, RenderSettings& settings) {
    settings.skyColor = {0.25f, 0.45f, 0.7f, 1.0f};
    // Fog runs from 8 to 30 units: the cylinder, about 14 from the camera, is lightly fogged.
    settings.fog = {true, {0.6f, 0.65f, 0.7f, 1.0f}, 8.0f, 30.0f};

    GameObject& cameraObject = world.CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0.0f, 3.0f, -8.0f});
    // Pitched 15 degrees down from a height of 3, the view's centre passes about 0.9 above the
    // ground at z = 0.
    cameraObject.transform().SetRotation(Turn(15.0f, 0.0f));
    cameraObject.AddComponent<Camera>();

    GameObject& sun = world.CreateGameObject("Sun");
    sun.transform().SetRotation(Turn(50.0f, -30.0f));
    sun.AddComponent<Light>();

    // The 10 x 10 plane becomes 20 x 20, reaching from z = -6 to 14.
    Place(world, PrimitiveType::Plane, {0.0f, 0.0f, 4.0f}, {0.45f, 0.5f, 0.4f, 1.0f})
        .transform()
        .SetLocalScale({2.0f, 1.0f, 2.0f});
    Place(world, PrimitiveType::Cube, {-2.0f, 0.5f, 0.0f}, {0.9f, 0.2f, 0.15f, 1.0f});
    Place(world, PrimitiveType::Sphere, {0.0f, 1.0f, 1.5f}, {0.2f, 0.8f, 0.3f, 1.0f});
    Place(world, PrimitiveType::Capsule, {2.0f, 1.0f, 0.0f}, {0.95f, 0.85f, 0.2f, 1.0f}).material().lit =
        false;
    // Stands between the camera and the other shapes, so its half alpha has something to blend
    // with.
    auto& glass = Place(world, PrimitiveType::Cube, {0.0f, 0.75f, -2.0f}, {0.3f, 0.5f, 1.0f, 0.5f});
    glass.material().transparent = true;
    glass.transform().SetLocalScale({1.5f, 1.5f, 0.2f});
    auto& highlighted = Place(world, PrimitiveType::Cylinder, {-1.0f, 1.0f, 6.0f}, {0.6f, 0.3f, 0.8f, 1.0f});
    auto& outline = highlighted.gameObject().AddComponent<Outline>();
    outline.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    outline.SetWidth(4.0f);

    auto& line = world.CreateGameObject("Track").AddComponent<LineRenderer>();
    // Raised slightly above the plane at y = 0, since surfaces at equal depth would flicker
    // through each other.
    line.SetPositions({{-3.0f, 0.05f, -1.0f}, {0.0f, 0.05f, 3.0f}, {3.0f, 0.05f, -1.0f}});
    line.startWidth = line.endWidth = 0.15f;
    line.startColor = {1.0f, 1.0f, 1.0f, 1.0f};
    line.endColor = {1.0f, 0.3f, 0.0f, 1.0f};
}

} // namespace Runtime
