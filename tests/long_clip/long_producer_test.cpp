/*
 * Runs a LongProducer against a fake capturer and checks the contract between its capturing thread
 * and the consumer. Tests start it through start_fake, let it grab with set_mode, wait for a
 * snapshot to show the state they need, and then pop frames or take errors under an epoch number.
 * The fake's shared counters and flags let a test steer the grabs and see the capturer die after
 * the producer has taken ownership of it. The area arithmetic is tested apart, with no thread.
 */
#include "long_clip/long_producer.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace brivanta::long_clip {
namespace {

using namespace std::chrono_literals;

TEST(LongAreaSpec, RawBudgetHoldsAtMostFourFramesAnd64MiB) {
    struct Case {
        std::uint32_t width, height;
        std::uint64_t slots, budget;
    };
    // The slot count is 67,108,864 divided by the frame size, rounded down and held between 1 and
    // 4. 3000x2000 takes 24,000,000 bytes, so two fit; 5000x4000 takes 80,000,000 and still gets
    // one slot, which lifts the budget above 64 MiB.
    const Case cases[] = {
        {1000, 1000, 4, 16'000'000},
        {1920, 1080, 4, 33'177'600},
        {3000, 2000, 2, 48'000'000},
        {4096, 4096, 1, 67'108'864},
        {5000, 4000, 1, 80'000'000},
    };
    for (const Case& c : cases) {
        const core::DesktopRect area{0, 0, c.width, c.height};
        const auto spec = make_long_area_spec(area, area, nullptr);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->frame_bytes, std::uint64_t{c.width} * c.height * 4);
        EXPECT_EQ(spec->max_raw_slots, c.slots) << c.width;
        EXPECT_EQ(spec->raw_budget_bytes, c.budget) << c.width;
    }
    const auto spec = make_long_area_spec({10, 10, 100, 100}, {0, 0, 300, 300}, nullptr);
    ASSERT_TRUE(spec);
    // 200 + 100 reaches the range's edge at 300 exactly and is accepted; starting at 201 would end
    // at 301.
    EXPECT_TRUE(make_moved_area_spec(*spec, {200, 200, 100, 100}));
    EXPECT_EQ(make_moved_area_spec(*spec, {201, 200, 100, 100}).error().message().zh, "采集选区超出采集器范围");
    EXPECT_EQ(make_moved_area_spec(*spec, {0, 0, 100, 101}).error().message().zh, "实时移动选区必须保持尺寸");
    EXPECT_EQ(make_long_area_spec({0, 0, 0, 10}, {0, 0, 10, 10}, nullptr).error().message().zh, "采集尺寸无效");
}

