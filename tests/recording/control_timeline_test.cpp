/*
 * Checks how pause, resume and stop presses, queued with their times, turn into a count of active
 * recording time. A ControlQueue numbers the presses it accepts, and take() hands them over as a
 * batch that ends at a fence time. ControlTimeline::apply adds up the running spans of that batch
 * and returns a fence with the active time so far and whether the recording is closed. The order
 * of calls matters: begin() starts the queue's clock and its result builds the timeline, and
 * batches are then applied in the order they were taken.
 */
#include "recording/control_timeline.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using std::chrono::milliseconds;

// A time point `ms` milliseconds after second 100 of the monotonic clock.
ControlTimePoint at_ms(std::uint64_t ms) {
    // The anchor pair is the time in 100 ns units and the unit after it, so 1 ms gives {10000,
    // 10001}. The instant splits whole seconds from the rest: 2100 ms becomes second 102 and
    // 100,000,000 ns.
    const std::uint64_t ns = ms * 1'000'000;
    return {MediaAnchor{ns / 100, ns / 100 + 1}, {100 + ns / 1'000'000'000, static_cast<std::uint32_t>(ns % 1'000'000'000)}};
}

// Folds success into the text "accepted", so one string comparison covers both outcomes and a
// failing check prints the refusal itself.
std::string message(const core::Result<ControlFence>& result) {
    return result ? std::string("accepted") : result.error().message().en;
}

TEST(ControlTimeline, ActiveTimeLeavesOutEveryPausedSpan) {
    ControlQueue queue;
    ControlTimeline timeline(queue.begin(at_ms(0)));
    ASSERT_TRUE(timeline.check_begin());
    std::vector<std::pair<bool, std::uint64_t>> heard;
    // Turns the instant back into the milliseconds that at_ms was given: second 101 with 0 ns is
    // 1000 again.
    const PauseListener listener = [&](bool paused, const MonotonicInstant& instant) {
        heard.emplace_back(paused, (instant.seconds - 100) * 1000 + instant.nanoseconds / 1'000'000);
    };
    // push returns an error code only when there is a fault, so a false result here means the
    // press went in.
    EXPECT_FALSE(queue.push(ControlAction::Pause, at_ms(250)));
    EXPECT_FALSE(queue.push(ControlAction::Resume, at_ms(1000)));
    EXPECT_FALSE(queue.push(ControlAction::Pause, at_ms(1400)));
    auto fence = timeline.apply(queue.take(at_ms(1500)), listener);
    ASSERT_TRUE(fence) << message(fence);
    // Running 0–250 and 1000–1400: 650 ms, counted apart from the clock.
    EXPECT_EQ(fence->active, milliseconds(250 - 0) + milliseconds(1400 - 1000));
    EXPECT_FALSE(fence->closed);
    EXPECT_TRUE(timeline.paused());
    // The listener hears each change in order and at the time of the press, not at the fence time
    // of 1500.
    EXPECT_EQ(heard, (std::vector<std::pair<bool, std::uint64_t>>{{true, 250}, {false, 1000}, {true, 1400}}));
    // The second batch carries on from the first: 650 ms plus the span from 2000 to 2100 makes
    // 750.
    EXPECT_FALSE(queue.push(ControlAction::Resume, at_ms(2000)));
    EXPECT_FALSE(queue.push(ControlAction::Stop, at_ms(2100)));
    fence = timeline.apply(queue.take(at_ms(2300)), listener);
    ASSERT_TRUE(fence) << message(fence);
    EXPECT_TRUE(fence->closed);
    EXPECT_EQ(fence->active, milliseconds(750));
    // A Stop pins the fence to its own time, so the take at 2300 does not move it.
    EXPECT_EQ(fence->time, at_ms(2100));
    // The repeated Stop gives the same closed fence; the closure ends the timeline.
    const auto again = timeline.apply(queue.take(at_ms(2600)), listener);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->active, milliseconds(750));
    EXPECT_TRUE(again->closed);
    // close() may be called again and gives the same fence, but apply is refused from here on.
    const auto closed = timeline.close();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->active, milliseconds(750));
    EXPECT_EQ(timeline.close()->time, closed->time);
    EXPECT_EQ(message(timeline.apply(queue.take(at_ms(3000)), listener)),
              "Recording controls cannot be applied after finish");
}

