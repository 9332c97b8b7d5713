/*
 * Checks the small visual behaviours of vehicles: swinging emergency flares, the blob shadow under
 * a car, and components that copy or advance a rotation. Objects are built by hand in a test
 * world, given their settings and then moved on by running frames, except for the shadow, whose
 * Follow is called directly. The fixture creates the tween runner in that world, which the flares
 * need to animate.
 */
#include "game/vehicles/EmergencyLights.h"
#include "game/vehicles/RotateLikeTarget.h"
#include "game/vehicles/Rotation.h"
#include "game/vehicles/Shadow.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/testing/TestHost.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Game {
namespace {

class VehicleBehaviours : public ::testing::Test {
protected:
    VehicleBehaviours() { Runtime::CreateTweenRunner(host.world()); }
    Runtime::GameObject& Object(const std::string& name, Runtime::Transform* parent = nullptr) {
        Runtime::GameObject& object = host.world().CreateGameObject(name);
        if (parent != nullptr)
            object.transform().SetParent(parent, false);
        return object;
    }

    // Declared before the host, so the engine is constructed first and outlives the world that the
    // host owns.
    Runtime::TweenEngine tweens;
    Runtime::TestHost host;
};

TEST_F(VehicleBehaviours, EmergencyFlaresSwingBetweenEachOtherAndStopWhenDisabled) {
    Runtime::GameObject& roof = Object("Roof");
    // The roof stays inactive until the settings and both flare children exist, so that the lights
    // find them when they are switched on.
    roof.SetActive(false);
    auto& lights = roof.AddComponent<EmergencyLights>();
    lights.brightness = 2.0f;
    lights.animationTime = 0.5f;
    lights.flarePaths = {"Red", "Blue"};
    auto& red = Object("Red", &roof.transform()).AddComponent<Runtime::MeshRenderer>();
    Object("Blue", &roof.transform()).AddComponent<Runtime::MeshRenderer>();
    roof.SetActive(true);

    EXPECT_FLOAT_EQ(lights.FlareBrightness(0), 0.0f);
    EXPECT_FLOAT_EQ(lights.FlareBrightness(1), 2.0f);
    // 0.25 s in: half way; 0.75 s: half way back; every frame the two add up to the brightness.
    std::vector<float> firstFlare;
    // At 60 frames a second a swing of 0.5 s takes 30 frames and moves the brightness by about 2 /
    // 30 = 0.067 a frame, so the tolerance of 0.1 below forgives an offset of one frame.
    for (int frame = 1; frame <= 60; ++frame) {
        host.RunFrames(1);
        EXPECT_NEAR(lights.FlareBrightness(0) + lights.FlareBrightness(1), 2.0f, 1e-5f);
        if (frame == 16 || frame == 31 || frame == 46 || frame == 60)
            firstFlare.push_back(lights.FlareBrightness(0));
    }
    ASSERT_EQ(firstFlare.size(), 4u);
    EXPECT_NEAR(firstFlare[0], 1.0f, 0.1f);
    EXPECT_NEAR(firstFlare[1], 2.0f, 0.1f);
    EXPECT_NEAR(firstFlare[2], 1.0f, 0.1f);
    EXPECT_NEAR(firstFlare[3], 0.0f, 0.1f);
    ASSERT_TRUE(red.tint().has_value());
    // The brightness reaches the renderer through its tint, whose red channel has the same value.
    EXPECT_FLOAT_EQ(red.tint()->r, lights.FlareBrightness(0));

    lights.SetEnabled(false);
    EXPECT_FALSE(lights.sequence());
    // Disabling ends the sequence but leaves the flare at its last brightness; it does not go back
    // to zero.
    const float held = lights.FlareBrightness(0);
    host.RunFrames(10);
    EXPECT_FLOAT_EQ(lights.FlareBrightness(0), held);
}

// The field targetY is the height of the car, and alpha is the opacity expected for the shadow.
struct ShadowCase {
    const char* name;
    float fadeDistance;
    float targetY;
    float alpha;
};

class ShadowFade : public VehicleBehaviours, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowFade, SitsOnTheGroundAlongTheLightWithTheHeadingOnlyAndFadesWithHeight) {
    const ShadowCase& c = GetParam();
    Runtime::GameObject& car = Object("Car");
    car.transform().SetPosition({10, c.targetY, 3});
    // The right-hand factor applies first: the car pitches by 30 degrees, then turns by 90. Its
    // own forward is about (0.87, -0.5, 0), while the shadow has to face (1, 0, 0).
    car.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                                glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    Runtime::GameObject& blob = Object("Blob");
    blob.AddComponent<Runtime::MeshRenderer>().sharedMaterial = std::make_shared<Runtime::Material>();
    auto& shadow = Object("ShadowOwner").AddComponent<Shadow>();
    shadow.followTarget = &car.transform();
    shadow.shadowTransform = &blob.transform();
    shadow.shadowRenderer = blob.GetComponent<Runtime::MeshRenderer>();
    shadow.height = 0.5f;
    shadow.lightDirection = {0.2f, 0.01f, -0.3f};
    shadow.maxAlpha = 0.8f;
    shadow.fadeDistance = c.fadeDistance;

