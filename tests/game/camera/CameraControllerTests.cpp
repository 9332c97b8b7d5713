/*
 * Runs a camera rig in a small test world and checks three things: which virtual camera is on
 * after a change of view, how slow motion bends time and sound, and how quality sets clipping and
 * fog. The rig writes its slowdown to the arbiter, which combines it with freezes into the global
 * time scale and fixed step, while the pitch goes to the audio engine. The frame counts assume 60
 * frames per second of real time, so the length of a ramp can be worked out by hand.
 */
#include "game/camera/CameraController.h"

#include "game/TimeScaleArbiter.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/camera/VirtualCameraBrain.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace Game {
namespace {

// Wires the mixer and the arbiter before Initialize, then aims at a car and cuts to the menu view.
// Each test therefore starts with the menu's first camera on and time at normal speed.
class CameraControllerTest : public ::testing::Test {
protected:
    CameraControllerTest() {
        controller = &host.world().CreateGameObject("CameraRig").AddComponent<CameraController>();
        controller->audioMixer = &engine;
        controller->timeScaleArbiter = &arbiter;
        controller->Initialize();
        car = &host.world().CreateGameObject("Car").transform();
        controller->SetCamerasAim(car);
        controller->SetCameraType(CameraType::Menu, 0, true);
    }

    [[nodiscard]] float pitch() const {
        float value = 0.0f;
        // A missing mixer parameter fails the test here and returns 0, so it is not mistaken for a
        // wrong pitch.
        EXPECT_TRUE(engine.GetFloat(CameraController::Pitch, value));
        return value;
    }

