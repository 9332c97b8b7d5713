/*
 * Checks typed component lookup across a small tree and deep copying with Instantiate. The lookup
 * fixture builds Root > Middle > Leaf with one component on each, where Cannon also counts as a
 * Weapon, so tests can tell nearest from first and active from inactive. Hull and Seat hold
 * handles to each other, to a child, to themselves and to an outside object; after copying,
 * handles to the inside must lead into the copy and the outside one must stay. The last test
 * covers objects kept across a scene unload.
 */
#include "runtime/objects/World.h"

#include <gtest/gtest.h>

#include <functional>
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
// The second argument names the base class, which gives Cannon the damage and awakes fields and
// makes lookups for Weapon find it.
struct Cannon : Runtime::Cloneable<Cannon, Weapon> {};
struct Armour : Runtime::Cloneable<Armour> {};

// A template whose parts refer to each other, to a child and to the world outside, in plain
// fields, in a container and in a captured callback.
struct Seat;
struct Hull : Runtime::Cloneable<Hull> {
    Ref<GameObject> gunnerPosition;
    // Seat is only declared at this point; a handle can name an incomplete type, which lets the
    // two structs refer to each other.
    Ref<Seat> seat;
    Ref<Runtime::Transform> muzzle;
    Ref<Hull> self;
    Ref<GameObject> target; // outside the template
    // Component is found here as a name inherited through the base class, since the
    // using-declaration for it comes after this struct.
    std::vector<Ref<Component>> parts;
    // A std::function hides its captures, so code that walks fields cannot list the handles inside
    // it.
    std::function<GameObject*()> seatObject;
};
struct Seat : Runtime::Cloneable<Seat> {
    Ref<Hull> hull;
};
using Runtime::Component;

struct LookupTest : ::testing::Test {
    LookupTest() {
        middle.transform().SetParent(&root.transform());
        leaf.transform().SetParent(&middle.transform());
        rootWeapon = &root.AddComponent<Weapon>();
        middleCannon = &middle.AddComponent<Cannon>();
        leafArmour = &leaf.AddComponent<Armour>();
    }
    // Declared first because the initialisers of the objects below call it; the constructor body
    // then links them and adds the components.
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
    // The search includes the starting object and lists a parent before its child.
    EXPECT_EQ(root.GetComponentsInChildren<Weapon>(), (std::vector<Weapon*>{rootWeapon, middleCannon}));
    EXPECT_EQ(leaf.GetComponentInParent<Runtime::Transform>(), &leaf.transform());
    EXPECT_EQ(world.FindObjectsOfType<Weapon>().size(), 2u);
}

TEST_F(LookupTest, InactiveObjectsOnlyOnRequest) {
    middle.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Armour>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Armour>(true), leafArmour);
    // The inactive cannon is skipped and the search carries on up to Root. The leaf still works as
    // a starting point although its parent is inactive.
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
    // Left at 1 from its own Awake, the source would hand that value on and the copy would read 2
    // instead of 1.
    middleCannon->awakes = 0; // fields are copied as they are

    GameObject& copy = Runtime::Instantiate(root);
    // The suffix goes to the copied root; the child below keeps its plain name.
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
    // Three objects in the tree plus three in the copy.
    EXPECT_EQ(world.objectCount(), 6u);
}

TEST_F(LookupTest, InstantiateOfAComponentReturnsItsCopyUnderAParent) {
    GameObject& holder = world.CreateGameObject("Holder");
    holder.transform().SetLocalPosition({0, 10, 0});
    middle.transform().SetLocalPosition({1, 0, 0});
    // Copying a component copies its object and returns the matching component of the copy. Local
    // (1, 0, 0) below a holder at (0, 10, 0) gives (1, 10, 0).
    Cannon& copy = Runtime::Instantiate(*middleCannon, &holder.transform());
    EXPECT_NE(&copy, middleCannon);
    EXPECT_EQ(copy.gameObject().parent(), &holder);
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 10, 0)) << "local values kept below the parent";
}