    shadow.Follow();

    const glm::vec3 at = blob.transform().position();
    // The car's x and z are shifted by the light: 10 + 0.2 and 3 - 0.3. The y is the ground height
    // plus the light's, 0.5 + 0.01, whatever the height of the car.
    EXPECT_NEAR(at.x, 10.2f, 1e-5f);
    EXPECT_NEAR(at.y, 0.51f, 1e-5f);
    EXPECT_NEAR(at.z, 2.7f, 1e-5f);
    const glm::vec3 forward = blob.transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f) << "the heading of the car";
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f) << "without its pitch";
    EXPECT_NEAR(blob.GetComponent<Runtime::MeshRenderer>()->material().color.a, c.alpha, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Shadow, ShadowFade,
                         ::testing::Values(ShadowCase{"OnTheGroundFull", 2.0f, 0.5f, 0.8f},
                                           ShadowCase{"BelowTheGroundFull", 2.0f, 0.0f, 0.8f},
                                           ShadowCase{"HalfTheFadeHalfTheAlpha", 2.0f, 1.5f, 0.4f},
                                           ShadowCase{"AboveTheFadeGone", 2.0f, 4.0f, 0.0f},
                                           ShadowCase{"NoFadeDistanceFullAtItsHeight", 0.0f, 0.5f, 0.8f},
                                           ShadowCase{"NoFadeDistanceGoneAbove", 0.0f, 0.6f, 0.0f},
                                           ShadowCase{"NegativeFadeDistanceGoneAbove", -1.0f, 0.6f, 0.0f}),
                         [](const ::testing::TestParamInfo<ShadowCase>& info) { return info.param.name; });

TEST_F(VehicleBehaviours, FollowersCopyTheTargetsRotationAndSpinByFrameTime) {
    Runtime::GameObject& body = Object("Body");
    Runtime::GameObject& turret = Object("Turret", &body.transform());
    auto& follower = turret.AddComponent<RotateLikeTarget>();
    Runtime::GameObject& world = Object("Level");
    follower.target = &world.transform();
    auto& wheel = Object("Wheel").AddComponent<Rotation>();
    wheel.rotation = {0, 90, 0};

    // The parent is turned differently from the target, so a turret that merely inherited or
    // copied a local rotation would fail.
    body.transform().SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    world.transform().SetRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
    host.RunFrames(60);

    const glm::quat turretRotation = turret.transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(glm::abs(glm::dot(turretRotation, world.transform().rotation())), 1.0f, 1e-5f);
    const glm::vec3 forward = wheel.transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f) << "90 degrees in one second";
    EXPECT_NEAR(forward.z, 0.0f, 1e-3f);
}

} // namespace
} // namespace Game
