#include "runtime/camera/PathCart.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Runtime {
namespace {

class PathCartTest : public ::testing::Test {
protected:
    PathCart& MakeCart(std::vector<glm::vec3> points, bool looped, float speed) {
        GameObject& parent = host.world().CreateGameObject("Path");
        parent.transform().SetPosition({100, 0, 0}); // the waypoints are in the parent's space
        GameObject& object = host.world().CreateGameObject("Cart");
        object.transform().SetParent(&parent.transform(), false);
        object.transform().SetLocalPosition({7, 7, 7});
        PathCart& cart = object.AddComponent<PathCart>();
        cart.SetWaypoints(std::move(points), looped);
        cart.speed = speed;
        return cart;
    }

    TestHost host;
};

// A straight line of three points: the smooth curve is the line itself, so distances are exact.
const std::vector<glm::vec3> kLine{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};

TEST_F(PathCartTest, MovesByDistanceAtItsSpeedInGameTimeAndStopsAtTheEnd) {
    PathCart& cart = MakeCart(kLine, false, 6.0f);
    EXPECT_NEAR(cart.PathLength(), 20.0f, 1e-3f);
    host.RunFrames(60); // one second
    EXPECT_NEAR(cart.position, 6.0f, 1e-3f);
    EXPECT_NEAR(cart.transform().localPosition().x, 6.0f, 1e-2f);
    EXPECT_NEAR(cart.transform().position().x, 106.0f, 1e-2f);

    Time::SetTimeScale(0.5f);
    host.RunFrames(60); // half a second of game time
    EXPECT_NEAR(cart.position, 9.0f, 1e-3f);
    Time::SetTimeScale(0.0f);
    host.RunFrames(30);
    EXPECT_NEAR(cart.position, 9.0f, 1e-3f);

    Time::SetTimeScale(1.0f);
    host.RunFrames(600);
    EXPECT_NEAR(cart.position, 20.0f, 1e-4f); // stopped at the end, not beyond
    EXPECT_NEAR(cart.transform().localPosition().x, 20.0f, 1e-3f);
    cart.speed = -40.0f;
    host.RunFrames(60);
    EXPECT_NEAR(cart.position, 0.0f, 1e-4f); // and at the start going back
}

TEST_F(PathCartTest, ALoopWrapsRoundThroughTheSeam) {
    const std::vector<glm::vec3> square{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    PathCart& cart = MakeCart(square, true, 0.0f);
    const float length = cart.PathLength();
    EXPECT_GT(length, 40.0f); // a closed curve through four corners swings a little wide of them
    EXPECT_LT(length, 44.0f);
    cart.speed = length; // one lap per second
    host.RunFrames(90);
    EXPECT_NEAR(cart.position, 0.5f * length, 1e-2f);
    const glm::vec3 opposite = cart.transform().localPosition();
    EXPECT_NEAR(glm::distance(opposite, glm::vec3(10, 0, 10)), 0.0f, 0.5f);
    // The seam is smooth: the points just before and after the first waypoint lie near it.
    EXPECT_LT(glm::distance(cart.EvaluatePosition(length - 0.1f), square[0]), 0.2f);
    EXPECT_LT(glm::distance(cart.EvaluatePosition(length + 0.1f), square[0]), 0.2f);
    cart.speed = -length;
    host.RunFrames(45); // backwards over the seam as well
    EXPECT_NEAR(cart.position, 0.75f * length, 1e-2f);
}

TEST_F(PathCartTest, HoldsStillWithoutAPathOrWithASpeedThatIsNotANumber) {
    struct Case {
        std::vector<glm::vec3> points;
        float speed;
    };
    const std::vector<Case> cases{
        {{}, 5.0f},
        {{{3, 0, 0}}, 5.0f},
        {kLine, std::numeric_limits<float>::quiet_NaN()},
        {kLine, std::numeric_limits<float>::infinity()},
    };
    for (const Case& each : cases) {
        PathCart& cart = MakeCart(each.points, false, each.speed);
        host.RunFrames(10);
        EXPECT_FLOAT_EQ(cart.position, 0.0f);
        EXPECT_EQ(cart.transform().localPosition(), glm::vec3(7, 7, 7));
    }
}

TEST_F(PathCartTest, ACopyRunsOnItsOwnPathAndNewWaypointsTakeOverAtOnce) {
    PathCart& cart = MakeCart(kLine, false, 0.0f);
    cart.SetPosition(5.0f);
    EXPECT_NEAR(cart.transform().localPosition().x, 5.0f, 1e-2f);
    GameObject& copy = host.world().Instantiate(cart.gameObject());
    PathCart* copied = copy.GetComponent<PathCart>();
    ASSERT_NE(copied, nullptr);
    std::vector<glm::vec3> mirrored = kLine;
    for (glm::vec3& point : mirrored)
        point *= -1.0f;
    copied->SetWaypoints(mirrored);
    copied->SetPosition(5.0f);
    EXPECT_NEAR(copied->transform().localPosition().x, -5.0f, 1e-2f);
    EXPECT_EQ(cart.waypoints, kLine);
    EXPECT_NEAR(cart.EvaluatePosition(5.0f).x, 5.0f, 1e-2f);
}

} // namespace
} // namespace Runtime
