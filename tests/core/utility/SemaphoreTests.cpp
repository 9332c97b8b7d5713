/*
 * Checks a counting lock that signals only when its count leaves zero and when it comes back to
 * zero, and that throws on a release with nothing raised.
 */
#include "core/utility/Semaphore.h"

#include "core/diagnostics/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Velmora::Semaphore;

TEST(Semaphore, LocksOnTheFirstRaiseAndUnlocksOnTheLastRelease) {
    Semaphore semaphore;
    std::vector<std::string> events;
    const Velmora::ScopedConnection locked = semaphore.Locked.Add([&] { events.push_back("locked"); });
    const Velmora::ScopedConnection unlocked = semaphore.Unlocked.Add([&] { events.push_back("unlocked"); });
    // The count runs 1, 2, 1, 0 over the four calls, so the second raise and the first release
    // must add no event.
    semaphore.Raise();
    semaphore.Raise();
    EXPECT_TRUE(semaphore.IsLocked());
    semaphore.Release();
    EXPECT_EQ(events, std::vector<std::string>{"locked"});
    semaphore.Release();
    EXPECT_TRUE(semaphore.IsUnlocked());
    EXPECT_EQ(events, (std::vector<std::string>{"locked", "unlocked"}));
}

TEST(Semaphore, ReleaseAtZeroIsRefused) {
    Velmora::Exceptions::Initialize(std::shared_ptr<Velmora::SmartProperty<std::string>>{});
    Semaphore semaphore;
    try {
        semaphore.Release();
        FAIL();
    } catch (const Velmora::CoreException& e) {
        EXPECT_STREQ(e.what(), "Semaphore exception: Value is 0 when trying to release");
    }
    // The refused release must not take the count below zero.
    EXPECT_EQ(semaphore.Value(), 0);
}

} // namespace
