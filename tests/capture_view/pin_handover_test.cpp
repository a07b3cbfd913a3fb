// What the pin command hands over: the drawing as an editable document over the capture while
// nothing frames or cuts the picture, else the rendered picture alone.
#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/pin_handover.hpp"
#include "capture_view/finish_operations.hpp"
#include "selection_finish/style.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;

// Drags from (14, 12) to (26, 17), inside the area of 20 × 10 at (10, 10) that the first test
// pins, so the drawing shows in the rendered picture. The tool is set first because the press
// starts whatever tool is active.
void draw_rectangle(CaptureView& view) {
    view.editing.apply(annotation::editor_set_tool, annotation::Tool::Rectangle);
    view.editing.apply(annotation::editor_pointer_down, {14, 12}, 3, false);
    view.editing.apply(annotation::editor_pointer_move, {20, 15});
    view.editing.apply(annotation::editor_pointer_up, {26, 17});
}

// The pin draws the finish frame itself: a framed drawing stays editable as well, and the
// rendered picture keeps the area's size.
TEST(PinHandover, TheDrawingTravelsAsADocumentAndTheFrameAsAStyle) {
    const PixelRect area{10, 10, 20, 10};
    struct Case {
        const char* what;
        bool drawn;
        std::optional<std::uint8_t> preset;
        bool editable;
    };
    // Having a document depends on the drawing alone, and having a style with an effect depends on
    // the preset alone. The cases vary the two separately to keep them apart.
    const Case cases[] = {
        {"a drawing, plain finish", true, std::nullopt, true},
        {"nothing drawn", false, std::nullopt, false},
        {"a drawing, framed by a finish", true, 3, true},
    };
    for (const auto& c : cases) {
        auto view = pattern_view(area);
        if (c.drawn) draw_rectangle(view);
        if (c.preset) {
            ASSERT_TRUE(select_selection_finish_preset(view, *c.preset)) << c.what;
        }
        auto content = build_capture_pin_content(view, area);
        ASSERT_TRUE(content) << c.what << ": " << content.error().message().zh;
        // Stops the test on a mismatch, since the lines below dereference the document.
        ASSERT_EQ(content->document.has_value(), c.editable) << c.what;
        EXPECT_EQ(content->rendered.width, area.width) << c.what;
        EXPECT_EQ(selection_finish::selection_finish_has_effect(content->style), c.preset.has_value()) << c.what;
        if (!c.editable) continue;
        // The document covers the whole capture and names the area as the pin's content.
        EXPECT_EQ(content->document->width, 100u);
        EXPECT_EQ(content->document->height, 40u);
        ASSERT_TRUE(content->document->capture_source) << c.what;
        // The area as x, y, width and height in canvas coordinates, not moved to the origin,
        // because the document spans the whole 100 × 40 canvas.
        EXPECT_EQ(content->document->capture_source->content, (std::array<std::uint32_t, 4>{10, 10, 20, 10}));
        EXPECT_EQ(content->document->objects.size(), 1u);
        // The pixels handed over next to the document are the bare capture. With the drawing
        // already in them, it would appear twice once the objects are drawn on top.
        EXPECT_TRUE(testing::shows_pattern(content->pixels, {10, 10, 20, 10}));
        EXPECT_NE(content->rendered.pixels, content->pixels.pixels) << "the rendered picture shows the drawing";
    }
}

