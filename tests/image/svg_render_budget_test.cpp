#include "image/svg/render_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brivanta::image {
namespace {

// A layer counts its content's box, each side rounded up and grown by 8 pixels but at most five
// rasters long, at 9 bytes a pixel with a clip path and 4 without; the group the drawing pushes
// is the content's pixels within the raster, a pixel of margin around them.
TEST(SvgRenderBudget, LayersCountTheirGrownBoxCappedAtFiveRasters) {
    struct Case {
        const char* name;
        SvgDeviceBox content;
        bool clip_path;
        std::uint64_t bytes;
        SvgDeviceBox pushed;
    };
    const std::vector<Case> cases = {
        // ⌈10.2⌉ + 8 = 19 by ⌈3.5⌉ + 8 = 12.
        {"small", {20.3, 7.1, 30.5, 10.6, false}, false, 19 * 12 * 4, {19, 6, 32, 12, false}},
        {"small with a clip path", {20.3, 7.1, 30.5, 10.6, false}, true, 19 * 12 * 9, {19, 6, 32, 12, false}},
        // 2000 wide, capped at 5 × 100; 75 high, ⌈75⌉ + 8 = 83 under 5 × 60.
        {"past the raster", {-1000, -5, 1000, 70, false}, false, 500 * 83 * 4, {0, 0, 100, 60, false}},
        // Nothing drawn: no bytes, and a group that clips everything.
        {"nothing drawn", {}, true, 0, {0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgRenderBudget budget(100, 60);
        const auto pushed = budget.add_layer(c.content, c.clip_path);
        ASSERT_TRUE(pushed);
        EXPECT_EQ(budget.layer_bytes(), c.bytes);
        EXPECT_EQ(pushed->empty, c.pushed.empty);
        EXPECT_EQ(pushed->x0, c.pushed.x0);
        EXPECT_EQ(pushed->y0, c.pushed.y0);
        EXPECT_EQ(pushed->x1, c.pushed.x1);
        EXPECT_EQ(pushed->y1, c.pushed.y1);
    }
    SvgRenderBudget both(100, 60);
    ASSERT_TRUE(both.add_layer(cases[0].content, false));
    ASSERT_TRUE(both.add_layer(cases[2].content, true));
    EXPECT_EQ(both.layer_bytes(), std::uint64_t{19 * 12 * 4 + 500 * 83 * 9});
}

} // namespace
} // namespace brivanta::image
