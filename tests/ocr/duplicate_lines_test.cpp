#include <gtest/gtest.h>

#include "ocr/ppocr/duplicate_lines.hpp"

namespace brivanta::ocr::ppocr {
namespace {

const OcrBox kImage{0, 0, 1000, 1000};

OcrQuad quad_of(float x, float y, float width, float height) {
    return {OcrPoint{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
}

// Appends a line of words, each `word_width` wide, placed side by side from (x, y).
void add_line(OcrResult& result, const std::vector<std::string>& words, float x, float y,
              float word_width = 40, float height = 20) {
    OcrLine line;
    const std::uint64_t index = result.lines.size();
    std::vector<OcrBox> boxes;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const float left = x + static_cast<float>(i) * word_width;
        const OcrBox box{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(y),
                         static_cast<std::uint32_t>(word_width),
                         static_cast<std::uint32_t>(height)};
        result.words.push_back({words[i], box, index, quad_of(left, y, word_width, height), false});
        result.boxes.push_back(box);
        boxes.push_back(box);
        line.text += (i ? " " : "") + words[i];
    }
    line.box = union_boxes(boxes);
    line.quad = quad_of(x, y, word_width * static_cast<float>(words.size()), height);
    result.lines.push_back(line);
    result.text = join_line_texts(result.lines);
}

TEST(DuplicateLines, KeepsTheBestScoredCopyAtTheFirstPosition) {
    OcrResult result;
    add_line(result, {"hello", "world"}, 100, 100);
    add_line(result, {"other"}, 100, 300);
    add_line(result, {"hello", "world"}, 100, 100);
    core::CancelSource token;
    const auto merged =
        merge_duplicate_lines(result, {{0.8f, 0.9f}, {0.9f, 0.9f}, {0.95f, 0.5f}}, kImage, token);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->lines.size(), 2u);
    EXPECT_EQ(merged->text, "hello world\nother");
    ASSERT_EQ(merged->words.size(), 3u);
    EXPECT_EQ(merged->words[2].line_index, 1u);
    EXPECT_EQ(merged->boxes.size(), merged->words.size());

    struct Case {
        const char* name;
        LineScores scores;
    };
    // Whichever copy wins, exactly one remains; a tie keeps the earlier one.
    for (const Case& c :
         {Case{"detection score decides", {{0.9f, 0.5f}, {0.9f, 0.9f}, {0.9f, 0.6f}}},
          Case{"full tie", {{0.9f, 0.9f}, {0.9f, 0.9f}, {0.9f, 0.9f}}}}) {
        SCOPED_TRACE(c.name);
        const auto again = merge_duplicate_lines(result, c.scores, kImage, token);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->lines.size(), 2u);
    }
}

TEST(DuplicateLines, DifferentPlacesOrShapesStayApart) {
    struct Case {
        const char* name;
        float second_x;
        std::vector<std::string> second_words;
    };
    const Case cases[] = {
        {"shifted along by more than a tenth of the thickness", 103, {"hello", "world"}},
        {"other word count", 100, {"hello world"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcrResult result;
        add_line(result, {"hello", "world"}, 100, 100);
        add_line(result, c.second_words, c.second_x, 100, c.second_words.size() == 1 ? 80 : 40);
        core::CancelSource token;
        const auto merged =
            merge_duplicate_lines(result, {{0.9f, 0.9f}, {0.9f, 0.9f}}, kImage, token);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->lines.size(), 2u);
    }
}

TEST(DuplicateLines, ResultsWithoutTheExpectedShapeComeBackUnchanged) {
    OcrResult single;
    add_line(single, {"one"}, 10, 10);
    core::CancelSource token;
    EXPECT_EQ(merge_duplicate_lines(single, {{0.9f, 0.9f}}, kImage, token)->lines.size(), 1u);

    OcrResult trailing;
    add_line(trailing, {"same"}, 10, 10);
    add_line(trailing, {"same"}, 10, 10);
    trailing.text += "\n";
    EXPECT_EQ(
        merge_duplicate_lines(trailing, {{0.9f, 0.9f}, {0.9f, 0.9f}}, kImage, token)->lines.size(),
        2u);

    OcrResult unscored = trailing;
    unscored.text = join_line_texts(unscored.lines);
    EXPECT_EQ(
        merge_duplicate_lines(unscored, {{0.9f, 0.9f}, {1.5f, 0.9f}}, kImage, token)->lines.size(),
        2u);
    EXPECT_EQ(
        merge_duplicate_lines(unscored, {{0.9f, 0.9f}, {0.9f, 0.9f}}, kImage, token)->lines.size(),
        1u);

    token.cancel_and_drop();
    const auto cancelled =
        merge_duplicate_lines(unscored, {{0.9f, 0.9f}, {0.9f, 0.9f}}, kImage, token);
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(core::is_cancelled_error(cancelled.error()));
}

TEST(DuplicateLines, AxisFramesDescribeQuads) {
    const auto frame = quad_axis_frame(*quad_homography_from_points(quad_of(0, 0, 100, 20)));
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->thickness, 20);
    EXPECT_EQ(frame->direction_class, 0);
    const OcrQuad turned{OcrPoint{100, 20}, {0, 20}, {0, 0}, {100, 0}};
    const auto reversed = quad_axis_frame(*quad_homography_from_points(turned));
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->direction_class, 1);
    EXPECT_FALSE(axis_frames_coincide(*frame, *reversed));
    EXPECT_TRUE(rect_inside({1, 1, 2, 2}, {0, 0, 3, 3}));
    EXPECT_FALSE(rect_inside({1, 1, 3, 2}, {0, 0, 3, 3}));
}

} // namespace
} // namespace brivanta::ocr::ppocr
