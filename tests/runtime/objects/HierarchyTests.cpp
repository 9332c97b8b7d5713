/*
 * Checks transform arithmetic and tree operations against values worked out by hand. The fixture
 * gives the parent an offset, a turn and a uniform scale, so a missing or misordered factor shows
 * up in the result. The child starts as a root, and each test that needs the link makes it,
 * choosing whether world placement or local values survive. Later tests cover cycles, sibling
 * order, path lookup, inherited activity, and the limits on layers.
 */
#include "runtime/objects/World.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using Runtime::GameObject;
using Runtime::Transform;
using Runtime::World;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Takes degrees and converts them for glm. Yaw(-90) turns +Z into -X.
glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

struct HierarchyTest : ::testing::Test {
    HierarchyTest()
        : parent(world.CreateGameObject("Parent").transform()),
          child(world.CreateGameObject("Child").transform()) {
        parent.SetLocalPosition({10, 0, 0});
        parent.SetLocalRotation(Yaw(90));
        parent.SetLocalScale({2, 2, 2});
        child.SetLocalPosition({0, 0, 1});
    }
    // Has to be declared before the two references, because members are initialised in declaration
    // order and both are created from it.
    World world;
    Transform& parent;
    Transform& child;
};

TEST_F(HierarchyTest, TransformPointDirectionAndVectorFollowTheParentChain) {
    // Yaw 90 turns +Z into +X; scale 2 doubles; then the parent's offset.
    ExpectNear(parent.TransformPoint({0, 0, 1}), {12, 0, 0});
    // A direction takes the rotation alone and a vector takes rotation and scale, so the same
    // input gives length 1 here and 2 below.
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(parent.InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(parent.forward(), {1, 0, 0});
    const glm::vec4 viaMatrix = parent.localToWorldMatrix() * glm::vec4(0, 0, 1, 1);
    ExpectNear(glm::vec3(viaMatrix), {12, 0, 0});
}

TEST_F(HierarchyTest, ReparentingKeepsWorldPlacementOrLocalValuesOnRequest) {
    struct Case {
        bool keepWorld;
        glm::vec3 position, localPosition, lossyScale;
    };
    // Keeping the world place: the offset from the parent is (-10, 0, 1), undoing the yaw gives
    // (-1, 0, -10), and halving for the scale gives (-0.5, 0, -5). Keeping local values sends (0,
    // 0, 1) to (12, 0, 0) and inherits scale 2.
    for (const Case& c :
         {Case{true, {0, 0, 1}, {-0.5f, 0, -5}, {1, 1, 1}}, Case{false, {12, 0, 0}, {0, 0, 1}, {2, 2, 2}}}) {
        SCOPED_TRACE(c.keepWorld ? "keep world" : "keep local");
        // Detaching comes before the resets so that local values equal world values and nothing
        // carries over from the previous case.
        child.SetParent(nullptr);
        child.SetLocalPosition({0, 0, 1});
        child.SetLocalRotation(glm::quat(1, 0, 0, 0));
        child.SetLocalScale({1, 1, 1});
        ASSERT_TRUE(child.SetParent(&parent, c.keepWorld));
        EXPECT_EQ(child.parent(), &parent);
        ExpectNear(child.position(), c.position);
        ExpectNear(child.localPosition(), c.localPosition);
        ExpectNear(child.lossyScale(), c.lossyScale);
        // A quaternion and its negation describe the same rotation, so the absolute dot product is
        // compared with 1.
        const float rotationMatch =
            std::abs(glm::dot(child.rotation(), c.keepWorld ? glm::quat(1, 0, 0, 0) : Yaw(90)));
        EXPECT_NEAR(rotationMatch, 1.0f, 1e-5f);
    }
}

TEST_F(HierarchyTest, MovingTheParentMovesTheChildAndWorldSettersAreExact) {
    child.SetParent(&parent, false);
    parent.SetPosition({0, 5, 0});
    // The parent keeps its yaw and scale, so the child's (0, 0, 1) still becomes (2, 0, 0), now
    // added to (0, 5, 0).
    ExpectNear(child.position(), {2, 5, 0});
    child.SetPosition({1, 1, 1});
    ExpectNear(child.position(), {1, 1, 1});
    child.SetRotation(Yaw(-90));
    // The local turn must cancel the parent's: 90 + (-180) = -90.
    EXPECT_NEAR(std::abs(glm::dot(child.localRotation(), Yaw(-180))), 1.0f, 1e-5f);
}

TEST_F(HierarchyTest, CyclesAreRefusedAndLeaveTheTreeAlone) {
    ASSERT_TRUE(child.SetParent(&parent));
    EXPECT_FALSE(parent.SetParent(&child));
    EXPECT_FALSE(parent.SetParent(&parent));
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_TRUE(child.IsChildOf(parent));
    EXPECT_FALSE(parent.IsChildOf(child));
}

TEST_F(HierarchyTest, ChildrenKeepOrderAndAreFoundByPath) {
    child.SetParent(&parent);
    Transform& second = world.CreateGameObject("Second").transform();
    Transform& leaf = world.CreateGameObject("Leaf").transform();
    second.SetParent(&parent);
    leaf.SetParent(&second);
    EXPECT_EQ(&parent.GetChild(1), &second);
    // Order follows attachment until this call, which pushes the first child from index 0 to 1.
    second.SetSiblingIndex(0);
    EXPECT_EQ(&parent.GetChild(0), &second);
    EXPECT_EQ(child.GetSiblingIndex(), 1u);
    // A transform's path starts below itself, whereas the world's path starts with a root's name;
    // a bare name also reaches an object that is not a root.
    EXPECT_EQ(parent.Find("Second/Leaf"), &leaf);
    EXPECT_EQ(parent.Find("Second/Nope"), nullptr);
    EXPECT_EQ(world.Find("Parent/Second/Leaf"), &leaf.gameObject());
    EXPECT_EQ(world.Find("Leaf"), &leaf.gameObject());
    leaf.gameObject().SetActive(false);
    EXPECT_EQ(world.Find("Leaf"), nullptr) << "only active objects are found";
}

TEST_F(HierarchyTest, ReparentingUnderAnInactiveParentDisablesTheChild) {
    parent.gameObject().SetActive(false);
    child.SetParent(&parent);
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    child.SetParent(nullptr);
    EXPECT_TRUE(child.gameObject().activeInHierarchy());
}

TEST(GameObjectTest, LayerAndTag) {
    World world;
    GameObject& object = world.CreateGameObject();
    EXPECT_EQ(object.name(), "GameObject");
    EXPECT_TRUE(object.CompareTag("Untagged"));
    object.SetLayer(31);
    // Values out of range are ignored, not clamped: clamping -1 would leave 0 instead of 31.
    object.SetLayer(32);
    object.SetLayer(-1);
    EXPECT_EQ(object.layer(), 31);
    object.SetTag("Player");
    EXPECT_TRUE(object.CompareTag("Player"));
}

} // namespace
