/*
 * Checks how PageDocument turns the bytes of a TIFF or an icon file into separately readable
 * pages. Each test builds its file in memory, opens it, and compares the page count, the starting
 * index and the decoded pixels with what went into the file. Opening has three outcomes: an error,
 * success with nothing inside, or success with a document, so the tests check both layers before
 * they dereference twice.
 */
#include "viewer/image_pages.hpp"

#include <gtest/gtest.h>

#include "image/decode_corpus.hpp"
#include "viewer/page_fixture.hpp"

namespace brivanta::viewer {
namespace {

TEST(ImagePages, TurnsToEveryPageOfAMultipageTiff) {
    auto opened = PageDocument::open(page_fixture::multipage_tiff(5, 4, 3), {});
    ASSERT_TRUE(opened) << opened.error().message().en;
    ASSERT_TRUE(*opened);
    const PageDocument& document = **opened;
    EXPECT_EQ(document.kind(), PageKind::Tiff);
    EXPECT_EQ(document.count(), 5u);
    EXPECT_EQ(document.first_index(), 0u);
    for (std::uint32_t page = 0; page < 5; ++page) {
        auto decoded = document.read(page, 0, {});
        ASSERT_TRUE(decoded) << page << ": " << decoded.error().message().en;
        // Each page is one pixel wider than the one before, so page 3 is 7 × 3 and a wrong page
        // shows up by its size alone.
        ASSERT_EQ(decoded->width, 4 + page);
        ASSERT_EQ(decoded->height, 3u);
        // B, G, R, A of the white corner and of the pixel after it.
        const auto& px = decoded->pixels.pixels;
        EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 8)),
                  (std::vector<std::uint8_t>{255, 255, 255, 255, page_fixture::page_blue(page), page_fixture::page_green(page),
                                             page_fixture::page_red(page), 255}))
            << page;
    }
    // Indices start at 0, so 5 is the first one past the end.
    EXPECT_FALSE(document.read(5, 0, {}));
}

// An icon file of PNG-coded sizes, each entry as the directory layout puts it (16 bytes: width,
// height, colours, reserved, planes, bit count, payload size, payload offset).
std::vector<std::uint8_t> icon_file(const std::vector<image::BgraImage>& sizes) {
    std::vector<std::vector<std::uint8_t>> payloads;
    for (const auto& size : sizes) payloads.push_back(image::testing::png_file(size));
    std::vector<std::uint8_t> out = {0, 0, 1, 0, static_cast<std::uint8_t>(sizes.size()), 0};
    // Payloads start after the 6-byte header and the whole directory: three sizes give 6 + 16 * 3
    // = 54.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto length = static_cast<std::uint32_t>(payloads[i].size());
        out.insert(out.end(), {static_cast<std::uint8_t>(sizes[i].width), static_cast<std::uint8_t>(sizes[i].height), 0, 0, 1, 0, 32, 0});
        for (const std::uint32_t v : {length, offset})
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        offset += length;
    }
    // The payloads must follow in directory order, because the offsets above were summed in that
    // order.
    for (const auto& payload : payloads) out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST(ImagePages, ShowsTheLargestSizeOfAnIconFirstAndEverySizeOnRequest) {
    const std::vector<image::BgraImage> sizes = {image::testing::pattern_image(16, 16, true),
                                                 image::testing::pattern_image(48, 48, true),
                                                 image::testing::pattern_image(32, 32, true)};
    auto opened = PageDocument::open(icon_file(sizes), {});
    ASSERT_TRUE(opened) << opened.error().message().en;
    ASSERT_TRUE(*opened);
    const PageDocument& document = **opened;
    EXPECT_EQ(document.kind(), PageKind::Ico);
    EXPECT_EQ(document.count(), 3u);
    // The 48 × 48 entry is second in the directory. Pages keep the file's order and just the
    // starting index points at the largest.
    EXPECT_EQ(document.first_index(), 1u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        auto decoded = document.read(i, 0, {});
        ASSERT_TRUE(decoded) << i << ": " << decoded.error().message().en;
        EXPECT_EQ(decoded->pixels.width, sizes[i].width);
        EXPECT_EQ(decoded->pixels.pixels, sizes[i].pixels) << i;
    }
}

TEST(ImagePages, ASinglePageFileHasNoPagesToTurn) {
    // One page is a success holding no document, not an error.
    auto single = PageDocument::open(page_fixture::multipage_tiff(1, 4, 3), {});
    ASSERT_TRUE(single);
    EXPECT_FALSE(*single);
    auto png = PageDocument::open(image::testing::png_file(image::testing::pattern_image(3, 2)), {});
    ASSERT_TRUE(png);
    EXPECT_FALSE(*png);
}

}  // namespace
}  // namespace brivanta::viewer
