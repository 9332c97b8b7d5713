/*
 * Checks the mapping between world points, viewport fractions and screen pixels for perspective
 * and orthographic cameras. The projection holds only lens settings and the viewport rectangle;
 * the pose and the screen size are passed to each call, so no state carries over between calls
 * here. Forward mappings are compared with values worked out by hand, and the inverse ones, back
 * to a point or to a ray, are fed with the forward results.
 */
#include "runtime/render/CameraProjection.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Runtime::CameraProjection;

constexpr glm::vec2 kScreen{800.0f, 600.0f};
// The glm constructor takes w first, so this is no rotation.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ProjectionCase {
    const char* name;
    glm::vec3 world;
    glm::vec3 screen; // pixels from the bottom-left, z = distance ahead
};

// A 90-degree perspective camera at the origin looking along +z: at distance d the screen spans
// [-d, d] vertically and [-d * 4/3, d * 4/3] horizontally.
TEST(CameraProjectionTests, PerspectiveWorldToScreenTable) {
    CameraProjection camera;
    camera.fieldOfView = 90.0f;
    // At distance 10 the half height is 10 and the half width 13.33. In the quarter case x = -6.67
    // and y = -5 are both half way from the centre to the edge, a viewport fraction of 0.25, which
    // gives 0.25 * 800 = 200 and 0.25 * 600 = 150. At distance 20 a height of 10 is only half way
    // up, so y = 0.75 * 600 = 450.
    const ProjectionCase cases[] = {
        {"centre", {0, 0, 10}, {400, 300, 10}},
        {"top edge", {0, 10, 10}, {400, 600, 10}},
        {"right edge", {40.0f / 3.0f, 0, 10}, {800, 300, 10}},
        {"bottom-left quarter", {-20.0f / 3.0f, -5, 10}, {200, 150, 10}},
        {"farther is smaller", {0, 10, 20}, {400, 450, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(camera.WorldToScreenPoint({}, kIdentity, kScreen, c.world), c.screen);
    }
}

TEST(CameraProjectionTests, OrthographicIgnoresDistance) {
    CameraProjection camera;
    camera.orthographic = true;
    camera.orthographicSize = 5.0f;
    ExpectNear(camera.WorldToScreenPoint({}, kIdentity, kScreen, {0, 5, 3}), {400, 600, 3});
    ExpectNear(camera.WorldToScreenPoint({}, kIdentity, kScreen, {0, 5, 300}), {400, 600, 300});
    // The half height is 5 and the half width 5 * 4/3, so this point is exactly the bottom-left
    // corner.
    ExpectNear(camera.WorldToViewportPoint({}, kIdentity, kScreen, {-5.0f * 4 / 3, -5, 1}), {0, 0, 1});
}

TEST(CameraProjectionTests, PoseMovesAndTurnsTheView) {
    CameraProjection camera;
    camera.fieldOfView = 90.0f;
    // Turned 90 degrees about y, the camera looks along +x; its right is -z.
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const glm::vec3 position{1, 2, 3};
    ExpectNear(camera.WorldToViewportPoint(position, turned, kScreen, position + glm::vec3(10, 0, 0)),
               {0.5f, 0.5f, 10});
    // Ten ahead and five towards -z, which is the turned camera's right, so it must land right of
    // centre.
    const glm::vec3 right =
        camera.WorldToViewportPoint(position, turned, kScreen, position + glm::vec3(10, 0, -5));
    EXPECT_GT(right.x, 0.5f);
    // Behind the camera the distance is negative.
    EXPECT_LT(camera.WorldToScreenPoint(position, turned, kScreen, position - glm::vec3(4, 0, 0)).z, 0.0f);
}

TEST(CameraProjectionTests, ViewportRectPlacesTheImage) {
    CameraProjection camera;
    camera.fieldOfView = 90.0f;
    camera.rect = {0.5f, 0.0f, 0.5f, 0.5f}; // the bottom-right quarter, 400 x 300
    // The rectangle starts at pixel (400, 0), so its centre is (400 + 200, 0 + 150). Screen points
    // include that offset, while the viewport point below stays relative to the rectangle.
    ExpectNear(camera.WorldToScreenPoint({}, kIdentity, kScreen, {0, 0, 10}), {600, 150, 10});
    ExpectNear(camera.WorldToViewportPoint({}, kIdentity, kScreen, {0, 10, 10}), {0.5f, 1.0f, 10});
    // The aspect comes from the rectangle, 400 / 300, and equals that of the full screen only
    // because both sides are halved.
    EXPECT_FLOAT_EQ(camera.Aspect(kScreen), 4.0f / 3.0f);
    const glm::vec4 pixels = camera.PixelRect(kScreen);
    EXPECT_EQ(pixels, glm::vec4(400, 0, 400, 300));
}

TEST(CameraProjectionTests, ScreenToWorldUndoesWorldToScreen) {
    for (const bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        CameraProjection camera;
        camera.orthographic = orthographic;
        const glm::vec3 position{3, -1, 2};
        const glm::quat rotation = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 2, 0)));
        const glm::vec3 world{4, 1, 12};
        const glm::vec3 screen = camera.WorldToScreenPoint(position, rotation, kScreen, world);
        // The way back needs screen.z: it holds the distance ahead, without which a pixel stands
        // for a whole line of points.
        ExpectNear(camera.ScreenToWorldPoint(position, rotation, kScreen, screen), world, 2e-3f);
    }
}

TEST(CameraProjectionTests, ScreenPointToRayPassesThroughThePoint) {
    CameraProjection camera;
    const glm::vec3 position{0, 5, -10};
    const glm::quat rotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)); // looking down
    const glm::vec3 target{2, 0, 4};
    const glm::vec3 screen = camera.WorldToScreenPoint(position, rotation, kScreen, target);
    // Only x and y are passed on, so the distance is lost and the target has to be found again
    // along the ray.
    const Runtime::Ray ray = camera.ScreenPointToRay(position, rotation, kScreen, {screen.x, screen.y});
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // The ray starts on the near plane and reaches the target.
    EXPECT_NEAR((glm::conjugate(rotation) * (ray.origin - position)).z, camera.nearClipPlane, 1e-4f);
    // The projection on the direction is a distance along the ray only because the direction has
    // unit length.
    const float along = glm::dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 2e-3f);

    // The centre of the screen gives the camera's forward.
    const Runtime::Ray centre = camera.ScreenPointToRay(position, rotation, kScreen, kScreen * 0.5f);
    ExpectNear(centre.direction, rotation * glm::vec3(0, 0, 1), 1e-4f);
}

TEST(CameraProjectionTests, OrthographicRaysAreParallel) {
    CameraProjection camera;
    camera.orthographic = true;
    const Runtime::Ray a = camera.ScreenPointToRay({}, kIdentity, kScreen, {0, 0});
    const Runtime::Ray b = camera.ScreenPointToRay({}, kIdentity, kScreen, {800, 600});
    ExpectNear(a.direction, {0, 0, 1}, 1e-5f);
    ExpectNear(b.direction, {0, 0, 1}, 1e-5f);
    // Opposite corners are a full view apart: 2 * 5 * 4/3 wide and 2 * 5 high. The size of 5 is
    // the default, as this test does not set it.
    ExpectNear(b.origin - a.origin, {2 * 5.0f * 4 / 3, 10, 0});
}

} // namespace