    Runtime::TestHost host;
    Runtime::AudioEngine engine;
    // The argument is the fixed step at normal speed, 0.02 s; the ramp tests expect it to shrink
    // with the time scale.
    TimeScaleArbiter arbiter{1.0f / 50.0f};
    CameraController* controller = nullptr;
    Runtime::Transform* car = nullptr;
};

TEST_F(CameraControllerTest, EveryTypeHasAMainAndASlowMotionCameraOnTheAimAndOnlyTheCurrentIsOn) {
    // An assertion rather than an expectation, since the entries are indexed below and a shorter
    // list would be read past its end.
    ASSERT_EQ(controller->gameCameraTypes.size(), 5u);
    for (const GameCameraType& type : controller->gameCameraTypes) {
        // The level data asks for variants 0 and 1 of each view, the steal and boss outro up to 4.
        ASSERT_EQ(type.virtualCameraVariants.size(), type.cameraType == CameraType::Menu ? 1u : 5u);
        for (const CameraTypeVariant& variant : type.virtualCameraVariants) {
            EXPECT_EQ(variant.virtualCamera->follow.Get(), car);
            EXPECT_EQ(variant.virtualCamera->lookAt.Get(), car);
            EXPECT_EQ(variant.virtualCameraSlowMotion->follow.Get(), car);
            // The address comparison picks out one single variant, the menu's first; the others of
            // every type must be off.
            EXPECT_EQ(variant.virtualCamera->enabled(),
                      type.cameraType == CameraType::Menu && &variant == &type.virtualCameraVariants[0]);
            EXPECT_FALSE(variant.virtualCameraSlowMotion->enabled());
        }
    }
    EXPECT_EQ(controller->gameCamera()->gameObject().tag(), "MainCamera");
    controller->SetCameraType(CameraType::Left, 1, false);
    ASSERT_NE(controller->GetCurrentCameraVariant(), nullptr);
    EXPECT_TRUE(controller->GetCurrentCamera()->enabled());
    // Left is entry 2 of the list. Going through the list by index proves that the lookup found
    // the camera of this type and not merely some enabled one.
    EXPECT_EQ(controller->GetCurrentCamera(), controller->gameCameraTypes[2].virtualCameraVariants[1].virtualCamera.Get());
    // A variant past the type's list: no main camera of that type is on.
    controller->SetCameraType(CameraType::Left, 5, false);
    EXPECT_EQ(controller->GetCurrentCameraVariant(), nullptr);
    for (const GameCameraType& type : controller->gameCameraTypes)
        for (const CameraTypeVariant& variant : type.virtualCameraVariants)
            EXPECT_FALSE(variant.virtualCamera->enabled());
}

TEST_F(CameraControllerTest, EventsComeTypeFirstThenTypeAndVariant) {
    std::vector<std::string> events;
    // The handlers are added after the fixture has chosen the menu view, so that change leaves no
    // events here.
    auto a = controller->cameraTypeChanged.Add([&](CameraType t) { events.push_back("type " + std::to_string(int(t))); });
    auto b = controller->cameraChanged.Add(
        [&](CameraType t, int v) { events.push_back("camera " + std::to_string(int(t)) + " " + std::to_string(v)); });
    controller->SetCameraType(CameraType::Back, 0, false);
    // One change gives two events. A listener to the second one can count on the type listeners
    // having been told already.
    EXPECT_EQ(events, (std::vector<std::string>{"type 3", "camera 3 0"}));
}

TEST_F(CameraControllerTest, ACutSwitchesAtOnceAndTheNextChangeBlendsWithTheRememberedBlend) {
    auto* brain = controller->cameraBrain.Get();
    const Runtime::CameraBlendDefinition remembered = controller->lastBlend;
    // The remembered blend has to be a gradual one, or the last part could not tell a blend from a
    // cut.
    ASSERT_EQ(remembered.style, Runtime::CameraBlendDefinition::Style::EaseInOut);
    host.RunFrames(2);
    EXPECT_EQ(brain->defaultBlend, remembered);

    controller->SetCameraType(CameraType::Front, 0, true);
    host.RunFrames(1);
    // A single frame is enough for the new camera to be in charge, with no blend left running.
    EXPECT_EQ(brain->ActiveVirtualCamera(), controller->GetCurrentCamera());
    EXPECT_FALSE(brain->IsBlending());
    host.RunFrames(1);
    // The cut applies to one change only. A frame later the brain has its usual blend back, which
    // is what makes the next change gradual again.
    EXPECT_EQ(brain->defaultBlend, remembered);

    controller->SetCameraType(CameraType::Right, 0, false);
    host.RunFrames(2);
    EXPECT_TRUE(brain->IsBlending());
}

struct RampCase {
    const char* name;
    float factor;
    float length;
    // Worked out as (1 - factor) × length × 60: for the kill 0.95 × 2 × 60 = 114, for the half 0.5
    // × 1 × 60 = 30. Lengths of zero or less end the ramp on the first frame.
    int framesToNormal; // at 60 frames per second of real time, give or take one
};

class SlowMotionRampTest : public CameraControllerTest, public ::testing::WithParamInterface<RampCase> {};

// The ramp must count unscaled time. Fed with the slowed time it causes itself, it would take far
// longer than these frame counts.
TEST_P(SlowMotionRampTest, AKillSlowsDownAndComesBackByRealTime) {
    const RampCase& c = GetParam();
    controller->slowDownFactor = c.factor;
    controller->slowDownLength = c.length;
    controller->StartSlowMotion(car);
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), c.factor);
    // The fixed step shrinks with the time scale, so physics keeps its number of steps per game
    // second: 0.05 × 0.02 = 0.001 s.
    EXPECT_FLOAT_EQ(Runtime::Time::fixedDeltaTime(), c.factor / 50.0f);
    // The pitch falls only half as far as time does: a factor of 0.05 gives 0.525 and a factor of
    // 0.5 gives 0.75.
    EXPECT_FLOAT_EQ(pitch(), 0.5f + 0.5f * c.factor);
    EXPECT_TRUE(controller->GetCurrentSlowMotionCamera()->enabled());
    EXPECT_EQ(controller->GetCurrentSlowMotionCamera()->lookAt.Get(), car);
    // Ramps of one frame have no moment in between to look at.
    if (c.framesToNormal > 1) {
        host.RunFrames(c.framesToNormal - 1);
        EXPECT_TRUE(controller->isSlowMotion);
        EXPECT_LT(Runtime::Time::timeScale(), 1.0f);
    }
    host.RunFrames(2); // one frame either way for the rounding of the sum
    EXPECT_FALSE(controller->isSlowMotion);
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Runtime::Time::fixedDeltaTime(), 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(pitch(), 1.0f);
    EXPECT_FALSE(controller->GetCurrentSlowMotionCamera()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Ramps, SlowMotionRampTest,
                         ::testing::Values(RampCase{"Kill", 0.05f, 2.0f, 114}, // 1.9 s
                                           RampCase{"Half", 0.5f, 1.0f, 30},
                                           RampCase{"NoLength", 0.05f, 0.0f, 1},
                                           RampCase{"NegativeLength", 0.05f, -3.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraControllerTest, AStaticEncounterHoldsItsSlowMotionUntilTheHoldIsCleared) {
    controller->StartSlowMotionForStaticEncounter();
    // Four seconds, twice as long as a full ramp, so the slowdown must really be held and not just
    // be slow to end.
    host.RunFrames(240);
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(pitch(), 0.55f);
    // Clearing the flag does not bring time back at once; it lets the ramp begin from 0.1.
    controller->stayInSlowMotion = false;
    host.RunFrames(109); // (1 - 0.1) × 2 s, and one for rounding
    EXPECT_FALSE(controller->isSlowMotion);
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 1.0f);
}

TEST_F(CameraControllerTest, AFreezeInTheRampHoldsZeroTheRampWaitsAndGoesOnFromWhereItWas) {
    controller->StartSlowMotion(car);
    // Half a second of a two-second ramp adds 0.25 to the starting 0.05.
    host.RunFrames(30); // 0.05 + 0.25
    const float before = arbiter.slowMotion();
    EXPECT_NEAR(before, 0.3f, 1e-4f);
    {
        // The freeze lasts as long as this object, so the end of the block is what releases it.
        TimeScaleArbiter::Hold tutorial = arbiter.Freeze("tutorial");
        EXPECT_TRUE(controller->isPaused());
        // Five seconds, while the ramp needs only 1.4 s more. Had it gone on under the freeze, it
        // would be finished by now.
        host.RunFrames(300);
        EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 0.0f);
        EXPECT_FLOAT_EQ(arbiter.slowMotion(), before);
        // Time stands at 0, yet the fixed step must not follow it there; a zero step would never
        // get through any amount of time.
        EXPECT_GT(Runtime::Time::fixedDeltaTime(), 0.0f);
    }
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), before);
    // From 0.3 the ramp needs 0.7 × 2 × 60 = 84 frames, and one for rounding.
    host.RunFrames(85);
    EXPECT_FALSE(controller->isSlowMotion);
}

