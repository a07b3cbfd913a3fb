#include "long_clip/clip_input.hpp"

#include <gtest/gtest.h>

#include "long_clip/clip_actions.hpp"
#include "long_clip/clipped_export.hpp"
#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

// A 200 × 3000 page in a 1000 × 800 window: the canvas is (70, 48, 800, 724), the image fits at
// zoom 1 centred across, so original (x, y) shows at window (370 + x, offset + y).
struct Fixture {
    image::BgraImage source;
    LongClipView view;

    static Fixture make() {
        const auto page = testing::ScrolledPage::make(200, 3000);
        image::BgraImage source{page.pixels, 0, 200, 3000};
        LongClipView view = open_long_clip_view(source, false).value();
        set_clip_window(view, {1000, 800, 1});
        fit_long_clip_view(view);
        view.state.snap_enabled = false;
        return {std::move(source), std::move(view)};
    }

    ClipInputOutcome down(float x, float y, bool shift = false) { return clip_pointer_down(view, {{x, y}, ClipButton::left, shift}); }
    ClipInputOutcome move(float x, float y) { return clip_pointer_move(view, {{x, y}, ClipButton::left}, true, true); }
    ClipInputOutcome up(float x, float y) { return clip_pointer_up(view, {{x, y}, ClipButton::left}); }
    float window_y(float original_y) const {
        return *clip_original_to_window_axis(*shown_projection(view), view.viewport, original_y);
    }
};

TEST(ClipInput, DraggedBandIsCutAndTheExportHoldsTheRowsLeft) {
    Fixture f = Fixture::make();
    EXPECT_FLOAT_EQ(f.view.viewport.offset_x, 370);
    EXPECT_FLOAT_EQ(f.view.viewport.offset_y, 48);
    f.view.viewport.offset_y = -952;  // scrolled: original y shows at y − 952
    EXPECT_TRUE(f.down(470, 548).start_autoscroll);  // original row 1500
    EXPECT_FALSE(f.view.state.selected_band);  // a press alone sets only the anchor
    EXPECT_EQ(f.view.state.band_anchor, 1500u);
    f.move(470, 549);  // below the 3-px threshold: nothing yet
    EXPECT_FALSE(f.view.state.selected_band);
    f.move(470, 820);
    EXPECT_TRUE(f.up(470, 820).release_pointer);
    ASSERT_EQ(f.view.state.selected_band, (ClipBand{1500, 1772}));

    // A cut below the band first, so that the band's cut moves what follows but not its start.
    f.view.state.selected_band = ClipBand{2600, 2650};
    ASSERT_TRUE(edit_selected_clip_band(f.view, false));
    f.view.state.selected_band = ClipBand{1500, 1772};
    ASSERT_TRUE(clip_key_down(f.view, {"delete"}));
    EXPECT_EQ(f.view.editor.document.long_clip->cuts, (std::vector<ClipCut>{{1500, 1772}, {2600, 2650}}));
    EXPECT_FALSE(f.view.state.selected_band);
    EXPECT_FLOAT_EQ(f.window_y(1500), 548);  // the band's start stayed on screen
    EXPECT_FLOAT_EQ(f.window_y(1800), 548 + 28);

    const auto out = export_clipped_long_image(f.source, *f.view.editor.document.long_clip).value();
    ASSERT_EQ(out.height, 3000u - 272 - 50);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint32_t source_row = y < 1500 ? y : y < 1500 + 828 ? y + 272 : y + 272 + 50;
        ASSERT_TRUE(std::equal(out.pixels.begin() + y * 800, out.pixels.begin() + (y + 1) * 800,
                               f.source.pixels.begin() + source_row * 800))
            << y;
    }
    // Undo gives the band back, redo takes it again.
    ASSERT_TRUE(clip_key_down(f.view, {"z", true}));
    EXPECT_EQ(f.view.editor.document.long_clip->cuts, (std::vector<ClipCut>{{2600, 2650}}));
    ASSERT_TRUE(clip_key_down(f.view, {"y", true}));
    EXPECT_EQ(f.view.editor.document.long_clip->cuts.size(), 2u);
}

TEST(ClipInput, LeadingEdgeDragShowsTheTrimAndReleaseCollapsesIt) {
    Fixture f = Fixture::make();
    f.down(470, 50);  // 2 px below the image's top edge
    ASSERT_TRUE(f.view.state.gesture && std::holds_alternative<TrimEdgeGesture>(*f.view.state.gesture));
    f.move(470, 348);
    ASSERT_TRUE(f.view.state.pending_clip);
    EXPECT_EQ(f.view.state.pending_clip->cuts, (std::vector<ClipCut>{{0, 300}}));
    EXPECT_EQ(f.view.state.expanded_cuts, (std::vector<ClipCut>{{0, 300}}));  // shown in place while dragged
    EXPECT_FLOAT_EQ(f.window_y(300), 348);
    f.up(470, 348);
    EXPECT_EQ(f.view.editor.document.long_clip->cuts, (std::vector<ClipCut>{{0, 300}}));
    EXPECT_TRUE(f.view.state.expanded_cuts.empty());
    EXPECT_FLOAT_EQ(f.window_y(300), 348);  // the released row stays under the pointer
    EXPECT_EQ(f.view.editor.document.undo_stack.size(), 1u);
}

