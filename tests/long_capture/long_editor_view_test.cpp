#include "long_capture/editor/long_editor_view.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_capture {
namespace {

using long_clip::testing::ScrolledPage;
using Cmd = LongEditorCommand;

// A 400 × 3000 page as one strip, in a 1000 × 800 window at scale 1: the canvas is
// (0, 48, 872, 720), the rail (872, 48, 128, 720); the image starts 28 below the canvas top,
// centred across at x = 236, at zoom 1.
struct Fixture {
    ScrolledPage page = ScrolledPage::make(400, 3000);
    LongEditor editor{long_clip::LongDocument{{{page.frame(0, 3000), {0, 0, 400, 3000}, 0, 0}}, {0, 2280, 400, 720}, 400, 3000, false}};
    Fixture() { editor.lay_out(1000, 800, 1); }
    void drag(float x0, float y0, float x1, float y1) {
        editor.press(x0, y0, ui::MouseButton::left);
        editor.move(x0, y0 + 1);
        editor.move(x1, y1);
        editor.release(x1, y1, ui::MouseButton::left);
    }
    // The current image's rows are exactly these page rows, all columns.
    void expect_rows(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) const {
        const auto image = long_clip::compose_long_image(*editor.snapshot());
        ASSERT_TRUE(image);
        std::uint32_t y = 0;
        for (auto [from, to] : ranges)
            for (std::uint32_t r = from; r < to; ++r, ++y) {
                ASSERT_LT(y, image->height);
                const auto src = page.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{r} * 400 * 4);
                ASSERT_TRUE(std::equal(src, src + 400 * 4, image->pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * 400 * 4)))
                    << "row " << y << " should be page row " << r;
            }
        EXPECT_EQ(y, image->height);
    }
};

ui::KeyDownEvent key(std::string name, ui::Modifiers m = {}, bool repeat = false) { return {std::move(name), "", m, repeat}; }
constexpr ui::Modifiers ctrl{true, false, false, false, false};
constexpr ui::Modifiers ctrl_shift{true, false, true, false, false};
constexpr ui::Modifiers ctrl_alt{true, true, false, false, false};

TEST(LongEditor, LaysOutAndPlacesTheImageStart) {
    Fixture f;
    EXPECT_EQ(f.editor.layout().canvas, (image::PixelRect{0, 48, 872, 720}));
    EXPECT_EQ(f.editor.layout().rail, (image::PixelRect{872, 48, 128, 720}));
    EXPECT_EQ(f.editor.layout().rail_inner, (image::PixelRect{882, 58, 108, 700}));
    EXPECT_FLOAT_EQ(f.editor.viewport().zoom(), 1);
    EXPECT_FLOAT_EQ(f.editor.viewport().origin_x(), 236);
    EXPECT_FLOAT_EQ(f.editor.viewport().origin_y(), 76);
    EXPECT_EQ(f.editor.hit_test(300, 76), (std::pair{LongEditorHit::edge_handle, static_cast<std::uint8_t>(ImageEdge::top)}));
    EXPECT_EQ(f.editor.hit_test(240, 400), (std::pair{LongEditorHit::edge_handle, static_cast<std::uint8_t>(ImageEdge::left)}));
    EXPECT_EQ(f.editor.hit_test(300, 400).first, LongEditorHit::image);
    EXPECT_EQ(f.editor.hit_test(100, 400).first, LongEditorHit::canvas);
    EXPECT_EQ(f.editor.hit_test(900, 400).first, LongEditorHit::rail);
    // End shows the last rows with the margin below them; Home the first again.
    ASSERT_TRUE(f.editor.key_down(key("end")).handled);
    EXPECT_FLOAT_EQ(f.editor.viewport().origin_y(), 48 + 720 - 28 - 3000);
    f.editor.key_down(key("home"));
    EXPECT_FLOAT_EQ(f.editor.viewport().origin_y(), 76);
}

