/*
 * Checks that destruction happens in two steps: Destroy marks an object or component, and
 * CollectDestroyed later removes it and empties the handles to it. The fixture's Frame runs Update
 * and then the collection, while tests that need to look between the two steps make the calls
 * themselves. Counter tallies its hooks in its own fields and, through a borrowed pointer, in a
 * total kept by the test, which can still be read once the component is gone.
 */
#include "runtime/objects/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Runtime::GameObject;
using Runtime::Ref;
using Runtime::World;

struct Counter : Runtime::Cloneable<Counter> {
    int updates = 0;
    int destroys = 0;
    // Must outlive the component when set; null leaves just the component's own count.
    int* destroyedTotal = nullptr;
    void Update() override { ++updates; }
    void OnDestroy() override {
        ++destroys;
        if (destroyedTotal != nullptr)
            ++*destroyedTotal;
    }
};

struct DestroyTest : ::testing::Test {
    void Frame() {
        world.Update();
        world.CollectDestroyed();
    }
    World world;
};

TEST_F(DestroyTest, RefReadsTheObjectUntilTheEndOfTheFrameThenEmpty) {
    GameObject& object = world.CreateGameObject("A");
    Ref<GameObject> ref(object);
    Ref<Counter> counter(object.AddComponent<Counter>());
    world.Destroy(object);
    world.Update();
    EXPECT_EQ(ref.Get(), &object);
    EXPECT_TRUE(ref->IsDestroying());
    EXPECT_EQ(counter->updates, 0) << "a destroyed object gets no Update";
    world.CollectDestroyed();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(counter);
}

TEST_F(DestroyTest, ReusedSlotNeverReadsAsTheOldObject) {
    Ref<GameObject> old(world.CreateGameObject("old"));
    world.Destroy(*old);
    world.CollectDestroyed();
    GameObject& fresh = world.CreateGameObject("fresh"); // takes the freed slot
    EXPECT_FALSE(old);
    // The two handles share a slot yet differ, so a slot number alone cannot be a handle's
    // identity.
    EXPECT_NE(old, Ref<GameObject>(fresh));
    EXPECT_EQ(Ref<GameObject>(fresh).Get(), &fresh);
}

TEST_F(DestroyTest, DestroyingParentDestroysChildrenAndCallsEachOnDestroyOnce) {
    int destroyed = 0;
    GameObject& parent = world.CreateGameObject("P");
    GameObject& child = world.CreateGameObject("C");
    GameObject& grandchild = world.CreateGameObject("G");
    child.transform().SetParent(&parent.transform());
    grandchild.transform().SetParent(&child.transform());
    for (GameObject* object : {&parent, &child, &grandchild})
        object->AddComponent<Counter>().destroyedTotal = &destroyed;
    Ref<GameObject> childRef(child);
    world.Destroy(child); // also pending on its own: collected once
    world.Destroy(parent);
    EXPECT_TRUE(grandchild.IsDestroying());
    Frame();
    // Three objects with one Counter each give 3; running the child's hook again for its own
    // request would push the total past that.
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(DestroyTest, DestroyingChildDetachesItFromTheLiveParent) {
    GameObject& parent = world.CreateGameObject("P");
    GameObject& child = world.CreateGameObject("C");
    child.transform().SetParent(&parent.transform());
    world.Destroy(child);
    // Detaching waits for the collection, so code walking the children in the same frame still
    // meets the dying one.
    EXPECT_EQ(parent.transform().childCount(), 1u);
    Frame();
    EXPECT_EQ(parent.transform().childCount(), 0u);
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(DestroyTest, DestroyedComponentLeavesItsObjectAndLookups) {
    int destroyed = 0;
    GameObject& object = world.CreateGameObject("A");
    auto& counter = object.AddComponent<Counter>();
    counter.destroyedTotal = &destroyed;
    Runtime::Destroy(&counter);
    // Lookups drop the component as soon as it is marked, before any collection.
    EXPECT_EQ(object.GetComponent<Counter>(), nullptr);
    Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(object.components().size(), 1u) << "only the transform is left";
    EXPECT_FALSE(object.IsDestroying());
}

TEST_F(DestroyTest, OnDestroyMayDestroyOthersInTheSamePass) {
    struct Chain : Runtime::Cloneable<Chain> {
        Ref<GameObject> next;
        // A single Frame follows the first request, so one made from inside OnDestroy has to be
        // honoured without a further collection.
        void OnDestroy() override { Runtime::Destroy(next); }
    };
    GameObject& first = world.CreateGameObject("1");
    GameObject& second = world.CreateGameObject("2");
    first.AddComponent<Chain>().next = second;
    Ref<GameObject> secondRef(second);
    world.Destroy(first);
    Frame();
    EXPECT_FALSE(secondRef);
}

TEST_F(DestroyTest, ChildReparentedUnderADestroyedObjectGoesWithIt) {
    GameObject& doomed = world.CreateGameObject("D");
    GameObject& mover = world.CreateGameObject("M");
    Ref<GameObject> moverRef(mover);
    world.Destroy(doomed);
    // The mover joins after Destroy has already gone over the doomed tree, so marking the children
    // at that moment would not be enough.
    mover.transform().SetParent(&doomed.transform());
    Frame();
    EXPECT_FALSE(moverRef);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(DestroyTest, TransformCannotBeDestroyedAlone) {
    GameObject& object = world.CreateGameObject("A");
    world.Destroy(object.transform());
    Frame();
    EXPECT_FALSE(object.IsDestroying());
    EXPECT_EQ(world.objectCount(), 1u);
}

} // namespace
