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
