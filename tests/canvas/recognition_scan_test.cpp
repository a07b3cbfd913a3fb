/*
 * Checks where the progress pill goes in a scanned frame and when it is left out. The pill is 28
 * wider than its text and 26 high, and needs 8 free on every side. A frame without area gives no
 * overlay at all, while one merely too small for the pill keeps the scan itself.
 */
#include <gtest/gtest.h>

#include <limits>

#include "canvas/recognition_scan.hpp"

namespace brivanta::canvas {
namespace {

TEST(OcrProgressLabel, ThePillIsCentredAndNeedsRoomAroundIt) {
    // 100 × 60 at (10, 20), text 30 wide: a pill 58 × 26 centred.
    const auto label = fit_ocr_progress_label({{10, 20}, {100, 60}}, 30);
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->origin.x, 10 + (100 - 58) * 0.5f);
    EXPECT_FLOAT_EQ(label->origin.y, 20 + (60 - 26) * 0.5f);
    EXPECT_FLOAT_EQ(label->size.width, 58);
    EXPECT_FLOAT_EQ(label->size.height, 26);
}

// For text 1 wide the pill is 29 × 26, so the smallest container is 29 + 16 = 45 by 26 + 16 = 42.
TEST(OcrProgressLabel, TooSmallOrBrokenInputsGiveNoPill) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        ui::Bounds container;
        float width;
        bool fits;
    };
    const Case cases[] = {
        {"one point needs 45 × 42", {{0, 0}, {45, 42}}, 1, true},
        {"44 wide", {{0, 0}, {44, 42}}, 1, false},
        {"41 high", {{0, 0}, {45, 41}}, 1, false},
        {"no text", {{0, 0}, {200, 80}}, 0, false},
        {"text not finite", {{0, 0}, {200, 80}}, inf, false},
        {"side not finite", {{0, 0}, {inf, 80}}, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_ocr_progress_label(c.container, c.width).has_value(), c.fits);
    }
}

TEST(RecognitionScanOverlay, AnEmptyFrameShowsNothingAndASmallOneNoLabel) {
    RecognitionScanInput input;
    input.label = "Recognizing";
    input.label_width = 70;
    input.frame = {{5, 5}, {0, 40}};
    EXPECT_FALSE(recognition_scan_overlay(input));
    // Text 70 wide makes a pill of 98 × 26, which needs 114 × 42: 100 × 40 falls short both ways.
    input.frame = {{5, 5}, {100, 40}};
    const auto small = recognition_scan_overlay(input);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->children.size(), 1u);  // the outlines and the band
    input.frame = {{5, 5}, {200, 80}};
    const auto roomy = recognition_scan_overlay(input);
    ASSERT_TRUE(roomy);
    EXPECT_EQ(roomy->children.size(), 2u);  // and the label
}

}  // namespace
}  // namespace brivanta::canvas
