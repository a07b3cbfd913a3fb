#include "long_clip/clip_navigation.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_clip {
namespace {

TEST(ClipNavigation, MapScrollsWithTheViewAndTheRulerShowsTheWhole) {
    // A 360-px-wide, 12,000-px-long clip in a 116 × 600 navigation, the view showing clipped
    // 3,000 … 3,700: the map at 116 / 360 is 3,866.7 long and scrolls; the ruler is 600 long.
    const NavigationScroll map = clip_navigation_scroll(false, 600, 116, 12'000, 360, 3'000, 700);
    const float s = 116.0f / 360;
    EXPECT_FLOAT_EQ(map.scale, s);
    EXPECT_FLOAT_EQ(map.centring, 0);
    const float fraction = 3'000.0f / 11'300;
    EXPECT_FLOAT_EQ(map.content_offset, (12'000 * s - 600) * fraction);
    EXPECT_FLOAT_EQ(map.indicator_length, 600 * 700.0f / 12'000);
    EXPECT_FLOAT_EQ(map.indicator_start, (600 - map.indicator_length) * fraction);
    const NavigationScroll ruler = clip_navigation_scroll(true, 600, 14, 12'000, 360, 3'000, 700);
    EXPECT_FLOAT_EQ(ruler.scale, 0.05f);
    EXPECT_FLOAT_EQ(ruler.content_offset, 0);
    EXPECT_FLOAT_EQ(ruler.indicator_length, 35);
    EXPECT_FLOAT_EQ(navigation_to_clipped(ruler, 300), 6'000);
    // A short clip is centred on the map and its indicator never falls below 18 px.
    const NavigationScroll short_map = clip_navigation_scroll(false, 600, 116, 1'000, 360, 0, 10);
    EXPECT_FLOAT_EQ(short_map.centring, (600 - 1'000 * s) / 2);
    EXPECT_FLOAT_EQ(short_map.indicator_length, 18);
    EXPECT_FLOAT_EQ(short_map.indicator_start, short_map.centring);
    EXPECT_FLOAT_EQ(navigation_to_clipped(short_map, short_map.centring + 100 * s), 100);
}

}  // namespace
}  // namespace brivanta::long_clip
