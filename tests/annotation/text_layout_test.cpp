#include <gtest/gtest.h>

#include "annotation/object_geometry.hpp"
#include "annotation/text/layout.hpp"
#include "render/text_paint.hpp"
#include "support/offscreen_qt.hpp"
#include "text/canvas.hpp"
#include "text/painter.hpp"

namespace brivanta::annotation {
namespace {

// Text shaping needs a GUI application for its font database; tests run without a display.
class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::start_offscreen_qt();
    }
};

AnnotationObject text_box(std::string text, float width, float height = 100) {
    AnnotationObject object = new_annotation_object(Tool::Text, {0, 0}, {});
    object.points.push_back({width, height});
    object.text = std::move(text);
    object.style.font_size = 20;
    return object;
}

TEST_F(TextLayoutTest, SplitsParagraphsAndKeepsEmptyLines) {
    auto empty = layout_text_annotation(text_box("", 200));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->lines.size(), 1u);
    EXPECT_EQ(empty->lines[0].width, 0.0F);
    EXPECT_GE(empty->lines[0].height, 1.0F);
    EXPECT_EQ(empty->height, empty->lines[0].height);

    auto crlf = layout_text_annotation(text_box("a\r\nb", 200));
    ASSERT_TRUE(crlf);
    ASSERT_EQ(crlf->lines.size(), 2u);
    EXPECT_EQ(crlf->lines[0].end, 1u);
    EXPECT_EQ(crlf->lines[1].start, 3u);

    auto trailing = layout_text_annotation(text_box("ab\n", 200));
    ASSERT_TRUE(trailing);
    ASSERT_EQ(trailing->lines.size(), 2u);
    EXPECT_EQ(caret_position_in_layout(*trailing, 3).y, trailing->lines[1].y);
}

TEST_F(TextLayoutTest, WrapsAtBreakOpportunitiesAndBetweenClusters) {
    // A box that holds "hello " but not "hello world": the space stays on the first line.
    const auto probe = layout_text_annotation(text_box("hello ", 1000));
    ASSERT_TRUE(probe);
    const float width = probe->lines[0].width + 2;
    auto words = layout_text_annotation(text_box("hello hello", width));
    ASSERT_TRUE(words);
    ASSERT_EQ(words->lines.size(), 2u);
    EXPECT_EQ(words->lines[1].start, 6u);
    // The caret at the wrap point is drawn at the start of the next line.
    EXPECT_EQ(caret_position_in_layout(*words, 6).y, words->lines[1].y);

    auto long_word = layout_text_annotation(text_box("abcdefghijkl", width / 3));
    ASSERT_TRUE(long_word);
    EXPECT_GT(long_word->lines.size(), 1u);
    for (const auto& line : long_word->lines) EXPECT_LT(line.start, line.end);

    // Hit testing finds the offset under a point and selections cover whole middle lines.
    auto three = layout_text_annotation(text_box("ab\ncd\nef", 200));
    ASSERT_TRUE(three);
    EXPECT_EQ(hit_test_text_layout(*three, 0, three->lines[1].y + 1), 3u);
    EXPECT_EQ(line_range_at_y(*three, three->lines[2].y + 1), (std::pair<std::size_t, std::size_t>{6, 8}));
    // Exactly between the first two stops the earlier one wins.
    const TextLine& second = three->lines[1];
    const float between = second.x + caret_position_in_layout(*three, 4).x / 2;
    EXPECT_EQ(hit_test_text_layout(*three, between, second.y + 1), 3u);

    // Across three lines: the partial lines give one rectangle per selected cluster, the middle
    // line one rectangle of its whole width, and a selected empty line nothing.
    const auto x_at = [](const TextLayout& layout, std::size_t offset) { return caret_position_in_layout(layout, offset).x; };
    const auto rects = selection_rects_in_layout(*three, 1, 7);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_FLOAT_EQ(rects[0].x, x_at(*three, 1));
    EXPECT_FLOAT_EQ(rects[0].width, x_at(*three, 2) - x_at(*three, 1));
    EXPECT_FLOAT_EQ(rects[1].x, second.x);
    EXPECT_FLOAT_EQ(rects[1].width, second.width);
    EXPECT_FLOAT_EQ(rects[1].y, second.y);
    EXPECT_FLOAT_EQ(rects[2].x, x_at(*three, 6));
    EXPECT_FLOAT_EQ(rects[2].width, x_at(*three, 7) - x_at(*three, 6));
    EXPECT_FLOAT_EQ(rects[2].y, three->lines[2].y);
    auto gap = layout_text_annotation(text_box("ab\n\nef", 200));
    ASSERT_TRUE(gap);
    const auto gap_rects = selection_rects_in_layout(*gap, 0, 7);
    ASSERT_EQ(gap_rects.size(), 2u);
    EXPECT_FLOAT_EQ(gap_rects[1].y, gap->lines[2].y);
}