TEST(ClipInput, ShiftClickExtendsAndAnAbortRestoresTheBand) {
    Fixture f = Fixture::make();
    f.down(470, 248);
    f.up(470, 248);
    EXPECT_EQ(f.view.state.band_anchor, 200u);
    f.down(470, 448, true);
    f.up(470, 448);
    ASSERT_EQ(f.view.state.selected_band, (ClipBand{200, 400}));
    // A new drag elsewhere, then a move without the button: the gesture is dropped, the band back.
    f.down(470, 848);
    f.move(470, 900);
    EXPECT_EQ(f.view.state.selected_band, (ClipBand{800, 852}));
    EXPECT_TRUE(clip_pointer_move(f.view, {{470, 910}}, false, true).release_pointer);
    EXPECT_FALSE(f.view.state.gesture);
    EXPECT_EQ(f.view.state.selected_band, (ClipBand{200, 400}));
    // Esc clears the band; K with no band keeps nothing.
    EXPECT_TRUE(clip_key_down(f.view, {"escape"}));
    EXPECT_FALSE(f.view.state.selected_band);
    EXPECT_FALSE(clip_key_down(f.view, {"escape"}));
    EXPECT_TRUE(clip_key_down(f.view, {"k"}));
    EXPECT_TRUE(f.view.editor.document.long_clip->cuts.empty());
}

TEST(ClipInput, DragNearTheViewportStartScrollsUntilTheMargin) {
    Fixture f = Fixture::make();
    f.view.viewport.offset_y = -1000;
    f.down(470, 400);
    f.move(470, 58);  // 10 px inside the viewport's top
    const std::uint64_t generation = f.view.state.gesture_generation;
    const float before = f.view.viewport.offset_y;
    ASSERT_TRUE(clip_auto_scroll_tick(f.view, generation, true));
    EXPECT_NEAR(f.view.viewport.offset_y - before, (38.0 - 10) / 3, 1e-3);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(clip_auto_scroll_tick(f.view, generation, true));
    EXPECT_FLOAT_EQ(f.view.viewport.offset_y, 48 + 28);  // the content's start 28 px inside
    EXPECT_EQ(f.view.state.selected_band->first, 0u);   // the band followed to the top
    EXPECT_FALSE(clip_auto_scroll_tick(f.view, generation - 1, true));  // an older loop stops
    EXPECT_FALSE(clip_auto_scroll_tick(f.view, generation, false));     // the pointer was lost
    EXPECT_FALSE(f.view.state.gesture);
}

}  // namespace
}  // namespace brivanta::long_clip

namespace brivanta::long_clip {
namespace {

// Sideways: a 3000 × 120 page scrolling along x in a 1200 × 800 window. The canvas is
// (70, 48, 1130, 594); the image fits at zoom 1, centred across: original (x, y) shows at
// (offset + x, 285 + y).
TEST(ClipInput, SidewaysBandAndCrossTrimFollowTheAxis) {
    const auto page = testing::ScrolledPage::make(120, 3000);
    image::BgraImage upright{page.pixels, 0, 120, 3000};
    // Turn the page on its side: page row r becomes column r.
    image::BgraImage source{std::vector<std::uint8_t>(upright.pixels.size()), 0, 3000, 120};
    for (std::uint32_t r = 0; r < 3000; ++r)
        for (std::uint32_t c = 0; c < 120; ++c)
            std::copy_n(upright.pixels.begin() + (r * 120 + c) * 4, 4, source.pixels.begin() + (c * 3000 + r) * 4);
    LongClipView view = open_long_clip_view(source, true).value();
    set_clip_window(view, {1200, 800, 1});
    fit_long_clip_view(view);
    view.state.snap_enabled = false;
    ASSERT_FLOAT_EQ(view.viewport.offset_x, 70);
    ASSERT_FLOAT_EQ(view.viewport.offset_y, 48 + (594 - 120) / 2.0f);
    const float top = view.viewport.offset_y;
    view.viewport.offset_x = -430;  // original x shows at x − 430
    const auto press = [&](float x, float y) { return clip_pointer_down(view, {{x, y}}); };
    const auto drag = [&](float x, float y) { return clip_pointer_move(view, {{x, y}}, true, true); };
    const auto release = [&](float x, float y) { return clip_pointer_up(view, {{x, y}}); };
    // A band from x 800 to 1000 on the image, then cut.
    press(370, top + 60);
    drag(570, top + 61);
    release(570, top + 61);
    ASSERT_EQ(view.state.selected_band, (ClipBand{800, 1000}));
    ASSERT_TRUE(edit_selected_clip_band(view, false));
    EXPECT_EQ(view.editor.document.long_clip->cuts, (std::vector<ClipCut>{{800, 1000}}));
    // The cross-end edge (the image's bottom) dragged up by 30 image pixels trims rows 90 … 119.
    press(900, top + 120);
    ASSERT_TRUE(view.state.gesture && std::holds_alternative<TrimEdgeGesture>(*view.state.gesture));
    drag(900, top + 90);
    release(900, top + 90);
    const LongClip& clip = *view.editor.document.long_clip;
    EXPECT_EQ(std::pair(clip.cross_start, clip.cross_end), (std::pair<std::uint32_t, std::uint32_t>{0, 90}));
    const auto out = export_clipped_long_image(source, clip).value();
    ASSERT_EQ(out.width, 2800u);
    ASSERT_EQ(out.height, 90u);
    // Independently: output column x is page row x (x < 800) or x + 200, output row y is page
    // column y.
    for (std::uint32_t x = 0; x < out.width; x += 7)
        for (std::uint32_t y = 0; y < out.height; y += 5) {
            const std::uint32_t row = x < 800 ? x : x + 200;
            ASSERT_TRUE(std::equal(out.pixels.begin() + (y * out.width + x) * 4, out.pixels.begin() + (y * out.width + x) * 4 + 4,
                                   page.pixels.begin() + (row * 120 + y) * 4))
                << x << "," << y;
        }
}

}  // namespace
}  // namespace brivanta::long_clip