// Frames whose first byte counts the grabs; it can fail or throw on a chosen grab.
struct FakeCapturer final : LongCapturer {
    // Held by both the test and the capturer, so it can be read after the capturer is gone. The
    // fields are atomic because grabs run on the producer's thread while the test sets and reads
    // them.
    struct Shared {
        std::atomic<int> grabs{0};
        std::atomic<int> fail_at{-1};
        std::atomic<int> throw_at{-1};
        std::atomic<bool> destroyed{false};
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    ~FakeCapturer() override { shared->destroyed = true; }
    core::Result<LongFrame> grab(const core::DesktopRect& area, const LongCancelCheck&) override {
        // Counts from 1 and includes failed grabs, so the -1 defaults match no grab.
        const int n = ++shared->grabs;
        if (n == shared->fail_at) return core::Error::unavailable({"读屏失败", "Screen read failed"});
        if (n == shared->throw_at) throw std::runtime_error("broken capturer");
        auto f = std::make_shared<image::BgraImage>();
        f->width = area.width;
        f->height = area.height;
        f->pixels.assign(std::size_t{area.width} * area.height * 4, 0);
        f->pixels[0] = static_cast<std::uint8_t>(n);
        return LongFrame(std::move(f));
    }
    CapturerStats stats() const override { return {1, 1, 1}; }
    void release() override {}
    void configure(const core::DesktopRect&) override {}
};

// Waits (without asserting how long it takes) until `ready` holds of the producer's snapshot.
template <class Ready> PipelineProbe wait_until(const LongProducer& producer, Ready ready) {
    // The snapshot is checked before each wait, so a state already reached returns at once. After
    // 2000 rounds the test is marked failed but gets the last snapshot, and its own checks still
    // run.
    for (int i = 0; i < 2000; ++i) {
        PipelineProbe p = producer.snapshot();
        if (ready(p)) return p;
        producer.wait_for_change(10ms);
    }
    ADD_FAILURE() << "the producer never reached the state";
    return producer.snapshot();
}

core::Result<LongProducer> start_fake(std::shared_ptr<FakeCapturer::Shared>& observe) {
    auto capturer = std::make_unique<FakeCapturer>();
    // Taken before the move below, after which the test has no other way to the fake.
    observe = capturer->shared;
    return LongProducer::start({0, 0, 64, 48}, 1ms, nullptr, std::move(capturer));
}

TEST(LongProducer, QueuesTwoFramesInOrderAndWaitsForRoom) {
    std::shared_ptr<FakeCapturer::Shared> fake;
    auto producer = start_fake(fake);
    ASSERT_TRUE(producer);
    producer->set_mode(0, false, ProducerMode::run);
    auto full = wait_until(*producer, [](const PipelineProbe& p) { return p.wait_reason == "queue-full"; });
    EXPECT_EQ(full.queue_depth, 2u);
    EXPECT_EQ(full.reserved_raw_bytes, 3 * 64 * 48 * 4);  // two queued, one waiting for room
    EXPECT_FALSE(producer->pop_queued_frame(7));          // another epoch's consumer gets nothing
    auto first = producer->pop_queued_frame(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sequence, 1u);
    EXPECT_EQ(first->frame->pixels[0], 1);
    auto second = producer->pop_queued_frame(0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->sequence, 2u);
    // Both frames are released here so that the reserved bytes checked after the pause can be
    // matched to the queue alone.
    first.reset();
    second.reset();
    producer->set_mode(0, false, ProducerMode::pause);
    const auto paused = wait_until(*producer, [](const PipelineProbe& p) { return p.producer_quiesced; });
    // A frame in flight when the pause came may still be queued; nothing else holds budget.
    EXPECT_LE(paused.queue_depth, 1u);
    EXPECT_EQ(paused.reserved_raw_bytes, static_cast<std::int64_t>(paused.queue_depth) * 64 * 48 * 4);
    while (producer->pop_queued_frame(0)) {
    }
    EXPECT_EQ(producer->snapshot().reserved_raw_bytes, 0);
}

TEST(LongProducer, CapturerFailuresPauseWithTheirText) {
    std::shared_ptr<FakeCapturer::Shared> fake;
    auto producer = start_fake(fake);
    ASSERT_TRUE(producer);
    fake->fail_at = 1;
    producer->set_mode(0, false, ProducerMode::run);
    auto failed = wait_until(*producer, [](const PipelineProbe& p) { return p.error.has_value(); });
    EXPECT_EQ(failed.error->en, "Screen read failed");
    EXPECT_EQ(failed.queue_depth, 0u);
    wait_until(*producer, [](const PipelineProbe& p) { return p.reserved_raw_bytes == 0; });
    // An error is handed out once, and only to the epoch it belongs to.
    EXPECT_FALSE(producer->take_error(3));
    EXPECT_TRUE(producer->take_error(0));
    EXPECT_FALSE(producer->take_error(0));

    // A capturer that throws ends the thread, and the session hears of it.
    fake->throw_at = 2;
    producer->set_mode(0, false, ProducerMode::run);
    auto ended = wait_until(*producer, [](const PipelineProbe& p) { return !p.producer_alive; });
    ASSERT_TRUE(ended.error);
    EXPECT_EQ(ended.error->en, "The long capture's capturing thread failed: broken capturer");
}

TEST(LongProducer, AreaChangesNeedAFullPauseAndAGrowingEpoch) {
    std::shared_ptr<FakeCapturer::Shared> fake;
    auto producer = start_fake(fake);
    ASSERT_TRUE(producer);
    // The unchanged area is passed throughout, so refusals come from the epoch or the pause and
    // not from the area.
    const LongAreaSpec spec = *producer->current_area_spec();
    EXPECT_EQ(producer->change_area_while_paused(0, 0, spec, false).error().message().zh, "选区代次必须递增");
    producer->set_mode(0, false, ProducerMode::run);
    wait_until(*producer, [](const PipelineProbe& p) { return p.queue_depth == 2; });
    EXPECT_EQ(producer->change_area_while_paused(0, 1, spec, false).error().message().zh,
              "请先等待采集完全暂停再调整选区");
    // No pause is requested: the fence itself brings the producer to rest. After the queue is
    // drained and each popped sequence noted, completing the fence moves the epoch to 1.
    const DrainFence fence = producer->set_drain_fence(1);
    while (auto frame = producer->pop_queued_frame(0)) producer->note_processed_sequence(frame->sequence);
    wait_until(*producer, [](const PipelineProbe& p) { return p.producer_quiesced && !p.capture_in_flight; });
    // A frame read in flight when the fence went up may still arrive; the consumer takes it too.
    while (auto frame = producer->pop_queued_frame(0)) producer->note_processed_sequence(frame->sequence);
    ASSERT_TRUE(producer->complete_drain_fence(fence));
    EXPECT_EQ(producer->snapshot().epoch, 1u);
    ASSERT_TRUE(producer->change_area_while_paused(1, 2, spec, false));
    const auto one = wait_until(*producer, [](const PipelineProbe& p) { return p.queue_depth == 1; });
    EXPECT_EQ(one.epoch, 2u);
}

TEST(LongProducer, OnlyTheLastHandleStopsTheThread) {
    std::shared_ptr<FakeCapturer::Shared> fake;
    auto producer = start_fake(fake);
    ASSERT_TRUE(producer);
    {
        // If dropping this copy stopped the thread, the wait below for a first sequence would time
        // out.
        const LongProducer copy = *producer;
        (void)copy;
    }
    producer->set_mode(0, false, ProducerMode::run);
    wait_until(*producer, [](const PipelineProbe& p) { return p.last_issued_sequence >= 1; });
    producer = core::Result<LongProducer>(core::Error::internal("gone"));  // the last handle goes
    // The destruction is polled for, so it need not have happened by the time the assignment
    // returns.
    for (int i = 0; i < 2000 && !fake->destroyed; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(fake->destroyed);
}

}  // namespace
}  // namespace brivanta::long_clip
