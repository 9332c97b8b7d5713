/*
 * Checks the way from world components to a rendered frame: which camera is the main one, how tint
 * and materials make a colour, what Collect gathers and in what order, and how outlines reach
 * child renderers. Most tests inspect the collected frame or use a NullRenderer, and the last one
 * draws real pixels. Camera maths read the screen size from the current device, which is global,
 * so the fixture sets a small known screen and puts the old device back afterwards.
 */
#include "runtime/render/SceneRenderer.h"

#include "runtime/fx/Outline.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/RendererFactory.h"

#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace {

using namespace Runtime;

class SceneRendererTests : public ::testing::Test {
protected:
    // The device is copied and only its screen size changed, so the other properties stay as they
    // were. Tests here rely on 160 x 240.
    void SetUp() override {
        previous_ = CurrentDevice();
        Device device = previous_;
        device.screenWidth = 160;
        device.screenHeight = 240;
        SetCurrentDevice(device);
    }
    void TearDown() override { SetCurrentDevice(previous_); }

    // The tag, not the object's name, is what Camera::main goes by, together with the camera being
    // enabled.
    Camera& AddMainCamera(glm::vec3 position) {
        GameObject& object = world_.CreateGameObject("Main Camera");
        object.SetTag("MainCamera");
        object.transform().SetPosition(position);
        return object.AddComponent<Camera>();
    }

    Device previous_;
    World world_;
};

TEST_F(SceneRendererTests, MainCameraIsTheTaggedEnabledOne) {
    EXPECT_EQ(Camera::main(world_), nullptr);
    world_.CreateGameObject("Other").AddComponent<Camera>();
    Camera& main = AddMainCamera({0, 0, -10});
    EXPECT_EQ(Camera::main(world_), &main);
    main.SetEnabled(false);
    // The untagged camera is still enabled but is not used as a fallback.
    EXPECT_EQ(Camera::main(world_), nullptr);
}

TEST_F(SceneRendererTests, CameraMathsUseTheDeviceScreen) {
    Camera& camera = AddMainCamera({0, 0, -10});
    camera.fieldOfView = 90.0f;
    // With a 90-degree view the half height equals the distance. The point is 10 ahead and 10 up,
    // so it lands on the top edge at 240, in the middle column at 80.
    const glm::vec3 screen = camera.WorldToScreenPoint({0, 10, 0});
    EXPECT_NEAR(screen.x, 80.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 240.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-3f);
    const Ray ray = camera.ScreenPointToRay({80, 120});
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.aspect(), 160.0f / 240.0f);
}

TEST_F(SceneRendererTests, TintStaysWithItsRendererAndOwnMaterialsAreCopies) {
    GameObject& a = CreatePrimitive(world_, PrimitiveType::Cube);
    GameObject& b = CreatePrimitive(world_, PrimitiveType::Sphere);
    auto shared = std::make_shared<Material>(Material{"Paint", {1, 0, 0, 1}, true, false});
    auto& ra = *a.GetComponent<MeshRenderer>();
    auto& rb = *b.GetComponent<MeshRenderer>();
    ra.sharedMaterial = rb.sharedMaterial = shared;

    ra.SetTint({0.5f, 1, 1, 1});
    // The tint multiplies the material colour channel by channel: (0.5, 1, 1, 1) * (1, 0, 0, 1) =
    // (0.5, 0, 0, 1). The shared material is not written, so the other renderer keeps plain red.
    EXPECT_EQ(ra.EffectiveColor(), glm::vec4(0.5f, 0, 0, 1));
    EXPECT_EQ(rb.EffectiveColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(shared->color, glm::vec4(1, 0, 0, 1));

    // The first call to material() gives the renderer its own copy and puts it in sharedMaterial,
    // so this edit does not reach the other users of the shared one.
    rb.material().color = {0, 1, 0, 1};
    EXPECT_EQ(shared->color, glm::vec4(1, 0, 0, 1));
    EXPECT_NE(rb.sharedMaterial, shared);
    EXPECT_EQ(&rb.material(), rb.sharedMaterial.get()); // the copy is made once
}

TEST_F(SceneRendererTests, CollectGathersActiveComponentsInDepthOrder) {
    Camera& main = AddMainCamera({0, 0, -10});
    main.depth = 1;
    GameObject& overlay = world_.CreateGameObject("Overlay");
    // Created after the main camera but with a lower depth, so only sorting can bring it first.
    overlay.AddComponent<Camera>().depth = -1;
    GameObject& sun = world_.CreateGameObject("Sun");
    sun.AddComponent<Light>().intensity = 0.5f;
    // A quarter turn about x takes the forward axis +z to -y, so the light shines straight down.
    sun.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    CreatePrimitive(world_, PrimitiveType::Cube).SetLayer(3);
    // An inactive object must add no mesh, which is why one is expected below and not two.
    CreatePrimitive(world_, PrimitiveType::Sphere).SetActive(false);
    auto& line = world_.CreateGameObject("Line").AddComponent<LineRenderer>();
    // The points are now relative to the object at (1, 0, 0), so (0, 1, 0) is collected as (1, 1,
    // 0).
    line.useWorldSpace = false;
    line.transform().SetPosition({1, 0, 0});
    line.SetPositions({{0, 0, 0}, {0, 1, 0}});

    NullRenderer null;
    SceneRenderer scene(null);
    const RenderFrame frame = scene.Collect(world_);
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].position, glm::vec3(0)); // the overlay (depth -1) first
    EXPECT_EQ(frame.cameras[1].position, glm::vec3(0, 0, -10));
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_EQ(frame.meshes[0].layer, 3);
    EXPECT_TRUE(frame.settings.lightEnabled);
    EXPECT_NEAR(frame.settings.light.direction.y, -1.0f, 1e-5f); // pitched down by 90 degrees
    EXPECT_FLOAT_EQ(frame.settings.light.intensity, 0.5f);
    ASSERT_EQ(frame.lines.size(), 1u);
    EXPECT_EQ(frame.lines[0].points[1], glm::vec3(1, 1, 0)); // local points placed in the world

    // Render takes the world, not the frame collected above, and passes the result on to the
    // NullRenderer, whose statistics are read next.
    scene.Render(world_);
    EXPECT_EQ(null.LastFrameStats().meshes, 2); // one cube, seen by two cameras
}