TEST_F(CameraControllerTest, WithoutASlowMotionCameraTimeStillSlows) {
    // Variant 7 is past the end of the list, so there is no current variant and no slow-motion
    // camera to switch on. The slowdown must not depend on one.
    controller->SetCameraType(CameraType::Front, 7, false);
    controller->StartSlowMotion(car);
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 0.05f);
    // The rig's own settings apply here, the same as in the kill ramp: 114 frames and one for
    // rounding.
    host.RunFrames(115);
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 1.0f);
}

struct QualityCase {
    QualitySetting quality;
    float farClip;
    float fogStart;
    float fogEnd;
};

class FarClippingTest : public CameraControllerTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(FarClippingTest, EveryVirtualCameraAndTheFogFollowTheQuality) {
    const QualityCase& c = GetParam();
    controller->farClippings = {200, 300, 500};
    // The entries go from low to high quality, but there are only two for three qualities, so a
    // plain index would run past the end at High.
    controller->qualityFogRanges = {{50, 150}, {80, 250}};
    controller->SetFarClipping(c.quality);
    for (const GameCameraType& type : controller->gameCameraTypes) {
        EXPECT_FLOAT_EQ(type.virtualCameraVariants[0].virtualCamera->farClipPlane, c.farClip);
        EXPECT_FLOAT_EQ(type.virtualCameraVariants[0].virtualCameraSlowMotion->farClipPlane, c.farClip);
    }
    // The quality is set on the virtual cameras; the real camera takes the value over from the
    // active one when the frame runs.
    host.RunFrames(1);
    EXPECT_FLOAT_EQ(controller->gameCamera()->farClipPlane, c.farClip);
    const Runtime::FogSettings& fog = host.world().renderSettings().fog;
    EXPECT_TRUE(fog.enabled);
    EXPECT_FLOAT_EQ(fog.startDistance, c.fogStart);
    EXPECT_FLOAT_EQ(fog.endDistance, c.fogEnd);
}

// The fog list is one short: High uses its last entry.
INSTANTIATE_TEST_SUITE_P(Qualities, FarClippingTest,
                         ::testing::Values(QualityCase{QualitySetting::Low, 200, 50, 150},
                                           QualityCase{QualitySetting::Medium, 300, 80, 250},
                                           QualityCase{QualitySetting::High, 500, 80, 250}));

TEST_F(CameraControllerTest, ClearingTheFollowLeavesTheCameraWhereItWasWhileTheCarDrivesOn) {
    // Gives the camera one frame to take its place behind the car, so the position stored next is
    // a followed one.
    host.RunFrames(1);
    const glm::vec3 before = controller->gameCamera()->transform().position();
    controller->ClearCurrentCameraFollow();
    // Far enough that a camera still following would clearly move; the comparison allows no
    // difference.
    car->SetPosition({-50.0f, 0.0f, 0.0f});
    host.RunFrames(1);
    EXPECT_EQ(controller->gameCamera()->transform().position(), before);
}

} // namespace
} // namespace Game
