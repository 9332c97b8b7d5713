/*
 * Checks how object pools hand out, take back and count elements, first with plain shared pointers
 * and then with components in a scene. An element is active from Get until Release and inactive
 * while it waits, and Count is the sum of both. The plain tests use items numbered in order of
 * creation and a list of callback calls, so expected values show which element was touched and
 * when. The component tests add elements and roots that are destroyed behind the pool's back.
 */
#include "core/pools/ComponentObjectPool.h"
#include "core/pools/ObjectPool.h"
#include "runtime/testing/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmora {
namespace {

struct Item {
    int id = 0;
};
using ItemPtr = std::shared_ptr<Item>;

// A pool of numbered items that writes down every call it makes.
struct RecordingPool {
    std::vector<std::string> calls;
    int made = 0;
    // The callbacks create, destroy and reset, in that order. They hold this, so a RecordingPool
    // must not be copied or moved. The pool is declared last, so the list and the counter exist
    // before it and outlive it.
    ObjectPool<ItemPtr> pool{
        [this] { return std::make_shared<Item>(Item{++made}); },
        [this](const ItemPtr& item) { calls.push_back("destroy " + std::to_string(item->id)); },
        [this](const ItemPtr& item) {
            calls.push_back("reset " + std::to_string(item->id));
        }};
};

struct Counts {
    int count, active, inactive;
    bool operator==(const Counts&) const = default;
};
Counts CountsOf(const IObjectPool<ItemPtr>& pool) {
    return {pool.Count(), pool.Active(), pool.Inactive()};
}
// GoogleTest finds this by argument lookup, so it must stay in the namespace of Counts. Failures
// then show the three numbers instead of raw bytes.
void PrintTo(const Counts& counts, std::ostream* out) {
    *out << "{count " << counts.count << ", active " << counts.active << ", inactive " << counts.inactive
         << "}";
}

TEST(ObjectPoolTest, ReleasedElementsAreResetAndHandedOutAgainLastInFirstOut) {
    RecordingPool recording;
    ObjectPool<ItemPtr>& pool = recording.pool;
    const ItemPtr first = pool.Get();
    const ItemPtr second = pool.Get();
    EXPECT_EQ(CountsOf(pool), (Counts{2, 2, 0}));

    pool.Release(first);
    pool.Release(second);
    EXPECT_EQ(CountsOf(pool), (Counts{2, 0, 2}));
    // Item 2 was released last and comes back first. The resets happened on release, so these two
    // calls to Get add nothing to the list.
    EXPECT_EQ(pool.Get(), second);
    EXPECT_EQ(pool.Get(), first);
    EXPECT_EQ(recording.made, 2);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"reset 1", "reset 2"}));
}

// A stranger and a second release are both ignored, without a reset. If the element were stored
// twice, two later callers could get the same object.
TEST(ObjectPoolTest, ElementsNotHandedOutAreIgnoredOnRelease) {
    RecordingPool recording;
    ObjectPool<ItemPtr>& pool = recording.pool;
    const ItemPtr element = pool.Get();
    pool.Release(std::make_shared<Item>());
    pool.Release(element);
    pool.Release(element); // a second release of the same element
    EXPECT_EQ(CountsOf(pool), (Counts{1, 0, 1}));
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"reset 1"}));
}

TEST(ObjectPoolTest, ElementsBeyondTheInactiveBoundAreResetThenDestroyedAndLeaveTheCount) {
    RecordingPool recording;
    ObjectPool<ItemPtr>& pool = recording.pool;
    // Items 1 and 2 fill the two places. Item 3 is still reset before it is destroyed, and the
    // count falls from 3 to 2.
    pool.MaximumInactiveElements(2);
    const std::vector<ItemPtr> elements{pool.Get(), pool.Get(), pool.Get()};
    for (const auto& element : elements)
        pool.Release(element);
    EXPECT_EQ(CountsOf(pool), (Counts{2, 0, 2}));
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"reset 1", "reset 2", "reset 3", "destroy 3"}));
}

TEST(ObjectPoolTest, ClearDestroysOnlyWaitingElementsAndKeepsCountingThoseInUse) {
    RecordingPool recording;
    ObjectPool<ItemPtr>& pool = recording.pool;
    // Item 1 is made ahead and taken by the first Get, so the second Get has to make item 2.
    // Populate then finds nothing waiting and makes 3 and 4, which gives 4 in total with 2 active.
    pool.Populate(1);
    const ItemPtr first = pool.Get();
    const ItemPtr second = pool.Get();
    pool.Populate(2);
    EXPECT_EQ(CountsOf(pool), (Counts{4, 2, 2}));

    // Waiting elements go last in, first out, 4 before 3, and without a reset. Items 1 and 2 are
    // in use, stay counted and can be released as usual afterwards.
    pool.Clear();
    EXPECT_EQ(CountsOf(pool), (Counts{2, 2, 0}));
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"destroy 4", "destroy 3"}));

    pool.Release(first);
    pool.Release(second);
    EXPECT_EQ(CountsOf(pool), (Counts{2, 0, 2}));
}

