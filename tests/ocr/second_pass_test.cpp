/*
 * Checks when a second detection pass is planned and how the results of two passes become one.
 * Results are built by hand with one word per line, so no model or runtime is involved. Planning
 * looks at the first pass, its detected boxes and the image; merging needs only the two results
 * and the image size.
 */
#include <gtest/gtest.h>

#include "ocr/ppocr/second_pass.hpp"

namespace brivanta::ocr::ppocr {
namespace {

OcrResult one_line(const std::string& text, OcrBox box) {
    OcrResult result;
    result.lines.push_back({text, box, std::nullopt, false});
    result.words.push_back({text, box, 0, std::nullopt, false});
    result.boxes.push_back(box);
    result.text = text;
    return result;
}

TEST(SecondPass, MergesIntoOneReadingOrder) {
    // The pass that comes first in the arguments lies to the right, so reading order must follow
    // the boxes. Its word then moves from line index 0 to 1.
    const auto merged = merge_recognition_passes(one_line("right", {300, 100, 80, 20}),
                                                 one_line("left", {20, 95, 80, 20}), 800, 600);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->text, "left\nright");
    EXPECT_EQ(merged->words[1].line_index, 1u);
    // The boxes span 300 to 380 and 350 to 430 across and share rows, so they overlap and the
    // merge is refused.
    EXPECT_FALSE(merge_recognition_passes(one_line("a", {300, 100, 80, 20}),
                                          one_line("b", {350, 110, 80, 20}), 800, 600));
    const auto empty_first =
        merge_recognition_passes(OcrResult{}, one_line("b", {0, 0, 8, 8}), 800, 600);
    ASSERT_TRUE(empty_first);
    EXPECT_EQ(empty_first->text, "b");
}

OcrRgbImage image_of(std::uint32_t width, std::uint32_t height, bool uniform) {
    OcrRgbImage image{width, height, std::vector<float>(std::size_t{width} * height * 3, 255.0f)};
    // Changes one channel of pixel 33 (100 / 3), enough to make the image no longer uniform.
    if (!uniform) image.pixels[100] = 0;
    return image;
}

TEST(SecondPass, PlansOnlyForSparseSoundPasses) {
    const RecognitionPass empty;
    EXPECT_TRUE(plan_second_detection(empty, {}, image_of(1200, 800, false)));
    EXPECT_FALSE(plan_second_detection(empty, {}, image_of(1200, 800, true)));
    EXPECT_FALSE(plan_second_detection(empty, {}, image_of(3000, 1000, false)));

    RecognitionPass two;
    two.result = one_line("a", {0, 0, 10, 10});
    two.kept_boxes = 2;
    EXPECT_FALSE(plan_second_detection(two, {}, image_of(800, 600, false)));

    RecognitionPass single;
    single.result = one_line("a", {0, 0, 10, 10});
    single.kept_boxes = 1;
    // Index 0 points into the list of detected boxes passed to the planner, here `weak`.
    single.rejected_boxes = {0};
    DetectedBox weak;
    weak.box = {100, 100, 50, 20};
    weak.score = 0.6f;
    EXPECT_FALSE(plan_second_detection(single, {weak}, image_of(800, 600, false)));
    // The rejected box becomes a target at 0.7 but not at 0.6.
    weak.score = 0.7f;
    const auto plan = plan_second_detection(single, {weak}, image_of(800, 600, false));
    ASSERT_TRUE(plan);
    ASSERT_TRUE(plan->targets);
    EXPECT_EQ(plan->targets->size(), 1u);
    EXPECT_EQ(plan->params.limit_side, 1536u);
}

} // namespace
} // namespace brivanta::ocr::ppocr
