// The text layer on a hand-made result: a slanted first line "abcd" (its quad leans and is
// not a rectangle) and a boxed second line "xy". Positions along a line are spread evenly, so
// every expected corner is worked out here from the line's corners and the grapheme fractions.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "ocr/text_layer.hpp"

namespace brivanta::ocr {
namespace {

ocr::OcrResult two_lines() {
    ocr::OcrResult result;
    result.text = "abcd\nxy";
    ocr::OcrLine first;
    first.text = "abcd";
    first.quad = ocr::OcrQuad{ocr::OcrPoint{10, 20}, ocr::OcrPoint{50, 24}, ocr::OcrPoint{49, 34}, ocr::OcrPoint{9, 30}};
    first.box = ocr::OcrBox{9, 20, 41, 14};
    ocr::OcrLine second;
    second.text = "xy";
    second.box = ocr::OcrBox{10, 50, 20, 10};
    result.lines = {first, second};
    return result;
}

// The independent form of a point along the first line: t along the top edge (10,20)→(50,24) or
// the bottom edge (9,30)→(49,34).
core::PointF top_of_first(double t) { return {static_cast<float>(10 + 40 * t), static_cast<float>(20 + 4 * t)}; }
core::PointF bottom_of_first(double t) { return {static_cast<float>(9 + 40 * t), static_cast<float>(30 + 4 * t)}; }

void expect_quad(const TextLayerQuad& got, const TextLayerQuad& want) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << "corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << "corner " << i;
    }
}

TEST(TextLayer, BuildsLinesOnlyForTextThatIsItsLinesJoined) {
    auto layer = build_ocr_text_layer(two_lines());
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->lines.size(), 2u);
    EXPECT_EQ(layer->lines[0].start, 0u);
    EXPECT_EQ(layer->lines[0].end, 4u);
    EXPECT_EQ(layer->lines[1].start, 5u);
    EXPECT_EQ(layer->lines[1].end, 7u);
    EXPECT_EQ(layer->lines[0].spans.size(), 4u);

    auto mismatched = two_lines();
    mismatched.text = "abcd xy";
    EXPECT_FALSE(build_ocr_text_layer(mismatched));
    // A QR text has no lines: nothing to place it by.
    ocr::OcrResult bare;
    bare.text = "https://example.test";
    EXPECT_FALSE(build_ocr_text_layer(bare));
}

TEST(TextLayer, SelectedQuadsFollowTheSlantedLineAndTheLineBreak) {
    const auto layer = *build_ocr_text_layer(two_lines());
    // "bc": fractions 0.25 to 0.75 of the first line.
    auto quads = selected_text_quads(layer, {1, 3});
    ASSERT_EQ(quads.size(), 1u);
    expect_quad(quads[0], {top_of_first(0.25), top_of_first(0.75), bottom_of_first(0.75), bottom_of_first(0.25)});

    // "d\nx": the end of the first line, 5 pixels past its end for the break, the start of the second.
    quads = selected_text_quads(layer, {3, 6});
    ASSERT_EQ(quads.size(), 3u);
    expect_quad(quads[0], {top_of_first(0.75), top_of_first(1), bottom_of_first(1), bottom_of_first(0.75)});
    const double reach = 1 + 5 / std::hypot(40.0, 4.0);
    expect_quad(quads[1], {top_of_first(1), top_of_first(reach), bottom_of_first(reach), bottom_of_first(1)});
    expect_quad(quads[2], {core::PointF{10, 50}, core::PointF{20, 50}, core::PointF{20, 60}, core::PointF{10, 60}});

    EXPECT_TRUE(selected_text_quads(layer, {2, 2}).empty());
}

TEST(TextLayer, PointsBecomeTextPositions) {
    const auto layer = *build_ocr_text_layer(two_lines());
    // (31, 26) lies 0.535 along the first line's middle ((9.5,25)→(49.5,29)): inside "c", before
    // its middle (0.625), so the position is the start of "c".
    EXPECT_TRUE(text_layer_hit_test(layer, 31, 26));
    EXPECT_EQ(text_position_at(layer, 31, 26), 2u);
    // Far below and right of everything: the nearest line is the second, past its end.
    EXPECT_FALSE(text_layer_hit_test(layer, 100, 100));
    EXPECT_EQ(text_position_at(layer, 100, 100), 7u);
    // Far right at the second line's height: nearer the first line's corner (dx 70, dy 26) than
    // the second's (dx 90), but in the second's band, so its end.
    EXPECT_EQ(text_position_at(layer, 120, 50), 7u);
    // Off the text, left of the first line: its start.
    EXPECT_FALSE(text_layer_hit_test(layer, 2, 25));
    EXPECT_EQ(text_position_at(layer, 2, 25), 0u);
}