TEST(LongEditor, BandDraggedAndDeletedLeavesTheOtherRows) {
    Fixture f;
    // A 2-pixel move selects nothing; further on, image rows 100 … 300 are selected.
    f.editor.press(300, 176, ui::MouseButton::left);
    f.editor.move(300, 178);
    EXPECT_FALSE(f.editor.selection().band());
    f.editor.move(300, 376);
    f.editor.release(300, 376, ui::MouseButton::left);
    ASSERT_EQ(f.editor.selection().band(), (std::pair<std::uint32_t, std::uint32_t>{100, 300}));
    ASSERT_TRUE(f.editor.key_down(key("enter")).handled);
    EXPECT_EQ(f.editor.edit().current.height, 2800u);
    f.expect_rows({{0, 100}, {300, 3000}});
    EXPECT_EQ(f.editor.status_text().en, "Removed 200 px · Ctrl+Z undoes");
    EXPECT_FALSE(f.editor.selection().band());
    // Keep only a band, then undo both: the original again, and redo returns the first edit.
    f.drag(300, 126, 300, 626);  // image rows 50 … 550
    ASSERT_TRUE(f.editor.command_enabled(Cmd::keep_selection));
    f.editor.run(Cmd::keep_selection);
    f.expect_rows({{50, 100}, {300, 750}});
    f.editor.key_down(key("z", ctrl));
    f.editor.key_down(key("z", ctrl));
    f.expect_rows({{0, 3000}});
    EXPECT_FALSE(f.editor.command_enabled(Cmd::undo));
    f.editor.key_down(key("y", ctrl));
    f.expect_rows({{0, 100}, {300, 3000}});
    // Revert is itself undoable.
    f.editor.run(Cmd::revert);
    f.expect_rows({{0, 3000}});
    EXPECT_TRUE(f.editor.command_enabled(Cmd::undo));
}

TEST(LongEditor, EdgeTrimsCropOnRelease) {
    Fixture f;
    // Pressing the top edge and letting go where it was crops nothing.
    f.editor.press(300, 76, ui::MouseButton::left);
    f.editor.release(300, 76, ui::MouseButton::left);
    EXPECT_TRUE(f.editor.edit().undo.empty());
    // Dragging it 50 rows down crops them; the content under the canvas top stays in place.
    f.editor.press(300, 76, ui::MouseButton::left);
    f.editor.move(300, 126);
    EXPECT_EQ(f.editor.drag().as<DragTrimming>()->kept, (image::PixelRect{0, 50, 400, 2950}));
    f.editor.release(300, 126, ui::MouseButton::left);
    f.expect_rows({{50, 3000}});
    EXPECT_EQ(f.editor.status_text().zh, "已裁剪 · Ctrl+Z 撤销");
    // The right edge dragged 100 columns in keeps columns 0 … 299.
    f.editor.press(636, 400, ui::MouseButton::left);
    f.editor.move(536, 400);
    f.editor.release(536, 400, ui::MouseButton::left);
    EXPECT_EQ(f.editor.edit().current.width, 300u);
    // Escape in the middle of a trim cancels it: nothing is cropped.
    const auto before = f.editor.edit().undo.size();
    f.editor.press(300, f.editor.viewport().origin_y(), ui::MouseButton::left);
    f.editor.move(300, f.editor.viewport().origin_y() + 40);
    f.editor.key_down(key("escape"));
    EXPECT_TRUE(f.editor.drag().is<DragIdle>());
    EXPECT_EQ(f.editor.edit().undo.size(), before);
}

TEST(LongEditor, SidewaysBandsRunAlongX) {
    const auto page = ScrolledPage::make(120, 2000);
    // 2000 wide, 120 high; in a 1000 × 800 window the rail lies under the canvas.
    LongEditor editor{long_clip::LongDocument{{{page.sideways_frame(0, 2000), {0, 0, 2000, 120}, 0, 0}}, {}, 2000, 120, true}};
    editor.lay_out(1000, 800, 1);
    EXPECT_EQ(editor.layout().canvas, (image::PixelRect{0, 48, 1000, 592}));
    EXPECT_EQ(editor.layout().rail, (image::PixelRect{0, 640, 1000, 128}));
    const float x0 = editor.viewport().origin_x();
    EXPECT_FLOAT_EQ(x0, 28);
    const float y = editor.viewport().origin_y() + 60;
    editor.press(x0 + 400, y, ui::MouseButton::left);
    editor.move(x0 + 401, y);
    editor.move(x0 + 700, y);
    editor.release(x0 + 700, y, ui::MouseButton::left);
    ASSERT_EQ(editor.selection().band(), (std::pair<std::uint32_t, std::uint32_t>{400, 700}));
    editor.run(Cmd::delete_selection);
    const auto image = long_clip::compose_long_image(*editor.snapshot());
    ASSERT_EQ(image->width, 1700u);
    const auto expected = page.sideways_frame(700, 1300);
    for (std::uint32_t r = 0; r < 120; r += 7)
        for (std::uint32_t c = 400; c < 1700; c += 97)
            ASSERT_TRUE(std::equal(image->pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{r} * 1700 + c) * 4),
                                   image->pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{r} * 1700 + c) * 4 + 4),
                                   expected->pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{r} * 1300 + c - 400) * 4)))
                << c << "," << r;
    editor.run(Cmd::fit_cross);  // any next command clears the feedback
    EXPECT_EQ(editor.status_text().en.substr(0, 16), "Drag left/right ");
}