// The captured pointer a pin shows must lie on the canvas at its own size and stay within
// 16,384 pixels (64 KiB of BGRA).
TEST(PinHandover, TheSeparateCursorIsCheckedBeforeThePinIsBuilt) {
    // The image size, the rectangle and the byte count are given separately, so that a case can
    // make them contradict each other.
    const auto cursor = [](std::uint32_t w, std::uint32_t h, PixelRect rect, std::size_t bytes) {
        auto image = std::make_shared<image::BgraImage>();
        image->width = w;
        image->height = h;
        image->pixels.resize(bytes);
        return CursorOverlay{std::move(image), rect};
    };
    struct Case {
        const char* what;
        std::optional<CursorOverlay> overlay;
        bool include;
        bool builds;
    };
    // At 4 bytes a pixel, 128 × 128 is 16,384 pixels or exactly 65,536 bytes, which still passes;
    // 129 × 128 is 16,512 pixels and fails. A cursor 32 wide at x = 180 ends at 212, past the
    // canvas width of 200. The last case is too large and has only 4 bytes, yet the pin builds
    // because the cursor isn't included.
    const Case cases[] = {
        {"32 × 32 on the canvas", cursor(32, 32, {5, 5, 32, 32}, 32 * 32 * 4), true, true},
        {"128 × 128 is the most", cursor(128, 128, {0, 0, 128, 128}, 128 * 128 * 4), true, true},
        {"129 × 128 is too large", cursor(129, 128, {0, 0, 129, 128}, 129 * 128 * 4), true, false},
        {"reaching past the canvas", cursor(32, 32, {180, 5, 32, 32}, 32 * 32 * 4), true, false},
        {"its pixels are not its rectangle", cursor(32, 16, {5, 5, 32, 32}, 32 * 16 * 4), true, false},
        {"a short buffer", cursor(32, 32, {5, 5, 32, 32}, 32 * 32 * 4 - 1), true, false},
        {"an invalid cursor not shown", cursor(129, 128, {0, 0, 129, 128}, 4), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = pattern_view(PixelRect{10, 10, 20, 10});
        // The fixture's canvas is 100 × 40; these cursors need a larger one.
        auto source = view.frozen.source();
        source.canvas = {0, 0, 200, 200};
        // Opens the capture again with the screens, screen index and desktop origin it already
        // had; only the canvas and the cursor differ. The editor's canvas is then set to the same
        // size, so the two agree.
        view.frozen.open(std::move(source), view.frozen.screens(), view.frozen.screen_index(), c.overlay,
                         view.frozen.desktop_origin());
        capture_view::testing::place_canvas(view.editing, {0, 0, 200, 200});
        view.frozen.set_include_cursor(c.include);
        const auto content = build_capture_pin_content(view, {10, 10, 20, 10});
        EXPECT_EQ(content.has_value(), c.builds);
        // The error may be read only when there is no content, and the expectation above doesn't
        // stop the test. Every refused cursor gives the same message, whichever check it failed.
        if (!c.builds && !content) {
            EXPECT_EQ(content.error().message().zh, "截图独立光标无效或超出64 KiB预算");
        }
    }
}

TEST(PinHandover, TheTraceRecordTellsTheOutcomeAndTheTimes) {
    PinHandoffRequest request;
    request.capture_window = {0x400001, 11, 12};
    // The trigger and the closing time of 1'040'000'000 are 40,000,000 counts apart, recorded as
    // 40.0 ms, so the record takes 1,000,000 counts as a millisecond.
    request.trigger_qpc = 1'000'000'000;
    request.image_ready_ms = 12.5;
    PinFirstShowReport shown;
    shown.pin_window = {0x600001, 11, 12};
    shown.presented_serial = 2;
    const auto record = pin_handoff_trace_record(request, shown, true, 1'040'000'000);
    // Compares the whole dump, so key order and number format count too. Window handles are
    // written in decimal, 0x400001 as 4194305, and of the two ids after the handle only the
    // second, 12, appears.
    EXPECT_EQ(record.dump(),
              R"({"phase":"capture_pin_handoff","ok":true,"trigger_to_visible_ms":40.0,"image_ready_ms":12.5,)"
              R"("capture_hwnd":4194305,"capture_tid":12,"pin_hwnd":6291457,"pin_tid":12,"presented_serial":2,)"
              R"("dwm_flushed":false,"first_show_timing":null,"capture_removed_after_visible":true})");
    request.remove_capture_after_visible = false;
    EXPECT_FALSE(pin_handoff_trace_record(request, shown, true, 0)["capture_removed_after_visible"]);
    // The report still holds a shown window here; the false passed as the outcome is enough to
    // make ok false.
    EXPECT_FALSE(pin_handoff_trace_record(request, shown, false, 0)["ok"]);
    PinFirstShowReport failed;
    failed.failure = "窗口创建失败";
    // A failure gives a shorter record, with the error text in place of the times and windows. The
    // request still has its removal flag off from above, and the flag is written here as well.
    EXPECT_EQ(pin_handoff_trace_record(request, failed, false, 0).dump(),
              R"({"phase":"capture_pin_handoff","ok":false,"error":"窗口创建失败","capture_removed_after_visible":false})");
}

// Without BRIVANTA_PIN_HANDOFF_QA the request carries no times; with it, both.
TEST(PinHandover, OnlyTheTraceSwitchTakesTheTimes) {
    for (const bool qa : {false, true}) {
        auto view = pattern_view(PixelRect{10, 10, 20, 10});
        view.switches.trace_pin_handoffs(qa);
        testing::RecordingHost host;
        // The recording host stores the request instead of opening a window, so its optional times
        // can be read back. Exactly one request must arrive before the first is indexed.
        hand_capture_to_pin(view, {0x400001, 11, 12}, host);
        ASSERT_EQ(host.pins.size(), 1u);
        EXPECT_EQ(host.pins[0].trigger_qpc.has_value(), qa);
        EXPECT_EQ(host.pins[0].image_ready_ms.has_value(), qa);
    }
}

}  // namespace
}  // namespace brivanta::capture_view
