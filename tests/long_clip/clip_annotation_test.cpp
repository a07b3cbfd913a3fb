/*
 * Draws, moves and undoes annotations on a long clip through window pointer events, and checks
 * that marks are stored in the pixels of the original page whatever the cut, zoom and scroll. The
 * Fixture opens a page, cuts a band and sets a fixed viewport; its drag helper sends the press,
 * move and release that the gesture code expects in that order. Drawing and cutting share one undo
 * history in the editor's document, so several tests count cuts and entries after an undo.
 */
#include "long_clip/clip_annotation.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "long_clip/clip_actions.hpp"
#include "long_clip/long_clip_commands.hpp"
#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using annotation::Tool;

// A 200 × 3000 page in a 1000 × 800 window with rows [100, 400) cut away, zoomed to 2 and
// scrolled: window (x, y) is projected ((x − 300) / 2, (y + 2000) / 2), and a projected row at or
// past 100 is original row + 300.
struct Fixture {
    LongClipView view;

    static Fixture make() {
        const auto page = testing::ScrolledPage::make(200, 3000);
        const image::BgraImage source{page.pixels, 0, 200, 3000};
        LongClipView view = open_long_clip_view(source, false).value();
        set_clip_window(view, {1000, 800, 1});
        EXPECT_TRUE(cut_long_clip_band(view.editor, 100, 400).value());
        // Set last and by hand, so the projection that original relies on does not depend on how
        // the view would place the page after the window size or the cut changes.
        view.viewport = {300, -2000, 2, false};
        return {std::move(view)};
    }

    // The expected mapping, worked out separately from the code under test. Window (500, 600) is
    // projected (100, 1300); 1300 is past the cut at 100, so the original row is 1600.
    static core::PointF original(float x, float y) {
        const float px = (x - 300) / 2, py = (y + 2000) / 2;
        return {px, py >= 100 ? py + 300 : py};
    }

    ClipInputOutcome press(float x, float y, bool control = false, std::uint64_t clicks = 1) {
        return clip_annotation_press(view, {{x, y}, ClipButton::left}, control, clicks);
    }
    // The move goes to the midpoint and only the release reaches the end point, so the finished
    // object must take its last position from the release. A failed ASSERT here leaves this helper
    // alone; the calling test carries on.
    void drag(float x0, float y0, float x1, float y1) {
        ASSERT_TRUE(press(x0, y0).capture_pointer);
        ASSERT_TRUE(clip_annotation_move(view, {{(x0 + x1) / 2, (y0 + y1) / 2}, ClipButton::left}));
        ASSERT_TRUE(clip_annotation_release(view, {{x1, y1}, ClipButton::left}));
    }
};

TEST(ClipAnnotation, ADraggedRectangleLandsOnTheOriginalRowsPastTheCut) {
    Fixture f = Fixture::make();
    annotation::editor_set_tool(f.view.editor, Tool::Rectangle);
    f.drag(500, 600, 600, 704);
    ASSERT_EQ(f.view.editor.document.entries.size(), 1u);
    const auto& object = f.view.editor.document.entries.front().object;
    EXPECT_EQ(object.tool, Tool::Rectangle);
    // The second corner, window (600, 704), is original (150, 1652), so the box is 50 wide and 52
    // high.
    const core::PointF a = Fixture::original(500, 600), b = Fixture::original(600, 704);
    EXPECT_EQ(a, (core::PointF{100, 1600}));
    const annotation::Rect box = annotation::annotation_bounds(object);
    EXPECT_FLOAT_EQ(box.x, a.x);
    EXPECT_FLOAT_EQ(box.y, a.y);
    EXPECT_FLOAT_EQ(box.width, b.x - a.x);
    EXPECT_FLOAT_EQ(box.height, b.y - a.y);

    // Scrolling afterwards moves the view, never the mark; the clip's undo takes the drawing back
    // before the cut, as one history.
    f.view.viewport.offset_y += 333;
    EXPECT_FLOAT_EQ(annotation::annotation_bounds(f.view.editor.document.entries.front().object).y, 1600);
    ASSERT_TRUE(undo_clip_edit(f.view));
    EXPECT_TRUE(f.view.editor.document.entries.empty());
    // The cut was made before the drawing, so one undo must leave it in place.
    EXPECT_EQ(f.view.editor.document.long_clip->cuts.size(), 1u);
    ASSERT_TRUE(redo_clip_edit(f.view));
    EXPECT_EQ(f.view.editor.document.entries.size(), 1u);
}

