/*
 * Captures a real X display whose two 960 × 1080 monitors are painted with a known pattern, then
 * compares the pixels read back with that pattern. The first tests cover frames, crops and the
 * cursor image. The later ones cover cursor snapshots taken on another thread, either one started
 * for the request or one parked beforehand in a slot. In both cases the request is moved into the
 * join, which hands back the snapshot. The fixture has to exist before the pointer is moved or
 * anything is captured.
 */
#include <cstdlib>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cpu_envelope_checks.hpp"
#include "desktop_fixture.hpp"
#include "trace_records.hpp"
#include "grab/cursor.hpp"
#include "grab/desktop.hpp"
#include "grab/monitor_capture.hpp"
#include "platform/screen_grab.hpp"

namespace brivanta::grab {
namespace {

using testing::is_cpu_envelope_of;
using testing::PaintedTwoMonitorDesktop;

TEST(ScreenGrabDisplay, VirtualDesktopCropsEqualThePattern) {
    PaintedTwoMonitorDesktop desktop;
    // x = 1500 lies on the right monitor, which starts at 960, so the cursor screen below must be
    // 1.
    desktop.warp_pointer(1500, 400);
    const auto frames = capture_virtual_desktop();
    ASSERT_TRUE(frames) << frames.error().message().en;
    ASSERT_EQ(frames->frames.size(), 2u);
    EXPECT_EQ(frames->bounds, (core::DesktopRect{0, 0, 1920, 1080}));
    EXPECT_EQ(frames->cursor_screen, 1u);
    const auto whole = crop_desktop_region(*frames, {0, 0, 1920, 1080});
    ASSERT_TRUE(whole);
    EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(whole->pixels, 0, 0, 1920, 1080));
    // Columns 900 to 1019 cross the seam at 960, taking 60 pixels from each monitor. A wrong
    // offset in either half breaks the pattern.
    const auto across = crop_desktop_region(*frames, {900, 500, 120, 40});
    ASSERT_TRUE(across);
    EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(across->pixels, 900, 500, 120, 40));
}

TEST(ScreenGrabDisplay, MirroredMonitorsGiveOneFrame) {
    PaintedTwoMonitorDesktop desktop;
    // Defines a third monitor with the same rectangle as the right one and no output of its own. A
    // capture that did not merge equal rectangles would return three frames.
    ASSERT_EQ(std::system("xrandr --setmonitor mirror 960/254x1080/286+960+0 none >/dev/null"), 0);
    const auto frames = capture_virtual_desktop();
    ASSERT_TRUE(frames) << frames.error().message().en;
    ASSERT_EQ(frames->frames.size(), 2u);
    EXPECT_EQ(frames->frames[1].rect, (core::DesktopRect{960, 0, 960, 1080}));
}

TEST(ScreenGrabDisplay, MonitorUnderThePointerIsCapturedWhole) {
    PaintedTwoMonitorDesktop desktop;
    struct Case { std::int16_t x, y; std::uint32_t left; };
    // (959, 1079) is the last pixel of the left monitor and (960, 0) the first of the right one,
    // so an edge counted on the wrong side picks the wrong monitor.
    for (const auto c : {Case{1500, 400, 960}, Case{959, 1079, 0}, Case{960, 0, 960}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        desktop.warp_pointer(c.x, c.y);
        const auto capture = capture_monitor_under_cursor();
        ASSERT_TRUE(capture) << capture.error().message().en;
        EXPECT_EQ(capture->width, 960u);
        EXPECT_EQ(capture->height, 1080u);
        EXPECT_FALSE(capture->adapter.empty());
        const auto image = read_back_monitor_region(*capture, {0, 0, 960, 1080});
        ASSERT_TRUE(image);
        // The region is relative to the monitor but the pattern is laid out in desktop
        // coordinates, hence the monitor's left edge as the pattern's start.
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(image->pixels, c.left, 0, 960, 1080));
        // 1 + 960 = 961 is one column past the monitor. The region must be refused, not clipped.
        EXPECT_FALSE(read_back_monitor_region(*capture, {1, 0, 960, 1080}));
    }
}

TEST(ScreenGrabDisplay, CursorSnapshotHasItsShapeAndPosition) {
    PaintedTwoMonitorDesktop desktop;
    desktop.warp_pointer(321, 123);
    const auto cursor = platform::cursor_image();
    ASSERT_TRUE(cursor) << cursor.error().message().en;
    EXPECT_GT(cursor->width, 0u);
    // Four bytes per pixel with no padding between rows.
    EXPECT_EQ(cursor->pixels.size(), std::size_t{cursor->width} * cursor->height * 4);
    EXPECT_EQ(cursor->position.x, 321);
    EXPECT_EQ(cursor->position.y, 123);
}

}  // namespace
}  // namespace brivanta::grab

