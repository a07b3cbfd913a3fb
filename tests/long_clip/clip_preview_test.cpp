/*
 * Checks the steps between a stored clip and what reaches the screen, an exported file or text
 * recognition, using small synthetic images whose expected results are worked out by hand. A clip
 * becomes a projection, a view transform picks the visible part of it, the plan names the source
 * cells to read and their sampling step, and each cell is rendered as averages over a
 * checkerboard. The same clip also drives the export and the masking of recognition input.
 * Failures are compared by their Chinese message, so rewording one of those texts breaks these
 * tests.
 */
#include "long_clip/clip_preview.hpp"

#include <gtest/gtest.h>

#include "long_clip/clip_source_mapping.hpp"
#include "long_clip/clipped_export.hpp"
#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

// The nonzero second value ends up in the image's extra field, so the uncut export test can tell
// whether that field is carried through; a zero could not be told from a default.
image::BgraImage page_image(std::uint32_t width, std::uint32_t height) {
    const auto page = testing::ScrolledPage::make(width, height);
    return {page.pixels, 0x1234, width, height};
}

TEST(ClippedExport, UncutIsTheSameImageAndSizesMustMatch) {
    const image::BgraImage rendered = page_image(33, 200);
    const auto same = export_clipped_long_image(rendered, new_long_clip(33, 200, false).value());
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels, rendered.pixels);
    EXPECT_EQ(same->extra, rendered.extra);
    const auto narrower = export_clipped_long_image(page_image(32, 200), new_long_clip(33, 200, false).value());
    EXPECT_EQ(narrower.error().message().zh, "剪辑原图尺寸与渲染图片不一致");
    // Here width and height agree with the clip and only the buffer is wrong: 33 × 200 × 4 is
    // 26,400 bytes and one is taken off. This keeps the buffer check apart from the size check
    // above, which has its own message.
    image::BgraImage short_buffer = rendered;
    short_buffer.pixels.pop_back();
    EXPECT_EQ(export_clipped_long_image(short_buffer, new_long_clip(33, 200, false).value()).error().message().zh,
              "剪辑原图尺寸与 BGRA 像素数据不一致");
}

