/*
 * Checks the conditions for handing a capture over to a window, and the probes that look for
 * leftover editing and open a pin. The viewport check compares window, client area and viewport
 * with the canvas and calls a flush supplied by the caller, whose failure fails the check. No real
 * window is needed, as the inputs are plain values and callbacks.
 */
#include "save_panel/capture_probes.hpp"

#include <gtest/gtest.h>

#include "annotation/history.hpp"
#include "annotation/object.hpp"

namespace brivanta::save_panel {
namespace {

// Describes a window that fits the canvas exactly, which each case then spoils in one respect. The
// negative x is a valid position on a monitor to the left of the primary one.
HandoffWindow matching_window() {
    HandoffWindow window;
    window.window_rect = {-1280, 40, 1280, 720};
    window.client_rect = {0, 0, 1280, 720};
    window.viewport = {1280, 720};
    window.scale_factor = 1;
    window.dpi = 96;
    return window;
}

TEST(HandoffViewport, TheWindowMustCoverTheCanvasAtTheMonitorsScale) {
    const HandoffCanvas canvas{-1280, 40, 1280, 720};
    int flushes = 0;
    // Counts the call and returns 0, which stands for success.
    const auto flush = [&] { return ++flushes, 0; };
    EXPECT_TRUE(check_handoff_viewport(canvas, matching_window(), flush));
    EXPECT_EQ(flushes, 1);

    // Window and client sizes must match to the pixel, while the viewport may be half a pixel off
    // but not one and a half. 144 dpi means a scale of 144 / 96 = 1.5. The last case fails
    // although 1024 x 1.25 = 1280 covers the canvas, because 1.25 isn't the monitor's scale.
    const struct {
        const char* what;
        void (*change)(HandoffWindow&);
        bool passes;
    } cases[] = {
        {"client one pixel narrower", [](HandoffWindow& w) { w.client_rect.width = 1279; }, false},
        {"moved right", [](HandoffWindow& w) { w.window_rect.x = -1279; }, false},
        {"viewport half a pixel short", [](HandoffWindow& w) { w.viewport.width = 1279.5f; }, true},
        {"viewport a pixel and a half short", [](HandoffWindow& w) { w.viewport.width = 1278.5f; }, false},
        {"144 dpi at 1.5", [](HandoffWindow& w) { w.dpi = 144, w.scale_factor = 1.5f, w.viewport = {1280 / 1.5f, 480}; }, true},
        {"144 dpi at 1.25", [](HandoffWindow& w) { w.dpi = 144, w.scale_factor = 1.25f, w.viewport = {1024, 576}; }, false},
    };
    for (const auto& c : cases) {
        auto window = matching_window();
        c.change(window);
        EXPECT_EQ(check_handoff_viewport(canvas, window, flush).has_value(), c.passes) << c.what;
    }
    // The code is shown as an unsigned 32-bit number, so -1 appears as 0xffffffff.
    const auto failed = check_handoff_viewport(canvas, matching_window(), [] { return -1; });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().zh, "快速框选交接 DwmFlush 失败：0xffffffff");
}

TEST(CaptureProbes, EditingLeftOverCountsObjectsMasksAndUndoSteps) {
    annotation::AnnotationDocument document;
    EXPECT_FALSE(capture_editing_left_over(document));
    annotation::document_insert_objects(document, {annotation::new_annotation_object(annotation::Tool::Arrow, {1, 1}, {})});
    EXPECT_TRUE(capture_editing_left_over(document));
    ASSERT_TRUE(annotation::document_undo(document));
    EXPECT_FALSE(capture_editing_left_over(document));  // the arrow waits on the redo stack only
    annotation::AnnotationDocument masked;
    // A mask counts by itself, with no object inserted and no undo step.
    masked.crop_mask = annotation::LassoMask{};
    EXPECT_TRUE(capture_editing_left_over(masked));

    int opened_at = 0;
    const std::function<std::optional<int>(const image::BgraImage&, std::int32_t, std::int32_t)> opener =
        [&](const image::BgraImage&, std::int32_t x, std::int32_t y) -> std::optional<int> {
        // Packs both coordinates into one number: 100 * 1000 + 100 = 100100 means the pin was
        // opened at (100, 100).
        opened_at = x * 1000 + y;
        return 7;
    };
    EXPECT_EQ(open_pin_for_probe<int>(image::BgraImage{}, opener), 7);
    EXPECT_EQ(opened_at, 100100);
}

}  // namespace
}  // namespace brivanta::save_panel