TEST(InstantiateRefsTest, CopiesReferToTheirOwnInsidesAndOutliveTheirTemplate) {
    World world;
    GameObject& target = world.CreateGameObject("Target");
    GameObject& vehicle = world.CreateGameObject("Vehicle");
    GameObject& gunner = world.CreateGameObject("Gunner");
    GameObject& muzzle = world.CreateGameObject("Muzzle");
    gunner.transform().SetParent(&vehicle.transform());
    muzzle.transform().SetParent(&gunner.transform());
    auto& hull = vehicle.AddComponent<Hull>();
    auto& seat = gunner.AddComponent<Seat>();
    // Hull and Seat point at each other, so whichever is copied first holds a handle to a part
    // whose copy does not exist yet.
    seat.hull = hull;
    hull.gunnerPosition = gunner;
    hull.seat = seat;
    hull.muzzle = muzzle.transform();
    hull.self = hull;
    hull.target = target;
    hull.parts = {Ref<Component>(seat), Ref<Component>(muzzle.transform())};
    // Returns null once the seat is gone, so a captured handle still bound to the template would
    // be noticed after the template is destroyed.
    hull.seatObject = [seatRef = Ref<Seat>(seat)] { return seatRef ? &seatRef->gameObject() : nullptr; };

    GameObject& copy = Runtime::Instantiate(vehicle);
    GameObject& copyGunner = copy.transform().GetChild(0).gameObject();
    GameObject& copyMuzzle = copyGunner.transform().GetChild(0).gameObject();
    auto* copyHull = copy.GetComponent<Hull>();
    auto* copySeat = copyGunner.GetComponent<Seat>();
    ASSERT_NE(copyHull, nullptr);
    ASSERT_NE(copySeat, nullptr);

    // Runs before and after the template is destroyed. A failed ASSERT_EQ returns from this lambda
    // alone, which is enough to keep the indexing below it from running on a short vector.
    auto expectInsideTheCopy = [&] {
        EXPECT_EQ(copyHull->gunnerPosition.Get(), &copyGunner);
        EXPECT_EQ(copyHull->seat.Get(), copySeat);
        EXPECT_EQ(copyHull->muzzle.Get(), &copyMuzzle.transform());
        EXPECT_EQ(copyHull->self.Get(), copyHull);
        EXPECT_EQ(copyHull->target.Get(), &target) << "a handle outside the template is kept";
        ASSERT_EQ(copyHull->parts.size(), 2u);
        EXPECT_EQ(copyHull->parts[0].Get(), copySeat);
        EXPECT_EQ(copyHull->parts[1].Get(), &copyMuzzle.transform());
        EXPECT_EQ(copyHull->seatObject(), &copyGunner) << "handles captured by a copied callback too";
        EXPECT_EQ(copySeat->hull.Get(), copyHull);
    };
    expectInsideTheCopy();
    EXPECT_EQ(hull.seat.Get(), &seat) << "the template keeps its own";
    EXPECT_EQ(seat.hull.Get(), &hull);

    // With the template gone, a copied handle that still led to it would now read as empty.
    world.Destroy(vehicle);
    world.CollectDestroyed();
    expectInsideTheCopy();
}

TEST_F(LookupTest, DontDestroyOnLoadKeepsTheWholeTreeOutOfSceneUnloads) {
    GameObject& other = world.CreateGameObject("Other");
    Runtime::DontDestroyOnLoad(leaf);
    Ref<GameObject> kept(leaf), gone(other);
    // The handles are checked straight after this call, so it has to remove the objects itself
    // without a separate CollectDestroyed.
    world.DestroySceneObjects(0);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    // The request was made on the leaf, yet the root's scene changes, so it applies to the whole
    // tree from the root down.
    EXPECT_EQ(root.sceneHandle(), World::kKeptSceneHandle);
}

} // namespace