TEST(ControlQueue, ReceiptsBeforeTheClockStartOnlyChangeTheState) {
    ControlQueue queue;
    EXPECT_FALSE(queue.push(ControlAction::Pause, at_ms(1)));
    EXPECT_FALSE(queue.push(ControlAction::Pause, at_ms(2)));  // unchanged: no number used
    // begin folds the earlier presses into its result: the last number used, 1, and the paused
    // state. The next change then continues from that number.
    ControlBegin begin = queue.begin(at_ms(5));
    EXPECT_EQ(begin.sequence, 1u);
    EXPECT_TRUE(begin.paused);
    ControlTimeline timeline(begin);
    // Started closed: time stands until the first resume opens the first span.
    auto fence = timeline.apply(queue.take(at_ms(400)), {});
    ASSERT_TRUE(fence) << message(fence);
    EXPECT_EQ(fence->active, milliseconds(0));
    EXPECT_FALSE(queue.push(ControlAction::Resume, at_ms(500)));
    fence = timeline.apply(queue.take(at_ms(800)), {});
    ASSERT_TRUE(fence) << message(fence);
    // The span opens at the Resume at 500 and is still running at the fence, so 800 - 500 = 300.
    EXPECT_EQ(fence->active, milliseconds(300));

    ControlQueue stopped;
    EXPECT_FALSE(stopped.push(ControlAction::Stop, at_ms(3)));
    EXPECT_TRUE(stopped.closed());
    EXPECT_FALSE(stopped.push(ControlAction::Pause, at_ms(4))) << "ignored after the Stop";
    ControlTimeline early(stopped.begin(at_ms(10)));
    ASSERT_TRUE(early.check_begin());
    // A Stop pushed before begin closes the recording at its very start. Whatever the take time,
    // there are no receipts to deliver, no active time, and the fence stays at the begin time of
    // 10 ms rather than at the press at 3 ms.
    for (std::uint64_t t : {50u, 900u}) {
        const ControlBatch batch = stopped.take(at_ms(t));
        EXPECT_TRUE(batch.receipts.empty());
        const auto f = early.apply(batch, {});
        ASSERT_TRUE(f) << message(f);
        EXPECT_TRUE(f->closed);
        EXPECT_EQ(f->active, milliseconds(0));
        EXPECT_EQ(f->time, at_ms(10));
    }
}

TEST(ControlQueue, KeepsOneSlotForTheStopAndItsFaultsForGood) {
    const auto fill = [](ControlQueue& queue) {
        // Pause and Resume must alternate, because a press that leaves the state unchanged uses no
        // number and would not fill the queue.
        for (std::uint64_t i = 0; i < ControlQueue::kCapacity - 1; ++i)
            EXPECT_FALSE(queue.push(i % 2 == 0 ? ControlAction::Pause : ControlAction::Resume, at_ms(10 + i)));
    };
    ControlQueue full;
    (void)full.begin(at_ms(0));
    fill(full);
    // One place is left, but it is reserved for a Stop. Once this refusal has happened the fault
    // sticks, and even the Stop is turned away.
    EXPECT_EQ(full.push(ControlAction::Resume, at_ms(100)), ControlQueueError::Capacity);
    EXPECT_EQ(full.push(ControlAction::Stop, at_ms(101)), ControlQueueError::Capacity) << "the fault stays";

    ControlQueue room;
    ControlTimeline timeline(room.begin(at_ms(0)));
    fill(room);
    // Without an earlier refused press the Stop takes the reserved place, so the batch comes out
    // holding exactly kCapacity receipts.
    EXPECT_FALSE(room.push(ControlAction::Stop, at_ms(100)));
    const ControlBatch batch = room.take(at_ms(100));
    EXPECT_EQ(batch.receipts.size(), ControlQueue::kCapacity);
    const auto fence = timeline.apply(batch, {});
    ASSERT_TRUE(fence) << message(fence);
    EXPECT_TRUE(fence->closed);

    struct Case {
        const char* what;
        std::string expected;
        std::function<void(ControlQueue&)> misuse;
    };
    const Case cases[] = {
        {"second start", "Recording control queue has already begun", [](ControlQueue& q) { (void)q.begin(at_ms(20)); }},
        {"time backwards", "Recording control time moved backwards",
         [](ControlQueue& q) { (void)q.push(ControlAction::Pause, at_ms(5)); }},
    };
    for (const Case& c : cases) {
        ControlQueue queue;
        // Begun at 10 ms, so that a second begin at 20 and a press stamped 5 each break just one
        // rule.
        ControlTimeline t(queue.begin(at_ms(10)));
        c.misuse(queue);
        // The timeline was built before the misuse and can learn of it only through the batch, so
        // the queue has to carry the fault along to apply.
        EXPECT_EQ(message(t.apply(queue.take(at_ms(30)), {})), c.expected) << c.what;
    }
    ControlQueue unstarted;
    // Taking before begin still returns a batch, with the reason in its error field.
    const ControlBatch early = unstarted.take(at_ms(1));
    EXPECT_EQ(early.error, ControlQueueError::NotBegun);
}

