#include "ui/app_updates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/entity.hpp"

namespace brivanta::ui {
namespace {

TEST(EffectQueue, RunsAtOnceOutsideAnUpdate) {
    EffectQueue queue;
    int runs = 0;
    queue.defer([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pending_updates(), 0u);
}

TEST(EffectQueue, OnlyTheOutermostUpdateFlushesAndOnlyOnce) {
    EffectQueue queue;
    std::vector<std::string> log;
    {
        UpdateScope outer(queue);
        queue.defer([&] { log.push_back("a"); });
        {
            UpdateScope inner(queue);
            queue.defer([&] { log.push_back("b"); });
            EXPECT_EQ(queue.pending_updates(), 2u);
        }
        // The inner update ended inside another: nothing ran yet.
        EXPECT_TRUE(log.empty());
        log.push_back("outer body ends");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"outer body ends", "a", "b"}));
    EXPECT_EQ(queue.pending_updates(), 0u);
    EXPECT_FALSE(queue.flushing());
}

TEST(EffectQueue, EffectsRaisedWhileFlushingJoinTheSameFlushInOrder) {
    EffectQueue queue;
    std::vector<std::string> log;
    {
        UpdateScope update(queue);
        queue.defer([&] {
            log.push_back("first");
            // An observer that enters an update of its own nests in the running flush: its
            // effects wait behind those already queued and no second flush starts.
            UpdateScope nested(queue);
            EXPECT_TRUE(queue.flushing());
            queue.defer([&] { log.push_back("raised by first"); });
            log.push_back("first ends");
        });
        queue.defer([&] {
            log.push_back("second");
            // Not inside an update any more, but the flush runs: still queued behind.
            queue.defer([&] { log.push_back("raised by second"); });
        });
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first ends", "second", "raised by first", "raised by second"}));
    EXPECT_EQ(queue.pending_updates(), 0u);
}

TEST(EffectQueue, EntityNotificationsRunAtOnceWithoutAnApplication) {
    struct Counter {
        int value = 0;
    };
    auto counter = Entity<Counter>::make();
    int seen = -1;
    Subscription s = counter.observe([&] { seen = counter.read().value; });
    counter.update([](Counter& c) { c.value = 7; });
    EXPECT_EQ(seen, 7);
}

} // namespace
} // namespace brivanta::ui