namespace brivanta::grab {
namespace {

TEST(CursorDisplay, RequestOnItsOwnThreadTakesTheSnapshotAndTraces) {
    PaintedTwoMonitorDesktop desktop;
    desktop.warp_pointer(700, 300);
    auto request = request_cursor_snapshot(capture_switches({.startup_trace = "1"}));
    EXPECT_EQ(request.path(), "cold-thread");
    ::testing::internal::CaptureStdout();
    // The trace contains join_complete_qpc, so it can only be written once the join is done.
    // Capturing stdout around this call is enough to catch it.
    const auto snapshot = join_cursor_request(std::move(request));
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->x, 700);
    EXPECT_EQ(snapshot->y, 300);
    EXPECT_TRUE(trace.starts_with("{\"phase\":\"startup_cursor_request_timing\"")) << trace;
    const auto record = nlohmann::ordered_json::parse(trace);
    EXPECT_EQ(record["cpu_observation_scope"],
              "Trace=1 only; before/after samples surround original Copy QPC interval; cumulative thread CPU in 100ns and "
              "raw cycles; wider envelope includes observation overhead; failures are null with error codes, not zero");
    const auto& envelope = record["timing"]["copy_cpu_envelope"];
    // The lookups below index into the envelope, so anything but an object has to end the test
    // here.
    ASSERT_TRUE(envelope.is_object()) << trace;
    // The copy ran on the request's own thread, not on this one.
    EXPECT_NE(envelope["before"]["thread_id"], static_cast<std::int64_t>(::gettid()));
    EXPECT_TRUE(is_cpu_envelope_of(envelope, envelope["before"]["thread_id"].get<std::int64_t>()));
    // The envelope opens at the query's begin, not at copy_begin_qpc, so the measured span takes
    // in the query as well as the copy.
    EXPECT_EQ(envelope["api_begin_qpc"], record["timing"]["query_begin_qpc"]);

    const auto& timing = record["timing"];
    // ordered_json keeps insertion order, so this fixes the order of the fields as well as their
    // names. Adding, dropping or moving one fails here.
    EXPECT_EQ(testing::keys_of(timing),
              (std::vector<std::string>{"request_qpc", "dispatch_qpc", "receive_qpc", "query_begin_qpc", "query_end_qpc",
                                        "copy_begin_qpc", "copy_done_qpc", "copy_cpu_envelope", "dpi_restore_begin_qpc",
                                        "dpi_restore_end_qpc", "worker_before_return_qpc", "join_complete_qpc",
                                        "worker_thread_id", "path", "query_succeeded", "cursor_showing", "copy_succeeded",
                                        "dpi_restore_first_attempt_succeeded", "join_succeeded"}));
    // A fresh thread receives nothing from a parked worker's hand-over and restores no DPI context.
    for (const char* key : {"receive_qpc", "dpi_restore_begin_qpc", "dpi_restore_end_qpc"}) {
        EXPECT_TRUE(timing[key].is_null()) << key;
    }
    // Ties the reported worker to the thread whose CPU time was sampled.
    EXPECT_EQ(timing["worker_thread_id"], envelope["before"]["thread_id"]);
    // Two readings may fall on the same tick, so equal values are accepted.
    EXPECT_GE(timing["worker_before_return_qpc"], timing["copy_done_qpc"]);
    EXPECT_GE(timing["join_complete_qpc"], timing["worker_before_return_qpc"]);
}

TEST(CursorDisplay, ParkedWorkerServesOneRequestWithThePointerOfThatMoment) {
    PaintedTwoMonitorDesktop desktop;
    desktop.warp_pointer(10, 10);
    auto slot = spawn_cursor_worker();
    ASSERT_TRUE(slot) << slot.error().message().zh;
    ASSERT_TRUE(slot->holds_worker());
    // The pointer moves after the worker was parked. A snapshot taken when the thread started
    // would still show (10, 10).
    desktop.warp_pointer(1234, 567);
    auto request = request_cursor_from_worker(*slot, CaptureSwitches{});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path(), "precreated");
    // The request takes the worker out of the slot, which is why the second request below gets
    // nothing.
    EXPECT_FALSE(slot->holds_worker());
    EXPECT_FALSE(request_cursor_from_worker(*slot, CaptureSwitches{})) << "the slot serves once";
    // The join consumes the request; it must not be used again afterwards.
    const auto snapshot = join_cursor_request(std::move(*request));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->x, 1234);
    EXPECT_EQ(snapshot->y, 567);
}

TEST(CursorDisplay, AnUnusedParkedWorkerEndsWithItsSlot) {
    auto slot = spawn_cursor_worker();
    ASSERT_TRUE(slot);
    release_cursor_worker_slot(*slot);  // returns once the thread has been joined
    EXPECT_FALSE(slot->holds_worker());
    // A released slot refuses requests just as a used one does.
    EXPECT_FALSE(request_cursor_from_worker(*slot, CaptureSwitches{}));
}

}  // namespace
}  // namespace brivanta::grab
