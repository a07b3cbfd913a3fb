/*
 * Checks when should_coalesce_middle_frame lets the middle of three frames go, using windows of
 * one synthetic page at known scroll offsets, and that bad input or a spent time budget keeps it.
 */
#include "long_clip/long_frame_coalesce.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using testing::ScrolledPage;

TEST(FrameCoalescing, OnlyAMiddleFrameOfOneUniformScrollGoes) {
    const auto page = ScrolledPage::make(100, 800);
    const auto at = [&](std::uint32_t top) { return *page.frame(top, 200); };
    auto caret = at(110);
    // Row 50 of this frame is page row 160, which the older frame shows at row 60 and the newer
    // one at row 40. Changing one blue byte there gives the middle frame content that neither
    // neighbour has.
    caret.pixels[(static_cast<std::size_t>(50) * 100 + 7) * 4] ^= 0x55;
    struct Case {
        const char* what;
        image::BgraImage a, b, c;
        bool coalesce;
    };
    const Case cases[] = {
        {"steady scroll", at(100), at(110), at(120), true},
        {"steady scroll back", at(120), at(110), at(100), true},
        {"three equal frames", at(100), at(100), at(100), true},
        {"flicker", at(100), at(110), at(100), false},
        {"middle frame with a blinking caret", at(100), caret, at(120), false},
        {"middle frame past the newest", at(100), at(125), at(120), false},
        {"sideways content", *page.sideways_frame(0, 200), *page.sideways_frame(10, 200), *page.sideways_frame(20, 200), false},
    };
    for (const Case& c : cases) EXPECT_EQ(should_coalesce_middle_frame(c.a, c.b, c.c), c.coalesce) << c.what;
}

TEST(FrameCoalescing, KeepsTheFrameOnBrokenInputOrAnExhaustedBudget) {
    const auto page = ScrolledPage::make(100, 800);
    const auto a = *page.frame(100, 200);
    const auto b = *page.frame(110, 200);
    const auto c = *page.frame(120, 200);
    auto short_c = c;
    short_c.pixels.pop_back();
    EXPECT_FALSE(should_coalesce_middle_frame(a, b, short_c));
    // A clock that moves 1 ms a reading runs the 8 ms budget out midway.
    auto now = std::chrono::steady_clock::time_point{};
    const CoalesceBudget slow([&now] { return now += std::chrono::milliseconds(1); });
    // These three frames are the steady scroll that coalesces in the table above, so only the
    // clock can turn the answer to false.
    EXPECT_FALSE(should_coalesce_middle_frame(a, b, c, slow));
}

}  // namespace
}  // namespace brivanta::long_clip