// An Outline shown on an object highlights its renderers and its children's with its own colour
// and width; the nearest shown one wins, and a hidden one highlights nothing.
TEST_F(SceneRendererTests, OutlineHighlightsTheRenderersBelowIt) {
    GameObject& car = CreatePrimitive(world_, PrimitiveType::Cube, "Car");
    GameObject& wheel = CreatePrimitive(world_, PrimitiveType::Cylinder, "Wheel");
    wheel.transform().SetParent(&car.transform());
    GameObject& turret = CreatePrimitive(world_, PrimitiveType::Sphere, "Turret");
    turret.transform().SetParent(&car.transform());
    CreatePrimitive(world_, PrimitiveType::Cube, "Crate");
    Outline& carOutline = car.AddComponent<Outline>();
    carOutline.SetColor({1, 0, 0, 1});
    carOutline.SetWidth(5.0f);
    Outline& turretOutline = turret.AddComponent<Outline>();
    turretOutline.SetColor({0, 1, 0, 1});

    NullRenderer null;
    SceneRenderer scene(null);
    // Collects afresh on each call, so a change to an Outline shows in the next list. A mesh
    // without an outline is entered as all zeros.
    const auto outlineColors = [&] {
        std::vector<glm::vec4> colors;
        for (const auto& draw : scene.Collect(world_).meshes)
            colors.push_back(draw.outline ? draw.outlineColor : glm::vec4(0));
        return colors;
    };
    const glm::vec4 none(0), red(1, 0, 0, 1), green(0, 1, 0, 1);
    // The order is that of creation: car, wheel, turret, crate. The wheel has no Outline and takes
    // its parent's, the turret's own one wins over the car's, and the crate is outside the car's
    // hierarchy.
    EXPECT_EQ(outlineColors(), (std::vector<glm::vec4>{red, red, green, none}));
    EXPECT_EQ(scene.Collect(world_).meshes[1].outlineWidth, 5.0f);

    // Once its own Outline is disabled the turret falls back to the car's, rather than losing its
    // highlight.
    turretOutline.SetEnabled(false);
    EXPECT_EQ(outlineColors(), (std::vector<glm::vec4>{red, red, red, none}));
    carOutline.SetEnabled(false);
    EXPECT_EQ(outlineColors(), (std::vector<glm::vec4>{none, none, none, none}));
}

TEST_F(SceneRendererTests, BoxFromTheSceneIsWhereItsCameraSaysItIs) {
    std::string error;
    // The target must have the size the fixture gave the device, because the camera turns world
    // points into pixels of that screen and they are looked up in this image.
    auto renderer = CreateHeadlessRenderer({160, 240}, &error);
    ASSERT_NE(renderer, nullptr) << error;
    SceneRenderer scene(*renderer);
    world_.renderSettings().skyColor = {0, 0, 0.5f, 1};

    Camera& camera = AddMainCamera({0, 2, -8});
    camera.transform().SetRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
    GameObject& box = CreatePrimitive(world_, PrimitiveType::Cube);
    box.transform().SetPosition({1, 0.5f, 0});
    auto& meshRenderer = *box.GetComponent<MeshRenderer>();
    // Unlit, so the pixel is the plain colour and can be compared exactly; material() keeps the
    // change to this box.
    meshRenderer.material().lit = false;
    meshRenderer.SetTint({1, 0.5f, 0, 1});

    scene.Render(world_);
    const auto image = renderer->ReadPixels();
    ASSERT_TRUE(image.has_value());
    // The middle of the front face: the unit cube at z = 0 reaches to z = -0.5.
    const glm::vec3 centre = camera.WorldToScreenPoint({1, 0.5f, -0.5f});
    EXPECT_EQ(Testing::PixelAt(*image, centre), (Testing::Rgba{255, 128, 0, 255}));
    // The box covers x from 0.5 to 1.5, so x = -1 misses it and shows the sky, whose blue of 0.5
    // reads as 128.
    const glm::vec3 beside = camera.WorldToScreenPoint({-1, 0.5f, -0.5f});
    EXPECT_EQ(Testing::PixelAt(*image, beside), (Testing::Rgba{0, 0, 128, 255}));
}

} // namespace