TEST(ObjectPoolTest, ConstructionWithAnInitialSizeFillsThePool) {
    int made = 0;
    ObjectPool<ItemPtr> pool([&] { return std::make_shared<Item>(Item{++made}); }, {}, 3);
    EXPECT_EQ(CountsOf(pool), (Counts{3, 0, 3}));
    // The argument is a target for waiting elements, not a number to add. Three are waiting
    // already, so none is made.
    pool.Populate(2);
    EXPECT_EQ(made, 3);
}

TEST(ObjectPoolTest, WithoutACreatorElementsAreNewDefaultObjects) {
    ObjectPool<ItemPtr> pool;
    const ItemPtr element = pool.Get();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->id, 0);
    // Release has to work without a reset callback too, and the same object comes back.
    pool.Release(element);
    EXPECT_EQ(pool.Get(), element);
}

class Ping final : public Runtime::Cloneable<Ping> {};

TEST(ComponentObjectPoolTest, ComponentsLiveOnOneRootNamedAfterThePool) {
    Runtime::TestHost host;
    ComponentObjectPool<Ping> pool;
    // Without a name the root is called after the pool's own type, with dots for the scope marks,
    // followed by Root. A given name replaces the type part.
    ASSERT_TRUE(pool.SceneObject());
    EXPECT_EQ(pool.SceneObject()->name(),
              "Velmora.ComponentObjectPool<Velmora.(anonymous namespace).Ping>Root");

    ComponentObjectPool<Ping> named("Velmora.Audio.FlatSoundPool");
    EXPECT_EQ(named.SceneObject()->name(), "Velmora.Audio.FlatSoundPoolRoot");
    const Runtime::Ref<Ping> first = named.Get();
    const Runtime::Ref<Ping> second = named.Get();
    ASSERT_TRUE(first && second);
    // Elements are components side by side on the root, not objects of their own, so destroying
    // the root takes them all along.
    EXPECT_EQ(&first->gameObject(), named.SceneObject().Get());
    EXPECT_EQ(&second->gameObject(), named.SceneObject().Get());
}

TEST(ComponentObjectPoolTest, ElementsDestroyedOutsideThePoolAreSkippedAndUncounted) {
    Runtime::TestHost host;
    ComponentObjectPool<Ping> pool("Pings");
    const Runtime::Ref<Ping> waiting = pool.Get();
    const Runtime::Ref<Ping> other = pool.Get();
    const Runtime::Ref<Ping> inUse = pool.Get();
    pool.Release(waiting);
    pool.Release(other);

    // Destroyed while waiting, before the end of the frame: the next Get hands out another one.
    Runtime::Destroy(other);
    // The element other was released last and would be next, but a Ref to it is dead as soon as
    // Destroy is called. Get drops it and returns waiting, so the count falls from 3 to 2, both in
    // use.
    EXPECT_EQ(pool.Get(), waiting);
    EXPECT_EQ((std::vector<int>{pool.Count(), pool.Active(), pool.Inactive()}), (std::vector<int>{2, 2, 0}));

    // Destroyed while in use: its release neither keeps nor destroys anything.
    Runtime::Destroy(inUse);
    host.RunFrames(1);
    // The dead element just leaves the books, so one active element remains and nothing waits.
    pool.Release(inUse);
    EXPECT_EQ((std::vector<int>{pool.Count(), pool.Active(), pool.Inactive()}), (std::vector<int>{1, 1, 0}));
}

TEST(ComponentObjectPoolTest, TheRootGoesAwayWithThePoolAndComesBackWhenDestroyed) {
    Runtime::TestHost host;
    Runtime::Ref<Runtime::GameObject> firstRoot;
    {
        ComponentObjectPool<Ping> pool("Pings");
        firstRoot = pool.SceneObject();
        Runtime::Destroy(firstRoot);
        host.RunFrames(1);
        // The root is gone by now, so Get has to build a new one before it can add a component.
        // The old Ref stays empty and does not switch to the new root.
        const Runtime::Ref<Ping> element = pool.Get();
        ASSERT_TRUE(element);
        EXPECT_FALSE(firstRoot);
        firstRoot = pool.SceneObject();
        EXPECT_EQ(&element->gameObject(), firstRoot.Get());
    }
    // The pool has left its scope and given up its root; the frame completes the destruction.
    host.RunFrames(1);
    EXPECT_FALSE(firstRoot);
}

} // namespace
} // namespace Velmora
