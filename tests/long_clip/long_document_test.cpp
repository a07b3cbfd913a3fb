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
    for (const image::PixelRect& bad : {image::PixelRect{0, 0, 0, 5}, image::PixelRect{100, 0, 21, 5}, image::PixelRect{0, 390, 5, 11}})
        EXPECT_EQ(render_long_document_region(doc, bad, 5, 5).error().message().zh, "长图预览/输出范围无效或超过像素限额");
    EXPECT_FALSE(render_long_document_region(doc, {0, 0, 10, 10}, 0, 5));
    EXPECT_FALSE(render_long_document_region(doc, {0, 0, 10, 10}, 32'000'001, 1));
}

}  // namespace
}  // namespace brivanta::long_clip
