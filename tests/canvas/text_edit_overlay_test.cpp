/*
 * Paints the text edit overlay into an offscreen image and compares single pixels with the
 * positions that the text geometry gives. The overlay takes its origin in window pixels and draws
 * in logical ones, so the cases vary the scale factor and the element's shift. Painting also
 * returns the caret bounds for the input method's candidate window, which depend on focus and
 * clip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>

#include "canvas/text_result/text_edit_overlay.hpp"
#include "annotation/text/layout.hpp"
#include "annotation/editor_fixture.hpp"
#include "support/offscreen_qt.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {
namespace {

class TextEditOverlayTest : public ::testing::Test {
protected:
    // Runs once before the first test of this fixture, since laying out and drawing text needs a
    // running Qt application.
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }
};

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kCaret = 0xFF6C9FFC;

annotation::AnnotationObject edited_text() {
    annotation::AnnotationObject object = annotation::testing::box_object(annotation::Tool::Text, {0, 0}, {300, 80});
    object.text = "hello\nworld";
    object.style.font_size = 24;
    return object;
}

struct Painted {
    QImage image;
    std::optional<ui::Bounds> candidate;
};

// The white ground makes untouched pixels easy to recognise and gives the translucent selection a
// known colour to blend with.
Painted paint(const TextEditOverlay& overlay) {
    Painted out{QImage(400, 200, QImage::Format_ARGB32_Premultiplied), std::nullopt};
    out.image.fill(kWhite);
    QPainter qp(&out.image);
    ui::PaintCache cache;
    ui::Painter painter(qp, cache);
    out.candidate = paint_text_edit_overlay(overlay, painter);
    return out;
}

// The pixel whose centre lies well inside the rectangle.
QRgb pixel_in(const QImage& image, const annotation::LayoutRect& rect, float dx = 0) {
    return image.pixel(static_cast<int>(std::floor(rect.x + dx + rect.width / 2)),
                       static_cast<int>(std::floor(rect.y + rect.height / 2)));
}

struct OverlayCase {
    const char* name;
    float scale_factor;
    float shift_window_px; // the element's transformation: a move to the right
    float logical_shift;
};

TEST_F(TextEditOverlayTest, DrawsCaretAndSelectionWhereTheGeometrySays) {
    const OverlayCase cases[] = {
        {"plain window", 1, 0, 0},
        {"dense window", 2, 0, 0},
        {"moved element on a dense window", 2, 20, 10},
    };
    const annotation::AnnotationObject object = edited_text();
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditOverlay overlay;
        overlay.object = object;
        overlay.selection_start = 1;
        // Offsets 1 to 9 run across the line break: "ello" on the first line and "wor" on the
        // second, so at least two rectangles are expected below.
        overlay.selection_end = 9;
        overlay.caret = 9;
        // Scaled up so that the logical place stays the same: at factor 2 the origin is (40, 60)
        // in window pixels, which is (20, 30) again when drawn. The shift of 20 window pixels
        // likewise becomes 10 logical ones.
        overlay.origin = {20 * c.scale_factor, 30 * c.scale_factor};
        overlay.scale_factor = c.scale_factor;
        overlay.transform = QTransform::fromTranslate(c.shift_window_px, 0);
        const Painted painted = paint(overlay);

        const auto geometry = annotation::text_annotation_geometry(object, 1);
        ASSERT_TRUE(geometry);
        const annotation::Point origin{20 + c.logical_shift, 30};
        const annotation::LayoutRect caret = annotation::text_caret_rect(*geometry, 9, origin);
        // Samples 0.75 to the right of the caret's left edge, the middle of its width of 1.5.
        EXPECT_EQ(painted.image.pixel(static_cast<int>(std::floor(caret.x + 0.75F)),
                                      static_cast<int>(std::floor(caret.y + caret.height / 2))),
                  kCaret);
        const auto rects = annotation::text_selection_rects(*geometry, 1, 9, origin);
        ASSERT_GE(rects.size(), 2u);
        const QColor selected(pixel_in(painted.image, rects.front()));
        // The expected red is 0x57 at alpha 0x55 over white: 87 × 85 / 255 = 29, plus 255 − 85 =
        // 170, gives 199. The tolerance of 2 allows for rounding in the blend.
        EXPECT_NEAR(selected.red(), 0x57 * 0x55 / 255 + 255 - 0x55, 2);
        EXPECT_NEAR(selected.blue(), 0xFF, 2);
        // Left of the selection, on the first line, nothing is drawn.
        EXPECT_EQ(pixel_in(painted.image, rects.front(), -rects.front().width - 2), kWhite);
    }
}

// Focus and clip decide only whether candidate bounds are returned; the caret itself is painted in
// all four cases.
TEST_F(TextEditOverlayTest, CandidateWindowFollowsFocusAndClip) {
    struct Case {
        const char* name;
        bool focused;
        std::optional<core::DesktopRect> clip;
        bool candidate;
    };
    const Case cases[] = {
        {"focused, no clip", true, std::nullopt, true},
        {"not focused", false, std::nullopt, false},
        {"caret inside the clip", true, core::DesktopRect{0, 0, 100, 100}, true},
        {"caret outside the clip", true, core::DesktopRect{200, 0, 100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditOverlay overlay; // no geometry: the default caret at the origin
        overlay.origin = {40, 20};
        overlay.scale_factor = 2;
        overlay.focused = c.focused;
        overlay.clip = c.clip;
        const Painted painted = paint(overlay);
        EXPECT_EQ(painted.image.pixel(20, 15), kCaret);
        // The caret starts at y 20 / 2 = 10 and ends at 34, so row 35 must still be white.
        EXPECT_EQ(painted.image.pixel(20, 35), kWhite); // 24 high
        ASSERT_EQ(painted.candidate.has_value(), c.candidate);
        if (c.candidate) {
            EXPECT_EQ(*painted.candidate, (ui::Bounds{{20, 10}, {1.5F, 24}}));
        }
    }
}

} // namespace
} // namespace brivanta::canvas
