/*
 * Drives a camera brain through whole frames of a test host and reads the result from the
 * rendering camera it sits on. The virtual cameras only describe a pose and a lens; the brain
 * picks one, blends between them and adds shake, and its choice shows up after a frame has run.
 * For that reason the tests change a setting, run frames and only then check positions. A host
 * frame lasts 1/60 of a second, so frame counts stand for blend and shake times.
 */
#include "runtime/camera/VirtualCameraBrain.h"

#include "runtime/camera/CameraImpulseSource.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Runtime {
namespace {

class VirtualCameraBrainTest : public ::testing::Test {
protected:
    VirtualCameraBrainTest() {
        GameObject& object = host.world().CreateGameObject("Main Camera");
        camera = &object.AddComponent<Camera>();
        brain = &object.AddComponent<VirtualCameraBrain>();
        target = &host.world().CreateGameObject("Target").transform();
        target->SetPosition({-20.0f, 0.0f, 0.0f});
    }

    // Makes an enabled virtual camera that follows and looks at the shared target, which makes it
    // the latest and therefore the live one. Inside, the local `camera` hides the fixture's
    // rendering camera of the same name.
    VirtualCamera& MakeCamera(glm::vec3 offset, float fieldOfView = 60.0f) {
        auto& camera = host.world().CreateGameObject("Virtual").AddComponent<VirtualCamera>();
        camera.follow = target;
        camera.lookAt = target;
        camera.followOffset = offset;
        camera.fieldOfView = fieldOfView;
        return camera;
    }

    [[nodiscard]] glm::vec3 position() const { return camera->transform().position(); }

    TestHost host;
    Camera* camera = nullptr;
    VirtualCameraBrain* brain = nullptr;
    Transform* target = nullptr;
};

TEST_F(VirtualCameraBrainTest, TheLastEnabledCameraIsLiveAndTheRenderingCameraTakesItsPoseAndLens) {
    VirtualCamera& first = MakeCamera({0, 2, -10}, 50.0f);
    VirtualCamera& second = MakeCamera({10, 2, 0}, 70.0f);
    second.farClipPlane = 250.0f;
    brain->defaultBlend = {CameraBlendDefinition::Style::Cut, 0.0f};
    host.RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &second);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70.0f);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 250.0f);
    const glm::vec3 forward = camera->transform().forward();
    // The dot product of two unit vectors is 1 only when they point the same way, so this checks
    // that the camera aims at the target.
    EXPECT_NEAR(glm::dot(forward, glm::normalize(target->position() - position())), 1.0f, 1e-4f);

    second.SetEnabled(false);
    host.RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &first);
    // The target at (-20, 0, 0) plus the offset (0, 2, -10).
    EXPECT_NEAR(glm::distance(position(), glm::vec3(-20, 2, -10)), 0.0f, 1e-4f);
    second.SetEnabled(true); // enabled again: the latest once more
    host.RunFrames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &second);
}

TEST_F(VirtualCameraBrainTest, ACutSwitchesAtOnceAndAnEaseBlendsOverUnscaledTimeEvenWhenGameTimeStands) {
    VirtualCamera& first = MakeCamera({0, 0, -10});
    brain->defaultBlend = {CameraBlendDefinition::Style::Cut, 0.0f};
    host.RunFrames(1);
    VirtualCamera& second = MakeCamera({0, 0, 10});
    host.RunFrames(1);
    EXPECT_NEAR(position().z, 10.0f, 1e-4f);

    brain->defaultBlend = {CameraBlendDefinition::Style::EaseInOut, 1.0f};
    Time::SetTimeScale(0.0f);
    // Both cameras are enabled at this point. Switching the first off and on makes it the latest
    // enabled one, which starts the blend.
    first.SetEnabled(false);
    first.SetEnabled(true);
    host.RunFrames(1); // the blend's first frame shows where the picture was
    EXPECT_NEAR(position().z, 10.0f, 1e-4f);
    EXPECT_TRUE(brain->IsBlending());
    host.RunFrames(30); // half way, eased: half way in space too
    EXPECT_NEAR(position().z, 0.0f, 1e-3f);
    // Three quarters of the way a linear blend from 10 to -10 would stand at exactly -5. The eased
    // one has to be past that but not yet at the end.
    host.RunFrames(15);
    EXPECT_LT(position().z, -5.0f);
    EXPECT_GT(position().z, -10.0f);
    host.RunFrames(16); // and one for the rounding of the sum
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(position().z, -10.0f, 1e-4f);
    (void)second;
}