TEST(TextLayer, RangesMustBeOrderedAndOnGraphemeBoundaries) {
    ocr::OcrResult result;
    result.text = "ab\ncé";
    ocr::OcrLine a;
    a.text = "ab";
    a.box = ocr::OcrBox{0, 0, 20, 10};
    ocr::OcrLine b;
    b.text = "cé";
    b.box = ocr::OcrBox{0, 20, 20, 10};
    result.lines = {a, b};
    const auto layer = *build_ocr_text_layer(result);
    struct Case {
        TextLayerRange range;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{{0, 6}, true}, {{4, 6}, true}, {{2, 2}, true}, {{4, 5}, false},
                                           {{3, 1}, false}, {{0, 7}, false}}) {
        EXPECT_EQ(checked_text_selection_range(layer, c.range).has_value(), c.valid)
            << c.range.start << ".." << c.range.end;
    }
}

TEST(TextLayer, KeyboardStepsMoveTheFocusAndStopAtTheEnds) {
    const auto layer = *build_ocr_text_layer(two_lines());
    struct Case {
        TextLayerSelection from;
        TextLayerStep step;
        std::optional<std::uint64_t> focus;
    };
    const std::vector<Case> cases{
        {{0, 4}, TextLayerStep::next_char, 5},
        {{0, 7}, TextLayerStep::next_char, std::nullopt},  // past the end: unchanged
        {{0, 0}, TextLayerStep::previous_char, std::nullopt},
        {{3, 2}, TextLayerStep::previous_char, 1},
        // Half way along "abcd" (before "c") goes to the same place in "xy": before "y".
        {{0, 2}, TextLayerStep::next_line, 6},
        {{7, 6}, TextLayerStep::previous_line, 2},
        {{0, 6}, TextLayerStep::next_line, std::nullopt},
        {{0, 1}, TextLayerStep::line_end, 4},
        {{7, 6}, TextLayerStep::line_start, 5},
    };
    for (const Case& c : cases) {
        const auto moved = move_text_layer_focus(layer, c.from, c.step);
        ASSERT_EQ(moved.has_value(), c.focus.has_value()) << c.from.focus;
        if (!moved) continue;
        EXPECT_EQ(moved->anchor, c.from.anchor);
        EXPECT_EQ(moved->focus, *c.focus);
    }
}

TEST(TextLayer, EnginePositionsAreWidenedToTileTheLine) {
    // Narrow spans with uneven gaps, as the engine reports them: centres 0.1, 0.3, 0.8.
    const auto tiled = tile_line_glyphs({{0, 1, 0.08, 0.12}, {1, 3, 0.26, 0.34}, {3, 4, 0.7, 0.9}});
    ASSERT_EQ(tiled.size(), 3u);
    const std::vector<std::pair<double, double>> want{{0, 0.2}, {0.2, 0.55}, {0.55, 1}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(tiled[k].from, want[k].first, 1e-12) << k;
        EXPECT_NEAR(tiled[k].to, want[k].second, 1e-12) << k;
    }
    EXPECT_EQ(tiled[1].start, 1u);
    EXPECT_EQ(tiled[1].end, 3u);
    EXPECT_TRUE(tile_line_glyphs({}).empty());
}

TEST(TextLayer, TheCaretStandsAcrossTheLineAtItsPosition) {
    const auto layer = *build_ocr_text_layer(two_lines());
    const auto caret = text_layer_caret_quad(layer, 2);
    ASSERT_TRUE(caret);
    expect_quad(*caret, {top_of_first(0.5), top_of_first(0.5), bottom_of_first(0.5), bottom_of_first(0.5)});
    EXPECT_FALSE(text_layer_caret_quad(layer, 99));
}

}  // namespace
}  // namespace brivanta::ocr
