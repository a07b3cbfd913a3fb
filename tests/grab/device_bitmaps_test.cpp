#include <gtest/gtest.h>

#include "grab/device_bitmaps.hpp"

namespace brivanta::grab {
namespace {

TEST(CacheGaps, CoverExactlyWhatNoMonitorCovers) {
    struct Case { const char* name; std::uint32_t w, h; std::vector<ScreenRect> rects; std::vector<ScreenRect> want; };
    const Case cases[] = {
        {"fixture layout", 480, 320, {{0, 0, 120, 320}, {120, 60, 360, 260}}, {{120, 0, 360, 60}}},
        {"side by side", 200, 100, {{0, 0, 100, 100}, {100, 0, 100, 100}}, {}},
        {"different heights", 200, 100, {{0, 0, 100, 100}, {100, 0, 100, 40}}, {{100, 40, 100, 60}}},
        {"hole between", 300, 10, {{0, 0, 100, 10}, {200, 0, 100, 10}}, {{100, 0, 100, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan_cache_gaps(c.w, c.h, c.rects), c.want);
    }
}

TEST(FixturePixel, FollowsThePatternWithNonNegativeRemainders) {
    // (0, 0): blue 97 + 30, green 503 mod 151 + 40, red 701 mod 131 + 50.
    EXPECT_EQ(fixture_pixel(0, 0), 0xff000000u | (46u + 50) << 16 | (50u + 40) << 8 | (97u + 30));
    // (-100, 0): blue ((-3) mod 171) + 30 = 168 + 30.
    EXPECT_EQ(fixture_pixel(-100, 0) & 0xff, 198u);
}

}  // namespace
}  // namespace brivanta::grab
