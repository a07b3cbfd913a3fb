/*
 * Checks that a text overlay laid out earlier is painted only as far as it still matches the
 * present state, and that the paint leaves a matching record behind. laid_out() is the old layout
 * and current() a present state that agrees with it; each table case alters one thing in the
 * latter. paint() runs the element on a white image and collects the pixels, the recorded state
 * and the number of cursor calls. Two further tests call the recording and pointer capture rules
 * directly, without painting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "canvas/text_result/text_overlay_element.hpp"
#include "content_key_fixture.hpp"
#include "support/offscreen_qt.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

class TextOverlayElementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }
};

constexpr QRgb kBackground = 0xFFFFFFFF;
constexpr ui::Rgba kLine{0x20, 0x80, 0xF0, 255};
// These stand for a session and two results by address alone. Their values are equal on purpose: a
// comparison of the values instead of the pointers could not tell kResult from kOtherResult.
const int kSession = 0, kResult = 0, kOtherResult = 0;

// Image pixels map to window device pixels at 2× with an offset; the window's scale factor is 2,
// so a quad at (10, 10)-(30, 20) lands at logical (13, 11)-(33, 21).
const OverlayViewTransform kTransform{2, 6, 2};

TextOverlayLayout laid_out() {
    TextOverlayLayout layout;
    layout.key = key_with(3);
    layout.layout.values = {1, 2, 3, 4, 5, 6, 7, 8};
    layout.session = &kSession;
    layout.result = &kResult;
    layout.bounds = {{0, 0}, {100, 60}};
    // Worked through for the quad: x 10 × 2 + 6 = 26 device pixels, halved to 13; y 10 × 2 + 2 =
    // 22, halved to 11. The far corner (30, 20) gives 66 and 42, so 33 and 21.
    layout.transform = kTransform;
    layout.lines = {{{Quad{core::PointF{10, 10}, {30, 10}, {30, 20}, {10, 20}}}, kLine}};
    return layout;
}

// Every field here has to agree with laid_out(), since the table cases count on a starting point
// where quads, outline, cursor and record all appear. A new condition in the element needs a
// matching value here.
TextOverlayNow current() {
    TextOverlayNow now;
    now.view = std::pair{kTransform, ui::Bounds{{0, 0}, {100, 60}}};
    now.overlay_active = true;
    now.session = &kSession;
    now.result = &kResult;
    now.current_key = key_with(3);
    now.matches_key_and_text = true;
    // Taken from laid_out() so that the recorded layout stays equal to the laid-out one when those
    // values are edited.
    now.recorded_layout = laid_out().layout;
    now.recorded_key = key_with(3);
    now.window_active = true;
    now.hovered = true;
    now.scale_factor = 2;
    now.palette.background = {0, 0, 0, 255};
    now.palette.accent = {255, 0, 0, 255};
    return now;
}

struct Painted {
    QImage image;
    OverlayPaintState state;
    int cursor_calls = 0;
};

Painted paint(const TextOverlayLayout& layout, const std::optional<TextOverlayNow>& now) {
    Painted out{QImage(120, 60, QImage::Format_ARGB32_Premultiplied), {}, 0};
    out.image.fill(kBackground);
    QPainter qp(&out.image);
    ui::PaintCache cache;
    ui::Painter painter(qp, cache);
    // The word (40, 5)-(50, 15) in image pixels: logical (43, 6)-(53, 16).
    const TextOverlayHooks hooks{[&] {
                                     ++out.cursor_calls;
                                     return true;
                                 },
                                 [] { return std::optional(core::RectF{40, 5, 10, 10}); }};
    paint_text_overlay_element(layout, now, out.state, hooks, painter);
    return out;
}

TEST_F(TextOverlayElementTest, DrawsOnlyWhatIsStillCurrent) {
    struct Case {
        const char* what;
        std::function<void(std::optional<TextOverlayNow>&)> change;
        // What is expected for each case: state means a transform was recorded, state_key that a
        // content key was recorded with it. The two differ when the pointer is elsewhere or the
        // window is inactive: the transform is still recorded, but without a key.
        bool quads, outline, cursor, state, state_key;
    };
    // Quads and outline fail independently. An inactive overlay loses the quads but keeps the
    // outline, while a lost hover does the opposite. A change of view removes both, because the
    // stored positions no longer fit the image.
    const Case cases[] = {
        {"hovered in an active window", [](auto&) {}, true, true, true, true, true},
        {"view gone", [](auto& n) { n.reset(); }, false, false, false, false, false},
        {"zoomed since the layout", [](auto& n) { n->view->first.scale = 3; }, false, false, false, false, false},
        {"panned since the layout", [](auto& n) { n->view->first.x = 7; }, false, false, false, false, false},
        {"no view transform", [](auto& n) { n->view.reset(); }, false, false, false, false, false},
        {"not hovered", [](auto& n) { n->hovered = false; }, true, false, false, true, false},
        {"inactive window", [](auto& n) { n->window_active = false; }, true, false, false, true, false},
        {"result not yet moved to the new key", [](auto& n) { n->matches_key_and_text = false; }, false, false, false,
         false, false},
        {"overlay not active", [](auto& n) { n->overlay_active = false; }, false, true, true, true, true},
        {"overlay shows another result", [](auto& n) { n->result = &kOtherResult; }, false, true, true, false, false},
        {"laid out for another layout", [](auto& n) { n->recorded_layout.values[7] = 9; }, true, false, false, false,
         false},
    };
    for (const auto& c : cases) {
        std::optional<TextOverlayNow> now = current();
        c.change(now);
        const auto out = paint(laid_out(), now);
        // Comparing two booleans lets one line check both presence and absence. Pixel (20, 15)
        // lies inside the quad, which spans (13, 11) to (33, 21) and does not reach the word.
        EXPECT_EQ(out.image.pixel(20, 15) == qRgb(kLine.r, kLine.g, kLine.b), c.quads) << c.what;
        EXPECT_EQ(out.image.pixel(13, 21), kBackground) << c.what << ": the quad ends at logical y 21";
        // The word's left edge is at logical x 43 (40 × 2 + 6 = 86, halved), and row 10 lies
        // between its top at 6 and its bottom at 16.
        EXPECT_EQ(out.image.pixel(43, 10) == qRgb(255, 0, 0), c.outline) << c.what;
        EXPECT_EQ(out.cursor_calls, c.cursor ? 1 : 0) << c.what;
        EXPECT_EQ(out.state.transform.has_value(), c.state) << c.what;
        EXPECT_EQ(out.state.key.has_value(), c.state_key) << c.what;
        // The expectation above does not stop the test when it fails, and an empty optional must
        // not be dereferenced, so cases without a record skip this.
        if (c.state) {
            EXPECT_EQ(*out.state.transform, kTransform) << c.what;
        }
    }
}

TEST_F(TextOverlayElementTest, QuadsStayInsideTheElementBounds) {
    auto layout = laid_out();
    layout.bounds = {{0, 0}, {20, 60}};
    auto now = current();
    // Both copies of the bounds change together, so the narrower element is the only difference.
    // The quad runs from x 13 to 33 and the element ends at 20: pixel 16 is painted, 25 is cut
    // off.
    now.view->second = layout.bounds;
    const auto out = paint(layout, now);
    EXPECT_EQ(out.image.pixel(16, 15), qRgb(kLine.r, kLine.g, kLine.b));
    EXPECT_EQ(out.image.pixel(25, 15), kBackground);
}

TEST(OverlayPaintState, RecordsOnlyForTheOverlaysCurrentResult) {
    OverlayPaintState cell;
    // The two pointers differ, so the call reports false and leaves the cell untouched.
    EXPECT_FALSE(record_overlay_paint_state(cell, &kResult, &kOtherResult, kTransform, key_with(3), true));
    EXPECT_FALSE(cell.transform);
    EXPECT_TRUE(record_overlay_paint_state(cell, &kResult, &kResult, kTransform, key_with(3), true));
    ASSERT_TRUE(cell.key);
    EXPECT_EQ(cell.key->content_revision, 3u);
    // With the last argument false the call still succeeds and replaces the transform, but it also
    // clears the key left by the call before. A stale key would otherwise sit beside a newer
    // transform.
    EXPECT_TRUE(record_overlay_paint_state(cell, &kResult, &kResult, {1, 0, 0}, key_with(3), false));
    EXPECT_FALSE(cell.key);
    EXPECT_EQ(cell.transform, (OverlayViewTransform{1, 0, 0}));
}

TEST(OverlayPaintState, PointerCaptureConsistency) {
    using H = MouseCaptureHolder;
    struct Case {
        const char* what;
        H holder;
        bool expect_held, left, right, swapped, consistent;
    };
    // Read as a rule, a free pointer is consistent whether or not a hold is expected, and a hold
    // by another window is not. A hold by this window, when expected, needs the primary button
    // down: the left one, or the right one when the buttons are swapped.
    const Case cases[] = {
        {"nobody, not expected", H::none, false, false, false, false, true},
        {"nobody, expected", H::none, true, true, false, false, true},
        {"other window, not expected", H::other_window, false, true, false, false, false},
        {"held with the left button", H::this_window, true, true, false, false, true},
        {"held, button released", H::this_window, true, false, false, false, false},
        {"swapped buttons: the right one counts", H::this_window, true, false, true, true, true},
        {"swapped buttons, only left down", H::this_window, true, true, false, true, false},
        {"other window holds it", H::other_window, true, true, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pointer_capture_consistent(c.holder, c.expect_held, c.left, c.right, c.swapped), c.consistent) << c.what;
}

}  // namespace
}  // namespace brivanta::canvas
