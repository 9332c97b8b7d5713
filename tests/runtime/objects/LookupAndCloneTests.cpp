#include "runtime/objects/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Runtime::GameObject;
using Runtime::Ref;
using Runtime::World;

struct Weapon : Runtime::Cloneable<Weapon> {
    int damage = 1;
    int awakes = 0;
    void Awake() override { ++awakes; }
};
struct Cannon : Runtime::Cloneable<Cannon, Weapon> {};
struct Armour : Runtime::Cloneable<Armour> {};

struct LookupTest : ::testing::Test {
    LookupTest() {
        middle.transform().SetParent(&root.transform());
        leaf.transform().SetParent(&middle.transform());
        rootWeapon = &root.AddComponent<Weapon>();
        middleCannon = &middle.AddComponent<Cannon>();
        leafArmour = &leaf.AddComponent<Armour>();
    }
    World world;
    GameObject& root = world.CreateGameObject("Root");
    GameObject& middle = world.CreateGameObject("Middle");
    GameObject& leaf = world.CreateGameObject("Leaf");
    Weapon* rootWeapon;
    Cannon* middleCannon;
    Armour* leafArmour;
};

TEST_F(LookupTest, FindsOnSelfParentsAndChildren) {
    EXPECT_EQ(root.GetComponent<Weapon>(), rootWeapon);
    EXPECT_EQ(middle.GetComponent<Weapon>(), middleCannon) << "a subclass matches";
    EXPECT_EQ(root.GetComponent<Armour>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Armour>(), leafArmour);
    EXPECT_EQ(leaf.GetComponentInParent<Weapon>(), middleCannon) << "nearest first";
    EXPECT_EQ(root.GetComponentsInChildren<Weapon>(), (std::vector<Weapon*>{rootWeapon, middleCannon}));
    EXPECT_EQ(leaf.GetComponentInParent<Runtime::Transform>(), &leaf.transform());
    EXPECT_EQ(world.FindObjectsOfType<Weapon>().size(), 2u);
}

TEST_F(LookupTest, InactiveObjectsOnlyOnRequest) {
    middle.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Armour>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Armour>(true), leafArmour);
    EXPECT_EQ(leaf.GetComponentInParent<Weapon>(), rootWeapon);
    EXPECT_EQ(leaf.GetComponentInParent<Cannon>(true), middleCannon);
    EXPECT_EQ(world.FindObjectOfType<Armour>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Armour>(true), leafArmour);
}

TEST_F(LookupTest, InstantiateMakesADeepIndependentCopy) {
    root.transform().SetLocalPosition({1, 2, 3});
    middle.SetLayer(5);
    middle.SetTag("Gun");
    leaf.SetActive(false);
    middleCannon->damage = 7;
    middleCannon->awakes = 0; // fields are copied as they are

    GameObject& copy = Runtime::Instantiate(root);
    EXPECT_EQ(copy.name(), "Root(Clone)");
    ASSERT_EQ(copy.transform().childCount(), 1u);
    GameObject& copyMiddle = copy.transform().GetChild(0).gameObject();
    GameObject& copyLeaf = copyMiddle.transform().GetChild(0).gameObject();
    EXPECT_EQ(copyMiddle.name(), "Middle");
    EXPECT_EQ(copyMiddle.layer(), 5);
    EXPECT_TRUE(copyMiddle.CompareTag("Gun"));
    EXPECT_FALSE(copyLeaf.activeSelf());
    EXPECT_NE(copyLeaf.GetComponent<Armour>(), nullptr);
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 3));

    auto* cannon = copyMiddle.GetComponent<Cannon>();
    ASSERT_NE(cannon, nullptr);
    EXPECT_NE(cannon, middleCannon);
    EXPECT_EQ(cannon->damage, 7);
    EXPECT_EQ(cannon->awakes, 1) << "awakened once, after the whole copy was built";
    cannon->damage = 9;
    EXPECT_EQ(middleCannon->damage, 7);
    EXPECT_EQ(world.objectCount(), 6u);
}

TEST_F(LookupTest, InstantiateOfAComponentReturnsItsCopyUnderAParent) {
    GameObject& holder = world.CreateGameObject("Holder");
    holder.transform().SetLocalPosition({0, 10, 0});
    middle.transform().SetLocalPosition({1, 0, 0});
    Cannon& copy = Runtime::Instantiate(*middleCannon, &holder.transform());
    EXPECT_NE(&copy, middleCannon);
    EXPECT_EQ(copy.gameObject().parent(), &holder);
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 10, 0)) << "local values kept below the parent";
}

TEST_F(LookupTest, DontDestroyOnLoadKeepsTheWholeTreeOutOfSceneUnloads) {
    GameObject& other = world.CreateGameObject("Other");
    Runtime::DontDestroyOnLoad(leaf);
    Ref<GameObject> kept(leaf), gone(other);
    world.DestroySceneObjects(0);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_EQ(root.sceneHandle(), World::kKeptSceneHandle);
}

} // namespace