TEST(ControlTimeline, RefusesBatchesThatContradictTheReceiptsAndKeepsItsState) {
    const ControlTimePoint begin = at_ms(0);
    const auto receipt = [](std::uint64_t ms, std::uint64_t sequence, ControlAction action) {
        return ControlReceipt{at_ms(ms), sequence, action};
    };
    struct Case {
        const char* what;
        ControlBatch batch;
        std::string expected;
    };
    // A batch lists its fence time, its Stop receipt, the receipts, the paused state after them
    // and an error. The begin used below has number 0 and is running, so the first receipt must be
    // number 1 and must not be a Resume. The first two rows sit on either side of the time limit:
    // a press at the fence time of 200 passes, one at 201 does not.
    const Case cases[] = {
        {"stamped at the fence", {at_ms(200), {}, {receipt(200, 1, ControlAction::Pause)}, true, {}}, "accepted"},
        {"stamped after the fence",
         {at_ms(200), {}, {receipt(201, 1, ControlAction::Pause)}, true, {}},
         "Recording control receipt is reversed or beyond its batch fence"},
        {"a gap in the numbers",
         {at_ms(200), {}, {receipt(100, 2, ControlAction::Pause)}, true, {}},
         "Recording control receipt sequence is not contiguous"},
        {"a repeated state",
         {at_ms(200), {}, {receipt(100, 1, ControlAction::Resume)}, false, {}},
         "Recording control receipt repeats an unchanged pause state"},
        {"a summary that disagrees",
         {at_ms(200), {}, {receipt(100, 1, ControlAction::Pause)}, false, {}},
         "Recording control batch summary contradicts its receipts"},
        {"events after the Stop",
         {at_ms(200), receipt(100, 1, ControlAction::Stop),
          {receipt(100, 1, ControlAction::Stop), receipt(150, 2, ControlAction::Pause)}, true, {}},
         "Recording control batch has events after Stop"},
        {"a fence before the last",
         {ControlTimePoint{std::nullopt, {99, 0}}, {}, {}, false, {}},
         "Recording control batch fence moved backwards"},
        {"an empty batch whose summary moved",
         {at_ms(200), {}, {}, true, {}},
         "Recording control batch summary contradicts its accepted prefix"},
    };
    for (const Case& c : cases) {
        ControlTimeline timeline(ControlBegin{begin, {}, 0, false, {}});
        EXPECT_EQ(message(timeline.apply(c.batch, {})), c.expected) << c.what;
        if (c.expected == "accepted") continue;
        // Refused: the timeline is as it was, so the right batch still applies from the start.
        const auto fence = timeline.apply({at_ms(300), {}, {receipt(250, 1, ControlAction::Pause)}, true, {}}, {});
        ASSERT_TRUE(fence) << c.what << ": " << message(fence);
        // Running from 0 to the Pause at 250 gives 250 ms. Had the refused batch moved the number,
        // the state or the fence, receipt 1 would no longer fit here.
        EXPECT_EQ(fence->active, milliseconds(250)) << c.what;
    }
    // A Stop pressed before the start cannot be later than the start itself, and 20 is after 10.
    // check_begin reports this before any batch is applied.
    ControlTimeline bad_start(ControlBegin{at_ms(10), receipt(20, 1, ControlAction::Stop), 1, false, {}});
    EXPECT_EQ(bad_start.check_begin().error().message().en,
              "Recording control begin has an invalid prestart Stop receipt")
        << "a Stop stamped after the clock start";
}

}  // namespace
}  // namespace brivanta::recording