TEST_F(VirtualCameraBrainTest, ABlendStartedInsideABlendStartsFromWhereThePictureIs) {
    VirtualCamera& a = MakeCamera({0, 0, -10});
    brain->defaultBlend = {CameraBlendDefinition::Style::Cut, 0.0f};
    host.RunFrames(1);
    brain->defaultBlend = {CameraBlendDefinition::Style::EaseInOut, 1.0f};
    MakeCamera({0, 0, 10});
    // One frame shows the start of the blend and 30 more cover half of its second, so the picture
    // is between the two cameras when the next blend begins. Starting from either camera's own
    // pose would make it jump.
    host.RunFrames(31);
    const float middle = position().z;
    a.SetEnabled(false);
    a.SetEnabled(true);
    host.RunFrames(1);
    EXPECT_NEAR(position().z, middle, 1e-4f);
}

TEST_F(VirtualCameraBrainTest, AnImpulseShakesWithinItsAmplitudeAndDiesAway) {
    MakeCamera({0, 0, -10});
    brain->defaultBlend = {CameraBlendDefinition::Style::Cut, 0.0f};
    host.RunFrames(1);
    const glm::vec3 rest = position();
    // An amplitude that is not a number and a negative second argument must both be ignored, or
    // the camera position could be spoiled.
    brain->GenerateImpulse(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    brain->GenerateImpulse(0.5f, -1.0f);
    EXPECT_FALSE(brain->HasImpulses());
    brain->GenerateImpulse(0.5f, 0.5f);
    std::vector<float> sizes;
    for (int i = 0; i < 30; ++i) {
        host.RunFrames(1);
        sizes.push_back(glm::distance(position(), rest));
        // The limit falls in a straight line over 30 frames, or half a second: 0.5 in the first,
        // 0.25 at i = 15 and about 0.017 at i = 29.
        EXPECT_LE(sizes.back(), 0.5f * (1.0f - static_cast<float>(i) / 30.0f) + 1e-4f);
    }
    // The limit above would also hold for a camera that never moved, so the shake has to be seen
    // at least once.
    EXPECT_GT(sizes.front(), 0.0f);
    EXPECT_FALSE(brain->HasImpulses());
    host.RunFrames(1);
    EXPECT_NEAR(glm::distance(position(), rest), 0.0f, 1e-5f);
}

TEST_F(VirtualCameraBrainTest, AnImpulseSourceShakesTheActiveBrainsByItsVelocity) {
    auto& source = host.world().CreateGameObject("Car").AddComponent<CameraImpulseSource>();
    source.amplitude = 0.2f;
    source.GenerateImpulse(glm::vec3(0.0f));
    EXPECT_FALSE(brain->HasImpulses()) << "no velocity, no shake";
    // The impulse is sent while the brain is inactive but checked after it is active again, so one
    // that was merely held back would be noticed too.
    brain->gameObject().SetActive(false);
    source.GenerateImpulse({1, 1, 1});
    brain->gameObject().SetActive(true);
    EXPECT_FALSE(brain->HasImpulses()) << "an inactive brain hears nothing";
    source.GenerateImpulse({1, 1, 1});
    EXPECT_TRUE(brain->HasImpulses());
}

TEST(VirtualCameraBrainSeedTest, TheSameSeedShakesTheSameWayAndAnotherDoesNot) {
    // Each call builds its own host and drops it before the next call begins, so nothing but the
    // seed differs between runs. Positions are compared exactly, without a tolerance.
    auto run = [](std::uint64_t seed) {
        TestHost host;
        GameObject& object = host.world().CreateGameObject("Camera");
        object.AddComponent<Camera>();
        auto& brain = object.AddComponent<VirtualCameraBrain>();
        brain.impulseSeed = seed;
        host.world().CreateGameObject("Virtual").AddComponent<VirtualCamera>();
        host.RunFrames(1);
        brain.GenerateImpulse(1.0f, 1.0f);
        std::vector<glm::vec3> positions;
        for (int i = 0; i < 5; ++i) {
            host.RunFrames(1);
            positions.push_back(object.transform().position());
        }
        return positions;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(VirtualCameraTest, LookingAlongNothingIsTheIdentityNotANumberlessRotation) {
    const glm::quat rotation = VirtualCamera::LookRotation({0, 0, 0});
    EXPECT_FLOAT_EQ(rotation.w, 1.0f);
    // Straight down is the awkward direction, being parallel to the usual up axis, so that axis
    // alone cannot settle the sideways direction. The result must still turn +Z onto the direction
    // asked for.
    const glm::quat down = VirtualCamera::LookRotation({0, -1, 0});
    EXPECT_NEAR(glm::dot(down * glm::vec3(0, 0, 1), glm::vec3(0, -1, 0)), 1.0f, 1e-5f);
}

} // namespace
} // namespace Runtime
