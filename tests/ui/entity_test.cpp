#include "ui/entity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivanta::ui {
namespace {

struct Counter {
    int value = 0;
};
struct Renamed {
    std::string name;
};
struct Reset {};

TEST(Entity, UpdateNotifiesObserversUntilTheSubscriptionDrops) {
    auto counter = Entity<Counter>::make();
    int notified = 0;
    {
        Subscription s = counter.observe([&] { ++notified; });
        const int after = counter.update([](Counter& c) { return ++c.value; });
        EXPECT_EQ(after, 1);
        counter.notify();
        EXPECT_EQ(notified, 2);
    }
    counter.update([](Counter& c) { ++c.value; });
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(counter.read().value, 2);
}

TEST(Entity, EmitReachesOnlySubscribersOfThatEventType) {
    auto counter = Entity<Counter>::make();
    std::vector<std::string> seen;
    Subscription a = counter.subscribe<Renamed>([&](const Renamed& r) { seen.push_back(r.name); });
    Subscription b = counter.subscribe<Reset>([&](const Reset&) { seen.push_back("reset"); });
    counter.emit_event(Renamed{"x"});
    counter.emit_event(Reset{});
    a.reset();
    counter.emit_event(Renamed{"y"});
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "reset"}));
}

TEST(Entity, WeakHandleUpdatesFailOnceTheEntityIsGone) {
    WeakEntity<Counter> weak;
    {
        auto counter = Entity<Counter>::make(Counter{5});
        weak = counter.downgrade();
        auto got = weak.update([](Counter& c) { return c.value; });
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, 5);
    }
    EXPECT_FALSE(weak.upgrade());
    auto gone = weak.update([](Counter& c) { c.value = 1; });
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind(), core::ErrorKind::not_found);
}

TEST(Entity, ObserverMayUnsubscribeItselfWhileNotified) {
    auto counter = Entity<Counter>::make();
    int calls = 0;
    Subscription s;
    s = counter.observe([&] {
        ++calls;
        s.reset();
    });
    counter.notify();
    counter.notify();
    EXPECT_EQ(calls, 1);
}

// A view closed by an earlier callback drops its subscriptions; they must not run afterwards in the
// same round, since their callbacks may point into the closed view.
TEST(Entity, CallbackDroppedByAnEarlierOneInTheSameRoundDoesNotRun) {
    auto counter = Entity<Counter>::make();
    std::vector<std::string> seen;
    Subscription later_observer;
    Subscription later_subscriber;
    Subscription first_observer = counter.observe([&] {
        seen.push_back("first observer");
        later_observer.reset();
    });
    later_observer = counter.observe([&] { seen.push_back("dropped observer"); });
    Subscription first_subscriber = counter.subscribe<Reset>([&](const Reset&) {
        seen.push_back("first subscriber");
        later_subscriber.reset();
    });
    later_subscriber = counter.subscribe<Reset>([&](const Reset&) {
        seen.push_back("dropped subscriber");
    });
    counter.notify();
    counter.emit_event(Reset{});
    EXPECT_EQ(seen, (std::vector<std::string>{"first observer", "first subscriber"}));
}

} // namespace
} // namespace brivanta::ui
