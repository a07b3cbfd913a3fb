/*
 * Paints parts that stay put onto frames of a scrolling page and checks that they are told apart
 * from the content that moves. For header and footer bands, detect_static_chrome compares two
 * frames and keeps its findings in a state that is carried from call to call. For a button over
 * the content, find_floating_rows needs the displacement between the two grey frames and keeps no
 * state here.
 */
#include "long_clip/stitch_content.hpp"

#include <gtest/gtest.h>

#include "long_clip/long_frame.hpp"
#include "long_clip/scrolled_page.hpp"
#include "long_clip/stitch_floating.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

// A frame of the page at `top` with its first `header` and last `footer` rows painted in a
// fixed colour that does not scroll.
image::BgraImage framed(const ScrolledPage& page, std::uint32_t top, std::uint32_t rows, std::uint32_t header,
                        std::uint32_t footer) {
    image::BgraImage f = *page.frame(top, rows);
    for (std::uint32_t y = 0; y < rows; ++y) {
        // Adding the footer to y, rather than subtracting it from rows, keeps the unsigned
        // arithmetic from wrapping.
        if (y >= header && y + footer < rows) continue;
        for (std::uint32_t x = 0; x < f.width; ++x) {
            std::uint8_t* p = f.pixels.data() + (static_cast<std::size_t>(y) * f.width + x) * 4;
            // The colour depends only on the position within the frame, never on `top`, so two
            // frames of the same page carry identical bands. The row value wraps at 256.
            p[0] = static_cast<std::uint8_t>(30 + x % 50), p[1] = 60, p[2] = static_cast<std::uint8_t>(y);
        }
    }
    return f;
}

TEST(StaticChrome, FindsAndNarrowsAFixedHeader) {
    const auto page = ScrolledPage::make(120, 1000);
    StaticChromeState state;
    const auto window = detect_static_chrome(framed(page, 0, 300, 60, 0), framed(page, 40, 300, 60, 0), false, state);
    ASSERT_TRUE(window);
    // The content window starts 2 rows inside the 60-row band, at 58, and takes the remaining 300
    // − 58 = 242 rows. The band itself still reports 60.
    EXPECT_EQ(*window, (ContentWindow{0, 58, 120, 242}));
    ASSERT_TRUE(state.bands);
    EXPECT_EQ(state.bands->leading, 60u);

    // The header later looks thinner: the band shrinks and stays shrunk.
    detect_static_chrome(framed(page, 40, 300, 40, 0), framed(page, 90, 300, 40, 0), false, state);
    EXPECT_EQ(state.bands->leading, 40u);
    detect_static_chrome(framed(page, 90, 300, 60, 0), framed(page, 150, 300, 60, 0), false, state);
    EXPECT_EQ(state.bands->leading, 40u);
    // The window follows the narrowed band with the same 2 rows of slack: 40 − 2 = 38.
    EXPECT_EQ(state.window->axis_start, 38u);
}

TEST(StaticChrome, IgnoresThinBandsAndIdenticalFrames) {
    const auto page = ScrolledPage::make(120, 1000);
    StaticChromeState state;
    // Bands of 5 and 6 rows are too thin to count as chrome.
    EXPECT_FALSE(detect_static_chrome(framed(page, 0, 300, 5, 6), framed(page, 40, 300, 5, 6), false, state));
    const auto same = framed(page, 0, 300, 60, 0);
    // When nothing moved, the whole frame stands still and the header cannot be told from the
    // content.
    EXPECT_FALSE(detect_static_chrome(same, same, false, state));
    EXPECT_FALSE(state.bands);
}

TEST(FloatingRows, StaticButtonOverScrollingContent) {
    const auto page = ScrolledPage::make(200, 1000);
    const std::uint32_t rows = 240;
    // The button keeps its place in the frame, rows 150 to 189, while the page beneath moves with
    // `top`.
    const auto button = [&](std::uint32_t top) {
        image::BgraImage f = *page.frame(top, rows);
        for (std::uint32_t y = 150; y < 190; ++y)
            for (std::uint32_t x = 120; x < 160; ++x) {
                std::uint8_t* p = f.pixels.data() + (static_cast<std::size_t>(y) * f.width + x) * 4;
                p[0] = 20, p[1] = 200, p[2] = 90;
            }
        return grey_lines_of(f, false)->bytes;
    };
    const auto previous = button(0);
    const auto next = button(30);
    // The button's rows come back widened by 4 on each side: 150 − 4 = 146 and 190 + 4 = 194, the
    // end being exclusive.
    EXPECT_EQ(find_floating_rows(previous, next, 200, rows, 0, 0, 30), (std::vector<LineInterval>{{146, 194}}));
    // Without a displacement, content stands as still as the button, so no rows are reported.
    EXPECT_EQ(find_floating_rows(previous, next, 200, rows, 0, 0, 0), std::vector<LineInterval>{});
    EXPECT_EQ(find_floating_rows(previous, next, 200, rows, 0, 300, 30), std::vector<LineInterval>{});
}

}  // namespace
}  // namespace brivanta::long_clip
