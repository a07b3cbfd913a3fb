/*
 * Runs capture_canvas_cursor over a table of tool, brush width, area and open popup, and compares
 * the cursor it returns. Each case builds its own view, so no state passes from one to the next.
 */
#include "capture_window/capture_cursor.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/view_fixture.hpp"

// The canvas cursor: the brush ring for round brushes drawing in the area, the crosshair for
// other drawing and before an area exists, the arrow while a popup is open.
namespace brivanta::capture_window {
namespace {

using annotation::Tool;

TEST(CaptureCursor, RingForRoundBrushesInTheAreaArrowOverPopups) {
    struct Case {
        Tool tool;
        float width;
        bool area;
        std::uint8_t popup;
        CanvasCursor expected;
        const char* what;
    };
    // A ring carries the brush width as its size, 12 for the pen and 30 for the eraser. The last
    // two cases show that an open popup decides first, with or without an area.
    const Case cases[] = {
        {Tool::Pen, 12, true, 0, {ui::CursorKind::custom, 12.0f}, "pen"},
        {Tool::PixelEraser, 30, true, 0, {ui::CursorKind::custom, 30.0f}, "pixel eraser"},
        {Tool::Highlighter, 5, true, 0, {ui::CursorKind::crosshair, std::nullopt}, "too thin for a ring"},
        {Tool::Rectangle, 12, true, 0, {ui::CursorKind::crosshair, std::nullopt}, "a shape"},
        {Tool::Pen, 12, false, 0, {ui::CursorKind::crosshair, std::nullopt}, "no area yet"},
        {Tool::Pen, 12, true, 12, {ui::CursorKind::arrow, std::nullopt}, "a popup open"},
        {Tool::Crop, 12, false, 13, {ui::CursorKind::arrow, std::nullopt}, "the help open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = capture_view::testing::pattern_view(c.area ? std::optional(image::PixelRect{10, 5, 80, 30}) : std::nullopt);
        view.editing.apply(annotation::editor_set_tool, c.tool);
        // Read after the tool is set, so only the width departs from the style the editor then
        // holds.
        auto style = view.editing.editor().working_style;
        style.width = c.width;
        capture_view::testing::set_working_style(view.editing, style);
        view.popup.show(static_cast<toolbar::PopupKind>(c.popup));
        // Inside the area, which spans x 10 to 90 and y 5 to 35.
        view.pointer.move_to({50, 20});
        EXPECT_EQ(capture_canvas_cursor(view, {}), c.expected);
    }
}

}  // namespace
}  // namespace brivanta::capture_window