TEST(LongEditor, KeysMapOnlyTheirExactChords) {
    Fixture f;
    struct Case {
        ui::KeyDownEvent key;
        bool handled;
    };
    const Case cases[] = {
        {key("z", ctrl_alt), false}, {key("enter"), false}, {key("minus", ctrl_shift), false}, {key("q"), false},
        {key("down", ctrl), false},  {key("z", ctrl_shift), true}, {key("equal", ctrl_shift), true},
    };
    for (const Case& c : cases) EXPECT_EQ(f.editor.key_down(c.key).handled, c.handled) << c.key.key;
    // Ctrl+Shift+= zoomed in by 1.25 about the canvas centre (436, 408).
    EXPECT_FLOAT_EQ(f.editor.viewport().zoom(), 1.25f);
    EXPECT_EQ(f.editor.viewport().fit_mode(), FitMode::manual);
    EXPECT_FLOAT_EQ(f.editor.viewport().origin_x(), 436 - (436 - 236) * 1.25f);
    // Escape with a selection clears it; the next goes back to capturing; a repeat does nothing.
    f.editor.run(Cmd::fit_cross);
    f.drag(300, 176, 300, 276);
    ASSERT_TRUE(f.editor.selection().band());
    EXPECT_FALSE(f.editor.key_down(key("escape")).outcome.close);
    EXPECT_FALSE(f.editor.selection().band());
    EXPECT_FALSE(f.editor.key_down(key("escape", {}, true)).outcome.close);
    EXPECT_TRUE(f.editor.key_down(key("escape")).outcome.close);
}

TEST(LongEditor, OutputsCheckTheLimitAndHoldTheEditorBusy) {
    Fixture f;
    const auto out = f.editor.run(Cmd::copy);
    ASSERT_EQ(out.output, Cmd::copy);
    EXPECT_TRUE(f.editor.status().busy());
    EXPECT_EQ(f.editor.status_text().en, "Building the long image…");
    for (Cmd c : {Cmd::undo, Cmd::copy, Cmd::delete_selection}) EXPECT_FALSE(f.editor.command_enabled(c));
    EXPECT_FALSE(f.editor.run(Cmd::save).output);
    EXPECT_FALSE(f.editor.press(300, 400, ui::MouseButton::left).capture_pointer);
    // Scrolling keys still work while busy.
    EXPECT_TRUE(f.editor.key_down(key("down")).handled);
    EXPECT_FLOAT_EQ(f.editor.viewport().origin_y(), 16);
    f.editor.end_output(core::BilingualText{"剪贴板忙", "The clipboard is busy"});
    EXPECT_FALSE(f.editor.status().busy());
    EXPECT_EQ(f.editor.status_text().en, "The clipboard is busy");

    auto pixels = std::make_shared<image::BgraImage>();
    pixels->width = 6000;
    pixels->height = 6000;
    const long_clip::LongFrame big = pixels;  // the limit is read from the size alone
    LongEditor large{long_clip::LongDocument{{{big, {0, 0, 6000, 6000}, 0, 0}}, {}, 6000, 6000, false}};
    large.lay_out(1000, 800, 1);
    EXPECT_FALSE(large.run(Cmd::pin).output);
    EXPECT_FALSE(large.status().busy());
    EXPECT_EQ(large.status_text().zh,
              "长图 6,000 × 6,000（约 3,600 万像素）超过输出上限 3200 万像素或单边 65535：请拖选删去不需要的部分，或拖动边缘裁剪后再输出");
    EXPECT_EQ(large.status_text().en,
              "The image is 6,000 × 6,000 (about 36.0 MP), over the 32 MP / 65535 px output limit: drag to remove parts or "
              "trim the edges first");
}

