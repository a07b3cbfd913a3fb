#include <gtest/gtest.h>

#include <cmath>

#include "ocr/ppocr/detection.hpp"

namespace brivanta::ocr::ppocr {
namespace {

TEST(Detection, InputSizeFollowsLimitAndPadding) {
    struct Case {
        std::uint32_t width, height;
        std::uint32_t want_width, want_height;
    };
    for (const Case& c :
         {Case{100, 40, 160, 96}, Case{4000, 3000, 3072, 2304}, Case{1279, 500, 736, 288}}) {
        SCOPED_TRACE(c.width);
        const auto size =
            detection_input_size(c.width, c.height, first_pass_params(c.width, c.height));
        EXPECT_EQ(size.width, c.want_width);
        EXPECT_EQ(size.height, c.want_height);
    }
    EXPECT_EQ(first_pass_params(1280, 500).limit_side, 3072u);
    EXPECT_EQ(first_pass_params(500, 119).padding, 24u);
    EXPECT_EQ(first_pass_params(500, 120).padding, 0u);
}

TEST(Detection, LargeInputsRunInTilesThatTileTheInput) {
    // A whole 1920 × 1088 screen: seven rows of tiles of 160 own rows (the last 128), 32 rows of
    // context on each inner side, by two columns of 960 own columns with 96 of context.
    const std::vector<DetectionTile> screen = detection_tiles({1920, 1088});
    const std::uint32_t rows[][4] = {
        {0, 0, 160, 192},     {128, 160, 320, 352}, {288, 320, 480, 512},  {448, 480, 640, 672},
        {608, 640, 800, 832}, {768, 800, 960, 992}, {928, 960, 1088, 1088}};
    const std::uint32_t columns[][4] = {{0, 0, 960, 1056}, {864, 960, 1920, 1920}};
    const auto same = [](const DetectionBand& band, const std::uint32_t (&want)[4]) {
        return band.first == want[0] && band.core_first == want[1] && band.core_end == want[2] &&
               band.end == want[3];
    };
    ASSERT_EQ(screen.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(same(screen[i].rows, rows[i / 2]));
        EXPECT_TRUE(same(screen[i].columns, columns[i % 2]));
    }
    struct Case {
        std::uint32_t width, height;
        std::size_t tiles;
    };
    for (const Case& c : {Case{1152, 224, 1}, Case{1920, 224, 4}, Case{736, 416, 3},
                          Case{640, 4096, 26}, Case{3072, 2304, 60}, Case{4096, 4096, 130}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto tiles = detection_tiles({c.width, c.height});
        EXPECT_EQ(tiles.size(), c.tiles);
        // Own cells tile the input row by row from the top left, each tile starts on the
        // model's 32-cell grid, and no tile holds more than 1152 × 224 input pixels.
        std::uint32_t covered_rows = 0, covered_columns = c.width;
        for (const auto& tile : tiles) {
            if (tile.columns.core_first == 0) {
                // A row of tiles starts where the one above reached the right edge.
                EXPECT_EQ(covered_columns, c.width);
                EXPECT_EQ(tile.rows.core_first, covered_rows);
                covered_rows = tile.rows.core_end;
            } else {
                EXPECT_EQ(tile.columns.core_first, covered_columns);
                EXPECT_EQ(tile.rows.core_end, covered_rows);
            }
            covered_columns = tile.columns.core_end;
            EXPECT_EQ(tile.rows.first % 32, 0u);
            EXPECT_EQ(tile.columns.first % 32, 0u);
            EXPECT_EQ(tile.rows.first, tile.rows.core_first < 32 ? 0u : tile.rows.core_first - 32);
            EXPECT_EQ(tile.rows.end, std::min(c.height, tile.rows.core_end + 32));
            EXPECT_EQ(tile.columns.first,
                      tile.columns.core_first < 96 ? 0u : tile.columns.core_first - 96);
            EXPECT_EQ(tile.columns.end, std::min(c.width, tile.columns.core_end + 96));
            EXPECT_LE(std::uint64_t{tile.rows.end - tile.rows.first} *
                          (tile.columns.end - tile.columns.first),
                      1152u * 224);
        }
        EXPECT_EQ(covered_columns, c.width);
        EXPECT_EQ(covered_rows, c.height);
    }
}

TEST(Detection, ChecksTheProbabilityMap) {
    const auto failure = [](OcrTensor tensor) {
        const auto map = probability_map_from_output(tensor);
        return map ? std::string() : map.error().message().zh;
    };
    EXPECT_EQ(failure({{1, 2, 4, 4}, std::vector<float>(32, 0.5f)})
                  .rfind("OCR 检测输出应为 [1,1,H,W]，实际 [1, 2, 4, 4]", 0),
              0u);
    EXPECT_EQ(failure({{1, 4, 4}, std::vector<float>(16, 0.5f)}), "");
    // A scalar holds one value, so it is refused for its shape, not for its size.
    EXPECT_EQ(failure({{}, {0.5f}}), "OCR 检测输出应为 [1,1,H,W]，实际 []");
    std::vector<float> values(16, 0.5f);
    // A rounding step past either end is a probability of 1 or 0; further out is no map.
    values[3] = 1.0000001f;
    values[5] = -1e-6f;
    const auto rounded = probability_map_from_output({{1, 1, 4, 4}, values});
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->values[3], 1.0f);
    EXPECT_EQ(rounded->values[5], 0.0f);
    EXPECT_EQ(rounded->values[4], 0.5f);
    for (const float far : {1.01f, -0.01f}) {
        values[3] = far;
        EXPECT_EQ(failure({{1, 1, 4, 4}, values}), "OCR 检测概率图无效");
    }
    values[3] = NAN;
    EXPECT_EQ(failure({{1, 1, 4, 4}, values}), "OCR 模型输出形状或数值无效");
}

// A probability map with rectangles of text probability 0.9.
ProbabilityMap map_with(std::uint32_t width, std::uint32_t height,
                        std::initializer_list<std::array<std::uint32_t, 4>> rects) {
    ProbabilityMap map{width, height, std::vector<float>(std::size_t{width} * height, 0.0f)};
    for (const auto& r : rects) {
        for (std::uint32_t y = r[1]; y < r[1] + r[3]; ++y) {
            for (std::uint32_t x = r[0]; x < r[0] + r[2]; ++x)
                map.values[std::size_t{y} * width + x] = 0.9f;
        }
    }
    return map;
}

TEST(Detection, SinglePixelDilatesToA3x3BlockThatIsTooSmall) {
    const auto map = map_with(20, 20, {{10, 10, 1, 1}});
    std::vector<std::uint8_t> bitmap(400, 0);
    for (std::uint32_t y = 9; y <= 11; ++y) {
        for (std::uint32_t x = 9; x <= 11; ++x)
            bitmap[y * 20 + x] = 1;
    }
    const auto contours = trace_region_contours(bitmap, 20, 20, 10);
    ASSERT_EQ(contours.size(), 1u);
    const auto rect = min_area_rect(contours.front());
    ASSERT_TRUE(rect);
    core::CancelSource token;
    const auto boxes = boxes_from_probability_map(map, 20, 20, first_pass_params(20, 20), token);
    ASSERT_TRUE(boxes);
    EXPECT_TRUE(boxes->empty());
}

TEST(Detection, FindsTextRectanglesInReadingOrder) {
    // Two boxes on one row (the right one first in scan order) and one below.
    const auto map = map_with(200, 100, {{120, 10, 60, 12}, {10, 14, 80, 12}, {10, 60, 100, 12}});
    core::CancelSource token;
    DetectionParams params = first_pass_params(200, 100);
    params.padding = 0;
    const auto boxes = boxes_from_probability_map(map, 200, 100, params, token);
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->size(), 3u);
    EXPECT_LT((*boxes)[0].box.x, 20u);
    EXPECT_GT((*boxes)[1].box.x, 100u);
    EXPECT_GT((*boxes)[2].box.y, 40u);
    for (const auto& box : *boxes) {
        // The mean runs over the dilated region, whose one-pixel rim holds probability 0.
        EXPECT_GT(box.score, 0.5f);
        EXPECT_LT(box.score, 0.9f);
        // Unclipping pushes the rectangle out beyond the marked pixels on every side.
        EXPECT_LE(box.quad[0].x, static_cast<float>(box.box.x) + 2.0f);
    }
    const auto& first = (*boxes)[0].box;
    EXPECT_LE(first.x, 9u);
    EXPECT_GE(first.x + first.width, 91u);
}

TEST(Detection, ReadingOrderRowsChain) {
    const auto box_at = [](float x, float y) {
        DetectedBox box;
        box.quad = {OcrPoint{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}};
        return box;
    };
    std::vector<DetectedBox> boxes{box_at(50, 19.8f), box_at(30, 9.9f), box_at(10, 0),
                                   box_at(0, 40)};
    sort_reading_order(boxes);
    EXPECT_EQ(boxes[0].quad[0].x, 10);
    EXPECT_EQ(boxes[1].quad[0].x, 30);
    EXPECT_EQ(boxes[2].quad[0].x, 50);
    EXPECT_EQ(boxes[3].quad[0].x, 0);
}

TEST(Detection, MinAreaRectOfATiltedRectangle) {
    std::vector<OcrPoint> points{{0, 0}, {40, 10}, {37.5f, 20}, {-2.5f, 10}};
    const auto rect = min_area_rect(points);
    ASSERT_TRUE(rect);
    const Quad ordered = order_rect_corners(*rect);
    // Of the two leftmost corners the higher one is the top-left.
    EXPECT_NEAR(ordered[0].x, 0, 1e-3);
    EXPECT_NEAR(ordered[0].y, 0, 1e-3);
    EXPECT_NEAR(ordered[1].x, 40, 1e-3);
    EXPECT_NEAR(ordered[3].x, -2.5f, 1e-3);
    EXPECT_FALSE(min_area_rect({{0, 0}, {1, 1}, {2, 2}}));
    const Quad grown = unclip_rect({OcrPoint{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2.0f);
    EXPECT_FLOAT_EQ(grown[0].x, -5);
    EXPECT_FLOAT_EQ(grown[2].y, 15);
}

} // namespace
} // namespace brivanta::ocr::ppocr
