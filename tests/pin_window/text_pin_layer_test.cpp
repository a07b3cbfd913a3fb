/*
 * Tests the layer that text_pin_text_layer builds from annotation objects: one joined string and,
 * for each line, a range in it, a quad on the canvas and glyph spans along it. text_at makes the
 * text objects, and the expected positions come from laying out one of them directly or from
 * turning an upright quad by hand. Offscreen Qt is started once, before the suite's first test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "annotation/text/layout.hpp"
#include "pin_window/text_pin_layer.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::pin_window {
namespace {

class TextPinLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

annotation::AnnotationObject text_at(std::string text, float x, float y, float rotation = 0) {
    annotation::AnnotationStyle style;
    style.font_size = 22;
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {x, y}, style);
    // The second point sets the opposite corner, so the box is 400 by 200 and its centre lies at
    // (x + 200, y + 100). The rotation test depends on those sizes.
    annotation::annotation_push_point(object, {x + 400, y + 200});
    object.text = std::move(text);
    object.rotation = rotation;
    return object;
}

TEST_F(TextPinLayerTest, TextsJoinAndEachLineStandsWhereTheCanvasDrawsIt) {
    auto rectangle = annotation::new_annotation_object(annotation::Tool::Rectangle, {0, 0}, {});
    annotation::annotation_push_point(rectangle, {5, 5});
    // The rectangle between the two texts must add neither a line nor an empty row to the joined
    // string.
    const std::vector<annotation::AnnotationObject> objects{text_at("Lumetra 文字贴图\nsecond line", 18, 18), rectangle,
                                                            text_at("far", 30, 300)};
    const auto layer = text_pin_text_layer(objects);
    ASSERT_TRUE(layer) << layer.error().message().en;
    EXPECT_EQ(layer->text, "Lumetra 文字贴图\nsecond line\nfar");
    ASSERT_EQ(layer->lines.size(), 3u);
    // end is exclusive and both offsets count bytes of the joined string, so the newline between
    // two lines belongs to neither range.
    EXPECT_EQ(layer->text.substr(layer->lines[0].start, layer->lines[0].end - layer->lines[0].start), "Lumetra 文字贴图");
    EXPECT_EQ(layer->text.substr(layer->lines[1].start, layer->lines[1].end - layer->lines[1].start), "second line");
    EXPECT_EQ(layer->text.substr(layer->lines[2].start, layer->lines[2].end - layer->lines[2].start), "far");

    // The first line's quad is the laid-out line moved to its object's box.
    annotation::LayoutRect first;
    {
        auto layout = annotation::layout_text_annotation(objects[0]);
        ASSERT_TRUE(layout);
        const auto& line = layout->lines[0];
        // Layout positions are relative to the object's box, which is why the checks below add its
        // corner, (18, 18).
        first = {line.x, line.y, line.width, line.height};
    }
    const auto& quad = layer->lines[0].quad;
    EXPECT_FLOAT_EQ(quad[0].x, 18 + first.x);
    EXPECT_FLOAT_EQ(quad[0].y, 18 + first.y);
    EXPECT_FLOAT_EQ(quad[2].x, 18 + first.x + first.width);
    EXPECT_FLOAT_EQ(quad[2].y, 18 + first.y + first.height);
    // The third object's line stands as far into its own box, which starts at (30, 300).
    EXPECT_FLOAT_EQ(layer->lines[2].quad[0].x, 30 + first.x);
    EXPECT_FLOAT_EQ(layer->lines[2].quad[0].y, 300 + first.y);

    // One glyph per grapheme, in order, growing along the line.
    EXPECT_EQ(layer->lines[0].spans.size(), 12u);
    // The twelve spans are seven letters, a space and four Chinese characters. Neighbours must
    // meet without a gap or overlap in the text.
    for (std::size_t i = 1; i < layer->lines[0].spans.size(); ++i) {
        EXPECT_EQ(layer->lines[0].spans[i].start, layer->lines[0].spans[i - 1].end);
        EXPECT_GE(layer->lines[0].spans[i].from, layer->lines[0].spans[i - 1].from);
    }
    // A point on the middle of the second line's "c" finds it.
    const auto& line = layer->lines[1];
    const auto& c = line.spans[2];
    // from and to are fractions of the line's width, so their midpoint is scaled by the top edge,
    // quad[0] to quad[1]. Corners run clockwise from the top left, so quad[0] and quad[3] give the
    // mid-height of this unrotated line.
    const double t = (c.from + c.to) / 2;
    const double x = line.quad[0].x + (line.quad[1].x - line.quad[0].x) * t;
    const double y = (line.quad[0].y + line.quad[3].y) / 2;
    EXPECT_EQ(ocr::text_glyph_at(*layer, x, y), (ocr::TextLayerRange{c.start, c.end}));
}

TEST_F(TextPinLayerTest, ATurnedObjectTurnsItsLinesAboutItsBoxCentre) {
    const auto upright = text_pin_text_layer(std::vector{text_at("turn", 100, 50)});
    const auto turned = text_pin_text_layer(std::vector{text_at("turn", 100, 50, 90)});
    ASSERT_TRUE(upright && turned);
    // A quarter turn clockwise (y down) about (300, 150): (x, y) goes to (300 - (y - 150), 150 + (x - 300)).
    for (std::size_t k = 0; k < 4; ++k) {
        const auto p = upright->lines[0].quad[k];
        const auto q = turned->lines[0].quad[k];
        // For example, an upright corner at (110, 60) would land at (300 + 90, 150 - 190) = (390,
        // -40).
        EXPECT_NEAR(q.x, 300 - (p.y - 150), 1e-3) << k;
        EXPECT_NEAR(q.y, 150 + (p.x - 300), 1e-3) << k;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
