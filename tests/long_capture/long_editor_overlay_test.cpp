/*
 * Checks what the overlay shows for a given editor state: the action bar, the length and trim
 * chips, the hint and the guide. Each test drives a real editor with pointer and key events, then
 * asks for the overlay and compares positions. Events use window coordinates while the overlay's
 * are relative to the canvas, which starts at y 48, so expected y values are 48 smaller.
 */
#include "long_capture/editor/long_editor_overlay.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace brivanta::long_capture {
namespace {

// 400 × 3000 in a 1000 × 800 window at scale 1: the canvas (0, 48, 872, 720), the image at
// (236, 76) at zoom 1, so image row y lies at canvas y + 28.
struct Fixture {
    LongEditor editor{long_clip::LongDocument{{{std::make_shared<const image::BgraImage>(), {0, 0, 400, 3000}, 0, 0}}, {}, 400, 3000, false}};
    // The layout has to come first: the window positions used by the tests depend on where it
    // places the image.
    Fixture() { editor.lay_out(1000, 800, 1); }
    // Selects image rows from … to; 76 is the window y of row 0. Without the release the drag
    // stays in progress, which the chip test needs.
    void select(float from, float to, bool release = true) {
        editor.press(300, 76 + from, ui::MouseButton::left);
        editor.move(300, 76 + from + 4);
        editor.move(300, 76 + to);
        if (release) editor.release(300, 76 + to, ui::MouseButton::left);
    }
};

TEST(LongEditorOverlay, BandBarSitsBelowTheBandOrAboveItNearTheEnd) {
    struct Case {
        float from, to;
        core::PointF bar;
    };
    // Below the band's end, 12 inside the image's right edge; above its start when 36 + 8 do not fit
    // (kept 8 inside the canvas when neither fits).
    const Case cases[] = {{100, 300, {356, 336}}, {600, 700, {356, 584}}, {10, 690, {356, 8}}};
    // Row 300 is at canvas y 328, so the bar goes to 336. Row 700 is at 728, too low, so the bar
    // goes above row 600: 628 − 8 − 36 = 584. For 10 … 690 that would be −6, hence 8.
    for (const Case& c : cases) {
        Fixture f;
        f.select(c.from, c.to);
        const auto o = long_editor_overlay(f.editor);
        ASSERT_TRUE(o.action_bar) << c.from;
        EXPECT_FLOAT_EQ(o.action_bar->x, c.bar.x) << c.from;
        EXPECT_FLOAT_EQ(o.action_bar->y, c.bar.y) << c.from;
        EXPECT_FALSE(o.length_chip);
    }
    Fixture f;
    f.select(100, 1300);
    EXPECT_EQ(long_editor_overlay(f.editor).selected_length.zh, "已选 1,200 像素");
}

TEST(LongEditorOverlay, ChipsFollowTheDrag) {
    Fixture f;
    f.select(100, 300, false);
    auto o = long_editor_overlay(f.editor);
    ASSERT_TRUE(o.length_chip);
    // The band's end is at canvas y 328 and the chip sits 6 below it. The action bar waits until
    // the release.
    EXPECT_EQ(o.length_chip->at, (core::PointF{526, 334}));
    EXPECT_EQ(o.length_chip->text.en, "200 px");
    EXPECT_FALSE(o.action_bar);
    f.editor.release(300, 376, ui::MouseButton::left);

    Fixture trim;
    trim.editor.press(300, 76, ui::MouseButton::left);  // the top edge
    trim.editor.move(300, 126);
    o = long_editor_overlay(trim.editor);
    ASSERT_TRUE(o.trim_chip);
    // The dragged edge is at canvas y 126 − 48 = 78; the chip is 8 in from the image's left and 8
    // below the edge.
    EXPECT_EQ(o.trim_chip->at, (core::PointF{244, 86}));
    EXPECT_EQ(o.trim_chip->text.zh, "裁掉 50 像素");
    // The bottom edge's chip is kept inside the canvas.
    Fixture bottom;
    bottom.editor.key_down({"end", "", {}, false});
    // End has scrolled the image, so the edge is read from the viewport: window y 740. Moved up by
    // 10 it is at canvas y 682, with the chip's top 30 higher.
    const float edge = bottom.editor.viewport().origin_y() + 3000;
    bottom.editor.press(300, edge, ui::MouseButton::left);
    bottom.editor.move(300, edge - 10);
    o = long_editor_overlay(bottom.editor);
    ASSERT_TRUE(o.trim_chip);
    EXPECT_EQ(o.trim_chip->text.en, "Trim 10 px");
    EXPECT_EQ(o.trim_chip->at, (core::PointF{244, 720 - 28 - 10 - 30}));
}

TEST(LongEditorOverlay, HintsUnderTheIdlePointer) {
    struct Case {
        float x, y;
        const char* hint;  // empty: none
    };
    // x 636 is the image's right edge (236 + 400), 100 is bare canvas and 900 is on the rail.
    const Case cases[] = {
        {300, 400, "Drag to select a part to remove"},
        {300, 76, "Drag to trim the top"},
        {636, 400, "Drag to trim the right side"},
        {100, 400, ""},
        {900, 400, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.editor.move(c.x, c.y);
        const auto o = long_editor_overlay(f.editor);
        EXPECT_EQ(o.hint ? o.hint->text.en : "", c.hint) << c.x << "," << c.y;
        if (o.hint) {
            // The right-edge case is the one that meets the limit: 636 + 14 = 650 becomes 642.
            EXPECT_EQ(o.hint->at, (core::PointF{std::min(c.x + 14, 872.0f - 230), c.y - 48 + 16}));
        }
    }
    Fixture f;
    f.editor.move(300, 400);
    // The guide is the pointer's canvas y, 400 − 48.
    EXPECT_EQ(long_editor_overlay(f.editor).guide, 352);
    f.editor.key_down({"space", "", {}, false});
    EXPECT_FALSE(long_editor_overlay(f.editor).hint);  // panning mode shows no hint
}

}  // namespace
}  // namespace brivanta::long_capture