TEST(LongEditor, ZoomingOutStopsAtTheWholeFitOrAQuarter) {
    struct Case {
        std::uint32_t height;  // 400 wide; the canvas holds 720 − 56 = 664 rows at the whole fit
        float floor;
    };
    // A whole fit of 664 / 1660 = 0.4 still lets the view go down to a quarter; one of
    // 664 / 13280 = 0.05 lets it go down to 0.05.
    for (const Case& c : {Case{1660, 0.25f}, Case{13'280, 0.05f}}) {
        LongEditor editor{long_clip::LongDocument{{{std::make_shared<const image::BgraImage>(), {0, 0, 400, c.height}, 0, 0}}, {}, 400, c.height, false}};
        editor.lay_out(1000, 800, 1);
        EXPECT_NEAR(editor.fit_zoom(FitMode::fit_whole), c.height == 1660 ? 0.4f : 0.05f, 1e-6);
        editor.zoom_at(0.25f, 400, 400);
        editor.run(LongEditorCommand::zoom_out);
        EXPECT_FLOAT_EQ(editor.viewport().zoom(), c.height == 1660 ? 0.25f : 0.2f) << c.height;
        for (int i = 0; i < 20; ++i) editor.run(LongEditorCommand::zoom_out);
        EXPECT_FLOAT_EQ(editor.viewport().zoom(), c.floor) << c.height;
    }
}

TEST(LongEditor, WheelPansByLinesOfFortyEightAndZoomsWithControl) {
    // 2000 × 20,000 at zoom 1, the middle of the image in view: both origins can move either way.
    const auto make = [](bool horizontal) {
        const std::uint32_t w = horizontal ? 20'000 : 2000, h = horizontal ? 2000 : 20'000;
        auto e = std::make_unique<LongEditor>(long_clip::LongDocument{{{std::make_shared<const image::BgraImage>(), {0, 0, w, h}, 0, 0}}, {}, w, h, horizontal});
        e->lay_out(1000, 800, 1);
        e->zoom_at(1, 0, 0);
        e->zoom_at(1, 0, 0);
        e->scroll_by(-5000);
        return e;
    };
    struct Case {
        bool horizontal, shift;
        ui::Point delta;  // lines
        float dx, dy;     // expected origin movement
    };
    const Case cases[] = {
        {false, false, {0, 1}, 0, 48},   {false, false, {-1, 0}, -48, 0}, {false, true, {0, -1}, -48, 0},
        {true, false, {0, 1}, 48, 0},    {true, true, {0, -1}, 0, -48},
    };
    for (const Case& c : cases) {
        auto e = make(c.horizontal);
        const float x = e->viewport().origin_x(), y = e->viewport().origin_y();
        ui::ScrollWheelEvent wheel{{300, 300}, {false, false, c.shift, false, false}, false, c.delta};
        e->wheel(wheel);
        EXPECT_FLOAT_EQ(e->viewport().origin_x() - x, c.dx) << c.horizontal << c.shift;
        EXPECT_FLOAT_EQ(e->viewport().origin_y() - y, c.dy) << c.horizontal << c.shift;
    }
    // Control with 400 logical pixels zooms by e about the pointer; −400 by 1/e.
    auto e = make(false);
    e->zoom_at(0.5f, 0, 0);
    e->wheel({{300, 300}, {true, false, false, false, false}, true, {0, 400}});
    EXPECT_NEAR(e->viewport().zoom(), 0.5f * 2.7182818f, 1e-4);
    e->wheel({{300, 300}, {true, false, false, false, false}, true, {0, -400}});
    EXPECT_NEAR(e->viewport().zoom(), 0.5f, 1e-4);
}

TEST(LongEditor, AResizeRefitsAndKeepsTheRowAtTheCanvasTop) {
    Fixture f;
    f.editor.lay_out(300, 800, 1);  // a canvas 172 wide: the cross fit is (172 − 56) / 400
    EXPECT_FLOAT_EQ(f.editor.viewport().zoom(), 116.0f / 400);
    f.editor.scroll_by(-300);
    const auto row_at_top = [&] { return (48 - f.editor.viewport().origin_y()) / f.editor.viewport().zoom(); };
    const float row = row_at_top();
    f.editor.lay_out(400, 800, 1);  // 272 wide: (272 − 56) / 400
    EXPECT_FLOAT_EQ(f.editor.viewport().zoom(), 216.0f / 400);
    EXPECT_NEAR(row_at_top(), row, 1e-3);
    // In manual zoom a resize only clamps.
    f.editor.run(LongEditorCommand::zoom_in);
    const float zoom = f.editor.viewport().zoom();
    f.editor.lay_out(500, 800, 1);
    EXPECT_FLOAT_EQ(f.editor.viewport().zoom(), zoom);
}

TEST(LongEditor, DragsPastTheCanvasEndsScroll) {
    Fixture f;
    f.editor.press(300, 176, ui::MouseButton::left);
    f.editor.move(300, 200);
    f.editor.move(300, 778);  // 10 past the canvas bottom (768)
    EXPECT_NEAR(f.editor.autoscroll_speed(), 9.1f, 1e-4);
    const float before = f.editor.viewport().origin_y();
    ASSERT_TRUE(f.editor.autoscroll_tick());
    EXPECT_NEAR(f.editor.viewport().origin_y(), before - 9.1f, 1e-3);
    // The selection followed the scroll: its end is the image row under the pointer.
    EXPECT_EQ(f.editor.selection().band()->second, static_cast<std::uint32_t>(std::lround((778 - f.editor.viewport().origin_y()))));
    f.editor.move(300, 5000);
    EXPECT_FLOAT_EQ(f.editor.autoscroll_speed(), 90);
    f.editor.release(300, 5000, ui::MouseButton::left);
    EXPECT_FALSE(f.editor.autoscroll_tick());
    // Trimming the left edge of a vertical image never scrolls.
    f.editor.press(236, 400, ui::MouseButton::left);
    f.editor.move(236, 790);
    EXPECT_FLOAT_EQ(f.editor.autoscroll_speed(), 0);
}

}  // namespace
}  // namespace brivanta::long_capture