TEST(ClipPreview, VisibleRangeKeepsATwoPixelMargin) {
    const image::PixelRect range{0, 0, 1000, 5000};
    const image::PixelRect client{0, 0, 800, 600};
    struct Case {
        ClipViewTransform view;
        std::optional<image::PixelRect> visible;
    };
    // A visible edge is (client edge − offset) / scale, rounded outwards, widened by 2 and clamped
    // to the range. In the second case the left is 100.5 / 2 = 50.25, so 50 − 2 = 48, and the
    // right is 900.5 / 2 = 450.25, so 451 + 2 = 453, which gives a width of 405. In the last case
    // the image starts 100 px below the client's bottom, too far for the margin to reach.
    const Case cases[] = {
        {{0, 0, 1}, image::PixelRect{0, 0, 802, 602}},
        {{-100.5f, -1000, 2}, image::PixelRect{48, 498, 405, 304}},  // 50.25 … 450.25 across, 500 … 800 along
        {{0, -4500, 1}, image::PixelRect{0, 4498, 802, 502}},         // the last rows, clamped to the range
        {{0, 700, 1}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(visible_image_range(range, c.view, client).value(), c.visible) << c.view.offset_y;
    EXPECT_EQ(visible_image_range(range, {0, 0, 0}, client).error().message().zh, "图片可见范围或视口无效");
    // The start 0xFFFFFFF0 plus a width of 100 does not fit in 32 bits, so it has to be refused; a
    // wrapped end would lie before its start.
    EXPECT_EQ(visible_image_range({0xFFFFFFF0u, 0, 100, 1}, {0, 0, 1}, client).error().message().zh, "图片范围端点溢出");
}

// A side of 1025 is one pixel more than a cell, so the last column and row are cells one pixel
// thick, listed row by row.
TEST(ClipPreview, PlansTheTouchedCellsAtTheStepTheScaleAllows) {
    const auto whole = build_long_clip_projection(new_long_clip(1025, 1025, false).value(), {});
    const auto plan = plan_clip_preview_tiles(whole, {0, 0, 1}, {0, 0, 2000, 2000}).value();
    EXPECT_EQ(plan.tiles, (std::vector<image::PixelRect>{{0, 0, 1024, 1024}, {1024, 0, 1, 1024}, {0, 1024, 1024, 1}, {1024, 1024, 1, 1}}));
    EXPECT_EQ(plan.step, 1);
    // The step is the largest power of two not above 1 / scale: 0.6 gives 1.67 and so stays at 1,
    // while 0.25 gives exactly 4. For 1/4096 it stops at 1024, the side of a cell.
    for (const auto& [scale, step] : {std::pair{0.5f, 2}, {0.6f, 1}, {0.25f, 4}, {1.0f / 4096, 1024}})
        EXPECT_EQ(plan_clip_preview_tiles(whole, {0, 0, scale}, {0, 0, 100, 100}).value().step, step) << scale;
    // An empty viewport is a valid request with nothing to draw and yields the empty plan, whereas
    // a negative scale is an error.
    EXPECT_EQ(plan_clip_preview_tiles(whole, {0, 0, 1}, {0, 0, 100, 0}).value(), ClipPreviewPlan{});
    EXPECT_EQ(plan_clip_preview_tiles(whole, {0, 0, -1}, {0, 0, 100, 100}).error().message().zh, "剪辑预览缩放无效");

    // A cut 1000..3100 collapsed: a view of projected rows 900..1100 touches source rows 900..999
    // and 3100..3199, so cells 0 and 3 of the one column, not 1 and 2.
    LongClip clip = new_long_clip(300, 5000, false).value();
    ASSERT_TRUE(add_long_clip_cut(clip, 1000, 3100).value());
    const auto cut = build_long_clip_projection(clip, {});
    const auto around = plan_clip_preview_tiles(cut, {0, -900, 1}, {0, 0, 300, 200}).value();
    EXPECT_EQ(around.tiles, (std::vector<image::PixelRect>{{0, 0, 300, 1024}, {0, 3072, 300, 1024}}));

    // 20 cells of 1024 × 1024 at scale 1 are 21 M texels, over the budget: at step 2 they are 5.2 M.
    const auto tall = build_long_clip_projection(new_long_clip(4096, 5120, false).value(), {});
    EXPECT_EQ(plan_clip_preview_tiles(tall, {0, 0, 1}, {0, 0, 4096, 5120}).value().step, 2);
}

TEST(ClipPreview, TileCellsAreBlockMeansOverTheCheckerboard) {
    // A 3 × 2 tile at x = 14, step 2: two cells across, the second cut to one column. Columns 14
    // and 15 lie in a 224 square of the checkerboard, column 16 in a 192 one.
    image::BgraImage tile{{}, 0, 3, 2};
    const std::uint8_t px[6][4] = {{10, 20, 30, 255}, {200, 100, 50, 0}, {90, 80, 70, 128},
                                   {1, 2, 3, 255},    {250, 5, 60, 255}, {0, 0, 0, 0}};
    for (const auto& p : px) tile.pixels.insert(tile.pixels.end(), p, p + 4);
    // The two cells come from rounding 3 / 2 up, and the two rows fold into one.
    const auto cell = render_clip_preview_tile(tile, {14, 0, 3, 2}, 2).value();
    ASSERT_EQ(cell.image.width, 2u);
    ASSERT_EQ(cell.image.height, 1u);
    // Two cells of step 2 span four image columns although the tile has only three, so the covered
    // width is a multiple of the step and not the tile's width.
    EXPECT_EQ(cell.covered_width, 4u);
    // Composition (c × a + (255 − a) × g + 127) / 255 with g = 224 left of x 16, 192 from it.
    const auto over = [](int c, int a, int g) { return (c * a + (255 - a) * g + 127) / 255; };
    // Adding half the divisor first rounds the mean to nearest. In the first channel the left cell
    // composes to 10, 224, 1 and 250, and (485 + 2) / 4 is 121.
    const auto mean = [](int a, int b, int c, int d) { return (a + b + c + d + 2) / 4; };
    for (std::size_t ch = 0; ch < 3; ++ch) {
        const int first = mean(over(px[0][ch], 255, 224), over(px[1][ch], 0, 224), over(px[3][ch], 255, 224), over(px[4][ch], 255, 224));
        // Only the column that exists is averaged, so the divisor is 2 and not 4. In the first
        // channel the two pixels compose to 141 and 192, which gives 167.
        const int second = (over(px[2][ch], 128, 192) + over(px[5][ch], 0, 192) + 1) / 2;
        EXPECT_EQ(cell.image.pixels[ch], first) << ch;
        EXPECT_EQ(cell.image.pixels[4 + ch], second) << ch;
    }
    EXPECT_EQ(cell.image.pixels[3], 255);
    // Step 3 is neither a power of two nor a divisor of 14. In the next call the step is fine but
    // x = 13 is not a multiple of it, so the tile would not start on a sampling cell.
    EXPECT_EQ(render_clip_preview_tile(tile, {14, 0, 3, 2}, 3).error().message().zh, "剪辑预览小块尺寸或采样格无效");
    EXPECT_EQ(render_clip_preview_tile(tile, {13, 0, 3, 2}, 2).error().message().zh, "剪辑预览小块尺寸或采样格无效");
}

TEST(ClipSourceMapping, RecognitionSeesOnlyTheKeptPixels) {
    const image::BgraImage source = page_image(40, 300);
    LongClip clip = new_long_clip(40, 300, false).value();
    // The trims keep columns 5 to 30 and the cut drops rows 100 to 179, so the part read below has
    // dropped pixels on its left and right and in its middle.
    ASSERT_TRUE(set_long_clip_trims(clip, 0, 300, 5, 31).value());
    ASSERT_TRUE(add_long_clip_cut(clip, 100, 180).value());
    const image::PixelRect range{2, 90, 30, 100};  // rows 90..189, columns 2..31
    image::BgraImage part{{}, 0, range.width, range.height};
    for (std::uint32_t y = 0; y < range.height; ++y) {
        const auto from = source.pixels.begin() + static_cast<std::ptrdiff_t>(((range.y + y) * 40 + range.x) * 4);
        part.pixels.insert(part.pixels.end(), from, from + range.width * 4);
    }
    const auto masked = map_recognition_image_to_clip(part, range, clip).value();
    for (std::uint32_t y = 0; y < range.height; ++y)
        for (std::uint32_t x = 0; x < range.width; ++x) {
            const std::uint32_t sx = range.x + x, sy = range.y + y;
            const bool kept = sx >= 5 && sx < 31 && !(sy >= 100 && sy < 180);
            for (std::size_t c = 0; c < 4; ++c) {
                const std::size_t at = (std::size_t{y} * range.width + x) * 4 + c;
                // Dropped pixels turn opaque white, with alpha 0xFF as well, and the image keeps
                // its size, so positions found in it still match the source range.
                ASSERT_EQ(masked.pixels[at], kept ? part.pixels[at] : 0xFF) << sx << "," << sy;
            }
        }
    EXPECT_EQ(map_recognition_image_to_clip(part, {2, 90, 30, 99}, clip).error().message().zh, "识别图片与原图范围不一致");

    // A view over the seam shows rows on both sides: one source rectangle spans both and the cut.
    const auto p = build_long_clip_projection(clip, {});
    // The view covers projected rows 90 to 109, and the margin of 2 widens that to 88 to 111. Rows
    // from 100 on lie 80 further down in the source, so the last is 191 and the height is 192 − 88
    // = 104.
    const auto region = visible_clip_source_region(p, {0, -90, 1}, {0, 0, 40, 20}).value();
    EXPECT_EQ(region, (image::PixelRect{0, 88, 40, 104}));  // rows 88..99, then 180..191
}

}  // namespace
}  // namespace brivanta::long_clip
