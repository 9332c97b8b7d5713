/*
 * Pins down what subscribers of an event can rely on: the order of calls, changes to the handler
 * list while a raise is running, the lifetime of connections on both sides, and first
 * subscriptions from several threads. Handlers record into locals captured by reference, so those
 * locals have to outlive the raises.
 */
#include "runtime/base/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Runtime::Connection;
using Runtime::Event;
using Runtime::ScopedConnection;

TEST(Event, RaisesHandlersInSubscriptionOrder) {
    Event<int> event;
    std::vector<std::string> calls;
    event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

TEST(Event, HandlerAddedDuringRaiseRunsFromTheNextRaise) {
    Event<> event;
    int late = 0;
    bool added = false;
    event.Add([&] {
        // Without this flag each raise would subscribe one more handler and the count after the
        // second raise would say little.
        if (!added) {
            added = true;
            event.Add([&] { ++late; });
        }
    });
    event.Raise();
    EXPECT_EQ(late, 0);
    event.Raise();
    EXPECT_EQ(late, 1);
}

TEST(Event, HandlerRemovedDuringRaiseIsNotCalledLater) {
    Event<> event;
    Connection second;
    int secondCalls = 0;
    // This handler is subscribed first and so runs first, which means the other is cut off before
    // its turn in the very first raise. The second raise disconnects it again, which must do no
    // harm.
    event.Add([&] { second.Disconnect(); });
    second = event.Add([&] { ++secondCalls; });
    event.Raise();
    event.Raise();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, ScopedConnectionDisconnectsAtScopeEnd) {
    Event<> event;
    int calls = 0;
    {
        ScopedConnection scoped = event.Add([&] { ++calls; });
        event.Raise();
    }
    event.Raise();
    EXPECT_EQ(calls, 1);
}

TEST(Event, DisconnectAfterTheEventIsGoneIsHarmless) {
    Connection connection;
    {
        Event<> event;
        connection = event.Add([] {});
    }
    EXPECT_FALSE(connection.Connected());
    connection.Disconnect();
}

// An event makes its state at the first subscription; first subscriptions that race all count.
TEST(Event, FirstSubscriptionsFromSeveralThreadsAllCount) {
    Event<> event;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { event.Add([&] { ++calls; }); });
    // Joining first makes sure that no subscription is still under way when the handlers are
    // counted.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(event.Count(), 8u);
    event.Raise();
    EXPECT_EQ(calls.load(), 8);
}

} // namespace
