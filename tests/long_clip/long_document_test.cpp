/*
 * Checks how a long document, a list of strips each taken from a captured frame, is turned into
 * pixels. Composing yields the whole image, the region render copies a rectangle or samples it at
 * a smaller size, the thumbnail fits the whole into a box, and the side preview averages areas
 * instead of picking single pixels. The expected pixels come from the source page or from weights
 * worked out in the test, so seams between strips, rounding and size limits are checked without
 * relying on the renderer alone.
 */
#include "long_clip/long_document.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

TEST(LongDocument, ThumbnailSamplesTheComposedImage) {
    const auto page = ScrolledPage::make(120, 400);
    const LongFrame top = page.frame(0, 150);
    const LongFrame rest = page.frame(150, 250);
    // Each strip gives a frame, the rectangle used from it and its place in the document. The two
    // strips meet at row 150 without overlap, so together they cover the 400 rows once.
    const LongDocument doc{{{top, {0, 0, 120, 150}, 0, 0}, {rest, {0, 0, 120, 250}, 0, 150}}, {0, 150, 120, 250}, 120, 400, false};
    const auto whole = compose_long_image(doc);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixels, page.pixels);
    // 400 lines into 100: a quarter, the width following (30 columns).
    const auto small = long_document_thumbnail(doc, 200, 100);
    ASSERT_EQ(small.width, 30u);
    ASSERT_EQ(small.height, 100u);
    for (std::uint32_t y = 0; y < small.height; y += 7)
        for (std::uint32_t x = 0; x < small.width; x += 5) {
            const std::size_t at = (static_cast<std::size_t>(y) * small.width + x) * 4;
            // Each thumbnail pixel equals the top-left pixel of its 4 × 4 block, so (5, 7) is read
            // from (20, 28) of the composed image; nothing is averaged.
            const std::size_t from = (static_cast<std::size_t>(y * 4) * 120 + x * 4) * 4;
            ASSERT_TRUE(std::equal(small.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                   small.pixels.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   whole->pixels.begin() + static_cast<std::ptrdiff_t>(from)))
                << x << "," << y;
        }
}

}  // namespace
}  // namespace brivanta::long_clip

namespace brivanta::long_clip {
namespace {

TEST(LongDocument, RegionRenderCopiesOrSamplesTopLeft) {
    const auto page = ScrolledPage::make(120, 400);
    // Frame alpha is never read: the second frame's is cleared, the output's is still 255.
    auto second = std::make_shared<image::BgraImage>(*page.frame(150, 250));
    for (std::size_t i = 3; i < second->pixels.size(); i += 4) second->pixels[i] = 0;
    const LongDocument doc{{{page.frame(0, 150), {0, 0, 120, 150}, 0, 0}, {second, {0, 0, 120, 250}, 0, 150}}, {}, 120, 400, false};
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const auto at = page.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * 120 + x) * 4);
        return std::vector<std::uint8_t>(at, at + 4);
    };
    // Exactly rows 140 … 169 and columns 13 … 52: across the two strips' seam.
    const auto exact = render_long_document_region(doc, {13, 140, 40, 30}, 40, 30);
    ASSERT_TRUE(exact);
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 40; x += 3)
            ASSERT_EQ(std::vector<std::uint8_t>(exact->pixels.begin() + static_cast<std::ptrdiff_t>((y * 40 + x) * 4),
                                                exact->pixels.begin() + static_cast<std::ptrdiff_t>((y * 40 + x) * 4 + 4)),
                      pixel(13 + x, 140 + y))
                << x << "," << y;
    // Halving samples source columns 13, 15, … and rows 140, 143, … (3 rows a cell from 30 into 10).
    const auto half = render_long_document_region(doc, {13, 140, 40, 30}, 20, 10);
    ASSERT_TRUE(half);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x)
            ASSERT_EQ(std::vector<std::uint8_t>(half->pixels.begin() + static_cast<std::ptrdiff_t>((y * 20 + x) * 4),
                                                half->pixels.begin() + static_cast<std::ptrdiff_t>((y * 20 + x) * 4 + 4)),
                      pixel(13 + 2 * x, 140 + 3 * y))
                << x << "," << y;
    // One region is empty, one ends at column 121 of 120 and one at row 401 of 400. The output
    // size of 5 × 5 is fine, so the region must be what is refused.
    for (const image::PixelRect& bad : {image::PixelRect{0, 0, 0, 5}, image::PixelRect{100, 0, 21, 5}, image::PixelRect{0, 390, 5, 11}})
        EXPECT_EQ(render_long_document_region(doc, bad, 5, 5).error().message().zh, "长图预览/输出范围无效或超过像素限额");
    // Here the region is valid and the output size is at fault: a zero width, then a single row of
    // 32,000,001 pixels.
    EXPECT_FALSE(render_long_document_region(doc, {0, 0, 10, 10}, 0, 5));
    EXPECT_FALSE(render_long_document_region(doc, {0, 0, 10, 10}, 32'000'001, 1));
}

}  // namespace
}  // namespace brivanta::long_clip

