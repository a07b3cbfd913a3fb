/*
 * Pins the geometry and pixel arithmetic behind device-bitmap freezes with tables of literal
 * results. A monitor layout becomes union bounds plus rectangles local to that union, and local
 * rectangles of this kind are what the gap planner takes to find the areas no monitor covers.
 * Refusals are compared by their exact Chinese message, so rewording an error breaks a test here.
 * Expected pixels are worked out by hand rather than by a second copy of the formula.
 */
#include <gtest/gtest.h>

#include "selftest/ddb_self_check.hpp"
#include "grab/device_bitmaps.hpp"

namespace brivanta::grab {
namespace {

TEST(CacheGaps, CoverExactlyWhatNoMonitorCovers) {
    struct Case { const char* name; std::uint32_t w, h; std::vector<core::DesktopRect> rects; std::vector<core::DesktopRect> want; };
    // In the fixture layout the union has 153,600 pixels and the monitors cover 38,400 + 93,600;
    // the single gap of 360 × 60 = 21,600 accounts for the rest.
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
    // A mask of 0xff compares blue alone and 0xff000000 alpha alone, so a row can pin one channel
    // without working out the others.
    struct Case { std::int32_t x, y; std::uint32_t mask, want; };
    const Case cases[] = {
        // blue 97 + 30, green 503 mod 151 + 40, red 701 mod 131 + 50, alpha 255.
        {0, 0, 0xffffffff, 0xff605a7f},
        // Negative positions take the non-negative remainder: ((-1) mod 171) + 30 and ((-3) mod 171) + 30.
        {-98, 0, 0xff, 200},
        {-100, 0, 0xff, 198},
        {-37, 19, 0xff000000, 0xff000000},
        // The sums are taken in 32 bits and wrap at the ends of the coordinate range.
        {2147483647, 2147483647, 0xffffffff, 0xff4e4c8e},
        {-2147483647 - 1, -2147483647 - 1, 0xffffffff, 0xff605a8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(fixture_pixel(c.x, c.y) & c.mask, c.want);
    }
}

// The far corner adds the same bases seen at (0, 0) to its remainders: 35 + 30 = 65 for blue, 114
// + 40 = 154 for green, 93 + 50 = 143 for red.
TEST(DdbReadbackPattern, CornersOfTheSelfCheckImage) {
    EXPECT_EQ(selftest::ddb_readback_pattern_pixel(0, 0), 0xff32281eu);  // R 50, G 40, B 30
    // 4310 mod 171 = 35, 4946 mod 151 = 114, 7822 mod 131 = 93.
    EXPECT_EQ(selftest::ddb_readback_pattern_pixel(479, 319), 0xff000000u | 143u << 16 | 154u << 8 | 65u);
}

TEST(PlanDdbScreens, AcceptsLayoutsUpToTheBudgetAndNamesEachRefusal) {
    struct Case { const char* name; std::vector<core::DesktopRect> monitors; const char* error; };
    // Two 16384 × 2048 monitors stacked hold exactly 268,435,456 bytes.
    const std::vector<core::DesktopRect> full = {{0, 0, 16384, 2048}, {0, 2048, 16384, 2048}};
    // The extra pixel lies inside the first monitor, so the union stays the same. It is still
    // refused, because bytes are summed per monitor and overlap is not deducted: 268,435,456 + 4.
    auto one_pixel_more = full;
    one_pixel_more.push_back({5, 5, 1, 1});
    const Case cases[] = {
        {"exactly 256 MiB", full, nullptr},
        {"one pixel more", one_pixel_more, "DDB 各屏 BGRA 超过 256 MiB"},
        {"no monitor", {}, "DDB 冻结没有活动屏幕"},
        {"union too wide", {{0, 0, 10000, 10}, {10000, 0, 10000, 10}}, "DDB 全局边界溢出"},
        {"right edge past i32", {{2147483000, 0, 1000, 10}}, "DDB 全局边界溢出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = plan_ddb_screens(c.monitors);
        // A null error marks a layout that must be accepted. The byte total below belongs to the
        // one such row, so another accepted row would need its own total.
        if (!c.error) {
            ASSERT_TRUE(plan) << plan.error().message().zh;
            EXPECT_EQ(plan->total_bytes, 268'435'456u);
            continue;
        }
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().message().zh, c.error);
    }
    // Local positions are desktop positions minus the union's corner: 83 - (-37) = 120 and 79 - 19
    // = 60.
    const auto plan = plan_ddb_screens(std::vector<core::DesktopRect>{{-37, 19, 120, 320}, {83, 79, 360, 260}});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->bounds, (core::DesktopRect{-37, 19, 480, 320}));
    EXPECT_EQ(plan->local_rects, (std::vector<core::DesktopRect>{{0, 0, 120, 320}, {120, 60, 360, 260}}));
}

TEST(DeviceNativeCache, RefusesLayoutsItsGapPlanCannotHold) {
    struct Case { const char* name; core::DesktopRect bounds; std::vector<core::DesktopRect> monitors; };
    std::vector<core::DesktopRect> sixty_five;
    // These one-pixel columns tile the 65 × 1 union exactly, which leaves their number as the only
    // ground for refusal.
    for (std::int32_t i = 0; i < 65; ++i) sixty_five.push_back({i, 0, 1, 1});
    const Case cases[] = {
        {"no monitor", {0, 0, 100, 100}, {}},
        {"65 monitors", {0, 0, 65, 1}, sixty_five},
        {"monitor left of the union", {0, 0, 10, 10}, {{-1, 0, 10, 10}}},
        {"monitor below the union", {0, 0, 10, 10}, {{0, 5, 10, 10}}},
        {"empty monitor", {0, 0, 10, 10}, {{0, 0, 10, 10}, {0, 0, 0, 10}}},
        {"right edge past i32", {2147483000, 0, 1000, 10}, {{2147483000, 0, 1000, 10}}},
        {"monitor far right of a negative union", {-10, 0, 10, 10}, {{2147483647, 0, 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan is refused before any bitmap is touched, so the devices need none.
        std::vector<DeviceDdb> devices;
        for (const auto& m : c.monitors) devices.emplace_back(m, nullptr);
        // The call takes the devices by move, which is why the vector is rebuilt for every row.
        const auto freeze = compose_device_native_cache(std::move(devices), c.bounds, 0, 0, 1, false, CaptureSwitches{});
        ASSERT_FALSE(freeze);
        EXPECT_EQ(freeze.error().message().zh, "DDB 缓存空隙的物理边界、区域或几何预算无效");
    }
}

TEST(ScreenIndexAt, EdgesBelongToTheNextRectangleOrNone) {
    const std::vector<core::DesktopRect> rects = {{-100, 0, 100, 50}, {0, 0, 100, 50}};
    struct Case { std::int32_t x, y; std::size_t want; };
    // Right and bottom edges are exclusive: x = -1 is the last column of rectangle 0, and x = 0
    // already belongs to rectangle 1. A point outside both yields 0 as well, so a result of 0 does
    // not prove that the first rectangle was hit.
    for (const auto& c : {Case{-100, 0, 0}, Case{-1, 49, 0}, Case{0, 0, 1}, Case{99, 10, 1}, Case{100, 10, 0},
                          Case{50, 50, 0}, Case{-101, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(screen_index_at(rects, c.x, c.y), c.want);
    }
}

}  // namespace
}  // namespace brivanta::grab
