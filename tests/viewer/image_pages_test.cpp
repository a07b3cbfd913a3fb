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
        ASSERT_EQ(decoded->width, 4 + page);
        ASSERT_EQ(decoded->height, 3u);
        // B, G, R, A of the white corner and of the pixel after it.
        const auto& px = decoded->pixels.pixels;
        EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 8)),
                  (std::vector<std::uint8_t>{255, 255, 255, 255, page_fixture::page_blue(page), page_fixture::page_green(page),
                                             page_fixture::page_red(page), 255}))
            << page;
    }
    EXPECT_FALSE(document.read(5, 0, {}));
}

TEST(ImagePages, ASinglePageFileHasNoPagesToTurn) {
    auto single = PageDocument::open(page_fixture::multipage_tiff(1, 4, 3), {});
    ASSERT_TRUE(single);
    EXPECT_FALSE(*single);
    auto png = PageDocument::open(image::testing::png_file(image::testing::pattern_image(3, 2)), {});
    ASSERT_TRUE(png);
    EXPECT_FALSE(*png);
}

}  // namespace
}  // namespace brivanta::viewer