TEST(ClipAnnotation, SelectMovesTheMarkByTheDragInOriginalPixels) {
    Fixture f = Fixture::make();
    annotation::editor_set_tool(f.view.editor, Tool::Rectangle);
    f.drag(500, 600, 600, 704);
    annotation::editor_set_tool(f.view.editor, Tool::Edit);
    // A press on the rectangle's left edge, dragged 30 right and 16 down on screen: 15 and 8
    // original pixels at zoom 2.
    f.drag(500, 650, 530, 666);
    const annotation::Rect box = annotation::annotation_bounds(f.view.editor.document.entries.front().object);
    EXPECT_FLOAT_EQ(box.x, 115);
    EXPECT_FLOAT_EQ(box.y, 1608);
    EXPECT_EQ(f.view.editor.document.undo_stack.size(), 3u);  // the cut, the drawing, the move
}

TEST(ClipAnnotation, UndoTakesBackAPolylineBeingPlacedBeforeAnyStep) {
    Fixture f = Fixture::make();
    annotation::editor_set_tool(f.view.editor, Tool::Polyline);
    // A polyline takes one click for each point, so the release does not finish it and the gesture
    // stays pending after the loop.
    for (const float y : {600.0f, 640.0f}) {
        (void)f.press(500, y);
        (void)clip_annotation_release(f.view, {{500, y}, ClipButton::left});
    }
    ASSERT_TRUE(clip_annotation_gesture_pending(f.view));
    // The first undo only drops the unfinished polyline. It must not use up a history step, or the
    // cut would vanish along with it.
    ASSERT_TRUE(undo_clip_edit(f.view));
    EXPECT_FALSE(clip_annotation_gesture_pending(f.view));
    EXPECT_TRUE(f.view.editor.document.entries.empty());
    EXPECT_EQ(f.view.editor.document.long_clip->cuts.size(), 1u);  // the cut is the next undo
    ASSERT_TRUE(undo_clip_edit(f.view));
    EXPECT_TRUE(f.view.editor.document.long_clip->cuts.empty());
}

TEST(ClipAnnotation, PressesTheAnnotationEditorLeavesAlone) {
    struct Case {
        const char* name;
        Tool tool;
        bool space;
        float x, y;
        bool taken;
    };
    // At zoom 2 the 200 px page covers window x from 300 to 700, so 290 and 701 fall just outside.
    // An unhandled press is left for the caller, which is how cutting and panning keep working
    // while annotation is available.
    const Case cases[] = {
        {"a drawing tool on the image", Tool::Rectangle, false, 500, 600, true},
        {"the Clip tool cuts instead", Tool::Crop, false, 500, 600, false},
        {"Space pans instead", Tool::Rectangle, true, 500, 600, false},
        {"left of the image", Tool::Rectangle, false, 290, 600, false},
        {"right of the image", Tool::Rectangle, false, 701, 600, false},
        {"Select on empty image starts a marquee", Tool::Edit, false, 500, 600, true},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, since a taken press leaves a gesture pending that would
        // affect the next one.
        Fixture f = Fixture::make();
        annotation::editor_set_tool(f.view.editor, c.tool);
        f.view.state.space_held = c.space;
        EXPECT_EQ(f.press(c.x, c.y).handled, c.taken) << c.name;
    }
}

TEST(ClipAnnotation, NoGestureNoMoveAndNoRelease) {
    Fixture f = Fixture::make();
    EXPECT_FALSE(clip_annotation_move(f.view, {{500, 600}, ClipButton::left}));
    EXPECT_FALSE(clip_annotation_release(f.view, {{500, 600}, ClipButton::left}));
    EXPECT_FALSE(clip_annotation_gesture_pending(f.view));
}

}  // namespace
}  // namespace brivanta::long_clip