namespace brivanta::long_clip {
namespace {

TEST(LongDocument, SidePreviewAveragesAreasExactly) {
    // 3 × 3 pixels whose channels all differ, into 2 × 2: output cell 0 covers source 0 and a
    // third of 1 … per axis the weights are (2/3, 1/3, 0) and (0, 1/3, 2/3).
    auto frame = std::make_shared<image::BgraImage>();
    frame->width = frame->height = 3;
    frame->pixels.resize(36);
    // The factors keep the first two channels within a byte without wrapping (10 + 27 × 8 = 226,
    // 250 - 19 × 8 = 98), and the alpha of 7 would show if it reached the output.
    for (std::uint32_t i = 0; i < 9; ++i) {
        frame->pixels[i * 4] = static_cast<std::uint8_t>(10 + 27 * i);
        frame->pixels[i * 4 + 1] = static_cast<std::uint8_t>(250 - 19 * i);
        frame->pixels[i * 4 + 2] = static_cast<std::uint8_t>((i * 97) % 256);
        frame->pixels[i * 4 + 3] = 7;
    }
    const LongDocument doc{{{frame, {0, 0, 3, 3}, 0, 0}}, {}, 3, 3, false};
    const auto out = render_long_side_preview(doc, {0, 0, 3, 3}, 2, 2);
    ASSERT_TRUE(out);
    const double weights[2][3] = {{2.0 / 3, 1.0 / 3, 0}, {0, 1.0 / 3, 2.0 / 3}};
    for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 2; ++ox)
            for (int c = 0; c < 3; ++c) {
                // The weight of a source pixel is the product of its row and column weights. For
                // the first channel of cell (0, 0) that gives (4 × 10 + 2 × 37 + 2 × 91 + 118) / 9
                // = 46. Rounding happens once, on the full sum; rounding after each axis could end
                // up one off.
                double sum = 0;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x) sum += weights[oy][y] * weights[ox][x] * frame->pixels[static_cast<std::size_t>((y * 3 + x) * 4 + c)];
                EXPECT_EQ(out->pixels[static_cast<std::size_t>((oy * 2 + ox) * 4 + c)], static_cast<int>(std::lround(sum))) << ox << "," << oy << " " << c;
            }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out->pixels[static_cast<std::size_t>(i * 4 + 3)], 255);
    // At its own size it is the exact region render; beyond the budget it refuses.
    EXPECT_EQ(render_long_side_preview(doc, {1, 1, 2, 2}, 2, 2)->pixels, render_long_document_region(doc, {1, 1, 2, 2}, 2, 2)->pixels);
    // The refused sizes are a side of 2,049 with few pixels, 2,250,000 pixels with shorter sides,
    // and an empty width.
    for (const auto& [w, h] : {std::pair{2049u, 1u}, std::pair{1500u, 1500u}, std::pair{0u, 1u}})
        EXPECT_EQ(render_long_side_preview(doc, {0, 0, 3, 3}, w, h).error().message().zh, "长图侧边预览范围无效或超过像素限额");
}

TEST(LongDocument, SidePreviewOfALargeAreaStaysCloseToTheAverage) {
    // A 1000 × 20,000 page of alternating rows (0 and 200) into 200 × 400: (1000 + 200) × 20,000
    // is beyond the exact budget, so the 50 rows of a cell are read by four linear sub-samples,
    // which still average to 100.
    auto frame = std::make_shared<image::BgraImage>();
    frame->width = 1000;
    frame->height = 20'000;
    frame->pixels.resize(std::size_t{1000} * 20'000 * 4);
    for (std::uint32_t y = 0; y < 20'000; ++y)
        for (std::uint32_t x = 0; x < 1000; ++x) {
            std::uint8_t* p = frame->pixels.data() + (std::size_t{y} * 1000 + x) * 4;
            // Alternating rows expose plain sampling: a cell is 50 rows high, so the first rows of
            // the cells are 0, 50, 100 and so on, all even, and picking them would give 0
            // everywhere instead of 100.
            p[0] = p[1] = p[2] = y % 2 ? 200 : 0;
        }
    const LongDocument doc{{{frame, {0, 0, 1000, 20'000}, 0, 0}}, {}, 1000, 20'000, false};
    const auto out = render_long_side_preview(doc, {0, 0, 1000, 20'000}, 200, 400);
    ASSERT_TRUE(out);
    // Reads the first channel of every 97th pixel, enough to spread over the 80,000 output pixels;
    // the tolerance of 1 allows for the approximate sums.
    for (std::size_t i = 0; i < out->pixels.size(); i += 4 * 97) EXPECT_NEAR(out->pixels[i], 100, 1) << i;
}

}  // namespace
}  // namespace brivanta::long_clip
