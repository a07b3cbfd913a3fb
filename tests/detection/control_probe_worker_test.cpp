#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "detection/control_probe_worker.hpp"
#include "fake_accessibility.hpp"
#include "fake_window_system.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr core::DesktopRect kDesktop{0, 0, 1920, 1080};

platform::TopLevelWindow live_window(platform::NativeWindow id, std::int32_t x) {
    platform::TopLevelWindow w;
    w.id = id;
    w.rect = {x, 100, 400, 300};
    w.outer_rect = w.rect;
    w.title = "Form";
    w.pid = 77;
    w.client_id = id;
    w.visible = true;
    return w;
}

// What the probe thread reads: two windows side by side, each with one button at (x + 20, 120).
struct World {
    testing::FakeWindowSystem windows;
    std::vector<WindowTarget> targets;
    std::atomic<int> opened{0};
    std::atomic<int> failures_left{0};
    // When valid, opening a context waits for it: the query that opens one stays at that point.
    std::shared_future<void> opening_gate;

    World() {
        windows.windows = {live_window(0x200000, 0), live_window(0x400000, 500)};
        targets = list_window_targets(windows, kDesktop);
    }

    ProbeContextOpener opener() {
        return [this]() -> core::Result<ProbeContext> {
            ++opened;
            if (opening_gate.valid()) opening_gate.wait();
            if (failures_left > 0) {
                --failures_left;
                return std::unexpected(platform::accessibility_error("Init", "1"));
            }
            auto tree = std::make_unique<testing::FakeAccessibility>();
            testing::FakeAccessibility::Node root;
            root.extents = {0, 0, 1920, 1080};
            root.type = platform::ControlType::window;
            root.process_id = 77;
            tree->add("", "root", root);
            for (int x : {0, 500}) {
                auto button = root;
                button.extents = {x + 20, 120, 80, 24};
                button.type = platform::ControlType::button;
                tree->add("root", "button" + std::to_string(x), button);
            }
            ProbeContext context;
            context.accessibility = std::move(tree);
            context.windows = &windows;
            context.own_process = 4242;
            return context;
        };
    }
};

std::string text_of(const ControlProbeReply& reply) { return reply ? "ok" : reply.error().message().zh; }

ControlProbeReply ask(ControlProbe& probe, const WindowTarget& target, core::Point<std::int32_t> point) {
    return await_control_probe_reply(send_control_probe_query(probe, kDesktop, target, point), 5000ms);
}

TEST(ControlProbeWorker, AnswersQueriesForTheHoveredWindow) {
    World world;
    auto probe = spawn_control_probe(world.opener()).value();
    note_control_probe_target(*probe, kDesktop, &world.targets[0], {30, 130});
    const auto reply = ask(*probe, world.targets[0], {30, 130});
    ASSERT_TRUE(reply) << text_of(reply);
    EXPECT_EQ(reply->layers.front().rect, (core::Rect<std::int32_t>{20, 120, 80, 24}));
    EXPECT_TRUE(reply->leaf);
}

TEST(ControlProbeWorker, OnlyAChangeOfWindowMovesTheGeneration) {
    World world;
    auto probe = spawn_control_probe(world.opener()).value();
    const auto generation = [&] { return probe->cells()->generation.load(); };
    note_control_probe_target(*probe, kDesktop, &world.targets[0], {30, 130});
    const auto first = generation();
    note_control_probe_target(*probe, kDesktop, &world.targets[0], {60, 200});
    EXPECT_EQ(generation(), first);
    EXPECT_EQ(probe->cells()->pointer.load(), pack_probe_pointer({60, 200}));
    note_control_probe_target(*probe, kDesktop, &world.targets[1], {530, 130});
    EXPECT_EQ(generation(), first + 1);
    note_control_probe_target(*probe, kDesktop, nullptr, {1500, 900});
    EXPECT_EQ(generation(), first + 2);
    arm_control_probe(*probe);
    EXPECT_EQ(generation(), first + 3);
}

TEST(ControlProbeWorker, AQueryForAnotherThanTheHoveredWindowIsStaleFromBirth) {
    World world;
    auto probe = spawn_control_probe(world.opener()).value();
    note_control_probe_target(*probe, kDesktop, &world.targets[1], {530, 130});
    EXPECT_EQ(text_of(ask(*probe, world.targets[0], {30, 130})), kQueryCancelledText);
    EXPECT_EQ(world.opened, 0);  // answered from the token alone

    // Two queued back to back: the note for the second window overtakes the first. The first is
    // the one to open the context, and is held there until the note is made, so a quick thread
    // cannot answer it before the note, however the two threads are scheduled.
    std::promise<void> release;
    world.opening_gate = release.get_future().share();
    auto first = send_control_probe_query(*probe, kDesktop, world.targets[1], {530, 130});
    note_control_probe_target(*probe, kDesktop, &world.targets[0], {30, 130});
    release.set_value();
    auto second = send_control_probe_query(*probe, kDesktop, world.targets[0], {30, 130});
    EXPECT_EQ(text_of(await_control_probe_reply(std::move(first), 5000ms)), kQueryCancelledText);
    EXPECT_EQ(text_of(await_control_probe_reply(std::move(second), 5000ms)), "ok");
}

TEST(ControlProbeWorker, AFailedContextOpeningIsRetriedOnTheNextQuery) {
    World world;
    world.failures_left = 1;
    auto probe = spawn_control_probe(world.opener()).value();
    note_control_probe_target(*probe, kDesktop, &world.targets[0], {30, 130});
    EXPECT_EQ(text_of(ask(*probe, world.targets[0], {30, 130})), "AT-SPI Init 失败（1）");
    EXPECT_EQ(text_of(ask(*probe, world.targets[0], {30, 130})), "ok");
    EXPECT_EQ(world.opened, 2);
}

TEST(ControlProbeWorker, UnsentAndUnansweredQueriesReadAsTheirFailures) {
    {
        auto [sender, receiver] = core::Channel<ControlProbeReply>::make();
        EXPECT_EQ(text_of(await_control_probe_reply({false, std::move(receiver)}, 10ms)), kProbeSessionClosedText);
    }
    auto [sender, receiver] = core::Channel<ControlProbeReply>::make();
    { auto dropped = std::move(sender); }
    EXPECT_EQ(text_of(await_control_probe_reply({true, std::move(receiver)}, 10ms)), kProbeNoReplyText);
}

}  // namespace
}  // namespace brivanta::detection
