#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ocr/find/find_match_quads.hpp"
#include "ocr/ocr_text_layer.hpp"

namespace brivanta::ocr {
namespace {

// A tilted quad line "héllo" (5 graphemes, 6 bytes), an upright box-only line "ab" and a line
// with neither.
OcrResult three_lines() {
    OcrResult result;
    result.lines.push_back({"h\xC3\xA9llo", OcrBox{10, 10, 110, 40},
                            OcrQuad{OcrPoint{10, 20}, OcrPoint{110, 10}, OcrPoint{114, 40}, OcrPoint{14, 50}}, false,
                            nullptr});
    result.lines.push_back({"ab", OcrBox{20, 60, 40, 20}, std::nullopt, false, nullptr});
    result.lines.push_back({"zz", std::nullopt, std::nullopt, false, nullptr});
    result.text = join_line_texts(result.lines);
    return result;
}

TEST(OcrTextLayer, LinesGetTheirRangesCentresAndEvenlySpreadGlyphs) {
    const auto layer = build_ocr_text_layer(three_lines());
    ASSERT_TRUE(layer.has_value());
    ASSERT_EQ(layer->lines.size(), 3u);
    EXPECT_EQ(layer->lines[0].start, 0u);
    EXPECT_EQ(layer->lines[0].end, 6u);
    EXPECT_EQ(layer->lines[1].start, 7u);
    EXPECT_EQ(layer->lines[2].start, 10u);
    EXPECT_FLOAT_EQ(layer->lines[0].centre_x, 62);
    EXPECT_FLOAT_EQ(layer->lines[0].centre_y, 30);
    ASSERT_EQ(layer->lines[0].glyphs.size(), 5u);
    const auto& e = layer->lines[0].glyphs[1];
    EXPECT_EQ(e.start, 1u);
    EXPECT_EQ(e.end, 3u);
    const auto& span = std::get<GlyphSpan>(e.place);
    EXPECT_DOUBLE_EQ(span.a, 0.2);
    EXPECT_DOUBLE_EQ(span.b, 0.4);
    EXPECT_EQ(layer->lines[1].glyphs.size(), 2u);
    EXPECT_TRUE(layer->lines[2].glyphs.empty());

    auto broken = three_lines();
    broken.text += "\n";
    EXPECT_FALSE(build_ocr_text_layer(broken).has_value());
}

TEST(OcrTextLayer, FindLocatesAMatchOnTheTiltedLineAndFollowsAnOffset) {
    auto layer = *build_ocr_text_layer(three_lines());
    const std::vector<FindMatch> match = {{1, 3}};  // "é"
    const FindBounds bounds{0, 0, 200, 100};
    const auto quads = find_match_quads(layer, match, bounds, 512);
    ASSERT_TRUE(quads.has_value()) << int(quads.error());
    ASSERT_EQ(quads->size(), 1u);
    // The glyph starts on the top edge, which runs straight from (10, 20) to (110, 10), about a
    // fifth of the way along it (the perspective moves it by less than a pixel and a half).
    EXPECT_NEAR((*quads)[0][0].x, 30, 1.5);
    EXPECT_NEAR((*quads)[0][0].y, 18, 0.5);

    offset_ocr_text_layer(layer, 5, -3);
    const auto moved = find_match_quads(layer, match, bounds, 512);
    ASSERT_TRUE(moved.has_value());
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR((*moved)[0][k].x, (*quads)[0][k].x + 5, 1e-3);
        EXPECT_NEAR((*moved)[0][k].y, (*quads)[0][k].y - 3, 1e-3);
    }
    EXPECT_FLOAT_EQ(layer.lines[0].centre_x, 67);
}

}  // namespace
}  // namespace brivanta::ocr
