#include <gtest/gtest.h>

#include "annotation/hybrid_text.hpp"

namespace brivanta::annotation {
namespace {

// The area sits at (100, 50) of the frozen image; recognised boxes are relative to it, control
// boxes are frozen-image pixels.
const HybridBox kArea{100, 50, 400, 300};

RecognisedText two_lines() {
    RecognisedText r;
    r.text = "Hello  world\nSecond line";
    r.lines = {{"Hello  world", HybridBox{10, 10, 100, 20}}, {"Second line", HybridBox{10, 100, 120, 20}}};
    r.words = {{"Hello", {10, 10, 40, 20}, 0}, {"world", {60, 10, 50, 20}, 0},
               {"Second", {10, 100, 60, 20}, 1}, {"line", {80, 100, 50, 20}, 1}};
    return r;
}

const HybridText kFallback{"Hello  world\nSecond line", 0, 2};

TEST(HybridText, ControlTextsReplaceConfirmedLinesAndFillBlankPlaces) {
    EXPECT_EQ(build_hybrid_text(kArea, {}, two_lines()), kFallback);

    // The control's spelling wins for the line it confirms, placed by the area's origin.
    EXPECT_EQ(build_hybrid_text(kArea, {{" Hello world ", {110, 60, 100, 20}}}, two_lines()),
              (HybridText{"Hello world\nSecond line", 1, 1}));

    // A control text where nothing was recognised goes between the lines above and below it.
    EXPECT_EQ(build_hybrid_text(kArea, {{"Middle", {110, 110, 50, 20}}, {"Hello world", {110, 60, 100, 20}}},
                                two_lines()),
              (HybridText{"Hello world\nMiddle\nSecond line", 2, 1}));
}

TEST(HybridText, UnsafeMatchesFallBackToTheRecognisedText) {
    struct Case {
        const char* name;
        std::vector<ControlText> controls;
    };
    const std::vector<Case> cases = {
        {"covers two lines", {{"Hello world", {110, 60, 140, 120}}}},
        {"overlapping different texts", {{"Middle", {110, 110, 50, 20}}, {"Other", {120, 115, 50, 20}}}},
        {"line break inside", {{"Hello\nworld", {110, 60, 100, 20}}}},
        {"outside the area", {{"Middle", {90, 110, 50, 20}}}},
        {"too much larger than the line", {{"Hello world", {110, 60, 110, 20}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(build_hybrid_text(kArea, c.controls, two_lines()), kFallback) << c.name;

    // Two copies of one text at nearly one place count once.
    EXPECT_EQ(build_hybrid_text(kArea, {{"Middle", {110, 110, 50, 20}}, {"Middle", {111, 111, 48, 18}}}, two_lines()),
              (HybridText{"Hello  world\nMiddle\nSecond line", 1, 2}));

    // A recognised line whose words do not cover its box exactly, or that reaches past the area.
    auto gap = two_lines();
    gap.words[1].box.width = 49;
    EXPECT_EQ(build_hybrid_text(kArea, {{"Middle", {110, 110, 50, 20}}}, gap), kFallback);
    auto past = two_lines();
    past.lines[1].box = HybridBox{300, 100, 120, 20};
    EXPECT_EQ(build_hybrid_text(kArea, {{"Middle", {110, 110, 50, 20}}}, past).control_lines, 0U);
}

TEST(HybridText, ReadingOrderGroupsRowsThenGoesLeftToRight) {
    // B sits slightly higher than A on the same row; C is on the next row but left of both.
    const std::vector<HybridLine> lines = {{"A", {10, 12, 50, 20}, 0, false},
                                           {"B", {100, 8, 50, 20}, 1, false},
                                           {"C", {5, 40, 50, 20}, 2, false}};
    std::string order;
    for (const auto& l : sort_hybrid_lines(lines)) order += l.text;
    EXPECT_EQ(order, "ABC");
}

TEST(HybridText, TextHelpers) {
    EXPECT_EQ(single_line_text("  a\u3000 b\t"), "a b");
    EXPECT_FALSE(single_line_text("a\u2028b"));
    EXPECT_FALSE(single_line_text(" \u00a0 "));
    // Tolerance 2 below 4 pixels of height, 2 or 4 up to 12, 6 from 12 on.
    EXPECT_TRUE(rect_fits_with_tolerance({0, 0, 16, 18}, {0, 0, 10, 12}));
    EXPECT_FALSE(rect_fits_with_tolerance({0, 0, 17, 12}, {0, 0, 10, 12}));
    EXPECT_TRUE(rect_fits_with_tolerance({0, 0, 14, 8}, {0, 0, 10, 8}));
    EXPECT_FALSE(rect_fits_with_tolerance({0, 0, 13, 3}, {0, 0, 10, 3}));
    EXPECT_TRUE(rects_nearly_equal({0, 0, 10, 3}, {0, 0, 12, 5}));
    EXPECT_EQ(hybrid_text_from_ocr({"a\r\n \nb", {}, {}}).image_lines, 2U);
}

}  // namespace
}  // namespace brivanta::annotation