// Right-to-left runs keep their visual order inside the line, so their caret x falls from the
// line's right edge towards its left: widths and the wrap rule must not read it as growing.
TEST_F(TextLayoutTest, MeasuresAndWrapsRightToLeftText) {
    const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // four Arabic letters, 8 bytes
    // A family with Arabic glyphs of its own, so no fallback font is searched.
    const auto arabic_family = find_font_family_index("DejaVu Sans");
    ASSERT_TRUE(arabic_family);
    const auto text_box = [&](std::string text, float width) {
        AnnotationObject object = annotation::text_box(std::move(text), width);
        object.style.text.font.index = *arabic_family;
        return object;
    };
    const auto alone = layout_text_annotation(text_box(word, 1000));
    ASSERT_TRUE(alone);
    const float width = alone->lines[0].width;
    EXPECT_GT(width, 1.0F);

    auto right = text_box(word, 200);
    right.style.text.alignment = TextAlignment::Right;
    const auto aligned = layout_text_annotation(right);
    ASSERT_TRUE(aligned);
    EXPECT_NEAR(aligned->lines[0].x + aligned->lines[0].width, 200.0F, 0.01F);

    const auto probe = layout_text_annotation(text_box(word + " ", 1000));
    ASSERT_TRUE(probe);
    const auto words = layout_text_annotation(text_box(word + " " + word + " " + word, probe->lines[0].width + 2));
    ASSERT_TRUE(words);
    ASSERT_EQ(words->lines.size(), 3u);
    EXPECT_EQ(words->lines[1].start, 9u);
    EXPECT_EQ(words->lines[2].start, 18u);
}

// Caller units are layout pixels divided by the geometry's scale, moved by the origin.
TEST_F(TextLayoutTest, GeometryAnswersInCallerUnits) {
    const AnnotationObject object = text_box("ab\ne\xCC\x81" "f", 200);
    const auto layout = layout_text_annotation(object);
    ASSERT_TRUE(layout);
    for (const float scale : {1.0F, 2.0F, 0.5F}) {
        SCOPED_TRACE(scale);
        const auto geometry = text_annotation_geometry(object, scale);
        ASSERT_TRUE(geometry);
        const Point origin{10, 20};
        const CaretPosition caret = caret_position_in_layout(*layout, 4);
        const LayoutRect rect = text_caret_rect(*geometry, 4, origin);
        EXPECT_FLOAT_EQ(rect.x, caret.x / scale + origin.x);
        EXPECT_FLOAT_EQ(rect.y, caret.y / scale + origin.y);
        EXPECT_FLOAT_EQ(rect.height, caret.height / scale);
        EXPECT_EQ(rect.width, 1.5F);

        const auto in_layout = selection_rects_in_layout(*layout, 1, 6);
        const auto in_caller = text_selection_rects(*geometry, 1, 6, origin);
        ASSERT_EQ(in_caller.size(), in_layout.size());
        for (std::size_t i = 0; i < in_caller.size(); ++i) {
            EXPECT_FLOAT_EQ(in_caller[i].x, in_layout[i].x / scale + origin.x);
            EXPECT_FLOAT_EQ(in_caller[i].width, in_layout[i].width / scale);
        }

        // Points are scaled into the layout before the hit test.
        const float second_line = (layout->lines[1].y + 1) / scale;
        EXPECT_EQ(text_offset_at_point(*geometry, 0.5F / scale, second_line), 3u);
        EXPECT_EQ(text_offset_at_point(*geometry, 1000.0F, second_line), 7u);
        EXPECT_EQ(text_line_range_at_point(*geometry, 0, second_line), (std::pair<std::size_t, std::size_t>{3, 7}));
    }
}

// Glyph coverage of a text object drawn at a scale, coloured by the text painter.
image::BgraImage render_text(const AnnotationObject& object, int scale) {
    auto layout = layout_text_annotation(object);
    EXPECT_TRUE(layout);
    const auto width = static_cast<int>(annotation_bounds(object).width) * scale;
    const auto height = static_cast<int>(annotation_bounds(object).height) * scale;
    auto coverage = text::GlyphCanvas::create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                              text::CanvasFormat::coverage);
    EXPECT_TRUE(coverage);
    coverage->fill({0, 0, 0, 0});
    {
        const double s = scale;
        text::TextPainter painter(*coverage, {0, 0, 0, 255}, {.m11 = s, .m22 = s});
        draw_text_lines(*layout, painter, 0, 0);
    }
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::copy_n(coverage->row(static_cast<std::uint32_t>(y)).data(), width, mask.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    const image::PixelRect region{0, 0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    return render::paint_text_coverage(object, region, mask);
}

TEST_F(TextLayoutTest, RendersTextAtOneAndThreeTimes) {
    auto object = text_box("文字 Text", 160, 40);
    object.style.color = 0x2040FF;
    const auto ink = [](const image::BgraImage& image) {
        double total = 0;
        for (std::size_t k = 3; k < image.pixels.size(); k += 4) total += image.pixels[k];
        return total;
    };
    const double one = ink(render_text(object, 1));
    const double three = ink(render_text(object, 3));
    EXPECT_GT(one, 0);
    // Ink grows with the area: nine times at three times the scale, give or take hinting.
    EXPECT_NEAR(three / one, 9.0, 2.0);
}

}  // namespace
}  // namespace brivanta::annotation
