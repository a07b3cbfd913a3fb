/*
 * Pins down the small calculations a capture session relies on, giving each one plain values and
 * no window or screen. The cases lean towards the edges: null handles, layouts of unequal length,
 * records of the wrong type, NaN and infinite coordinates, and results too large for an integer.
 * The routines that return an optional refuse bad input with an empty result, whereas
 * logical_to_physical always gives a number.
 */
#include "capture/session_routines.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

TEST(SessionRoutines, TheForegroundIsOneOfTwoWindowsOnlyWhenThereIsOne) {
    EXPECT_TRUE(foreground_is_one_of(5, 0, 5));
    EXPECT_TRUE(foreground_is_one_of(5, 5, 9));
    EXPECT_FALSE(foreground_is_one_of(5, 0, 0));  // both null, a foreground window present
    EXPECT_FALSE(foreground_is_one_of(0, 0, 0));
    EXPECT_FALSE(foreground_is_one_of(5, 6, 7));
}

TEST(SessionRoutines, ScreenLayoutsDifferAtTheFirstChangedScreen) {
    const std::vector<core::DesktopRect> frozen{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    auto moved = frozen;
    EXPECT_FALSE(screen_layout_differs(frozen, moved));
    moved[1].height = 1023;
    EXPECT_TRUE(screen_layout_differs(frozen, moved));
    moved = frozen;
    moved.pop_back();
    EXPECT_FALSE(screen_layout_differs(frozen, moved));  // only the common screens compare
    moved[0].x = -1;
    EXPECT_TRUE(screen_layout_differs(frozen, moved));
}

TEST(SessionRoutines, StalePresentsAddOnlyUnsignedValues) {
    EXPECT_EQ(sum_stale_presents({}), 0u);
    std::vector<nlohmann::json> records;
    for (const char* text : {R"({"stale_presents":3})", R"({"stale_presents":-2})", R"({"stale_presents":"4"})",
                             R"({"stale_presents":1.5})", R"({"other":9})", "5", R"({"stale_presents":4})"}) {
        records.push_back(nlohmann::json::parse(text));
    }
    // Only the unsigned integers 3 and 4 count. The negative, text and fractional values, the
    // record without the key and the bare number 5 are passed over without an error.
    EXPECT_EQ(sum_stale_presents(records), 7u);
}

TEST(SessionRoutines, OverlayPointsNeedFiniteValuesAndAPositiveScale) {
    // Scale first, then offset: 10 × 1.5 + 100 = 115 and 20 × 1.5 - 50 = -20.
    EXPECT_EQ(map_overlay_point({10, 20}, 1.5f, {100, -50}), (core::PointF{115, -20}));
    const float nan = std::nanf("");
    EXPECT_FALSE(map_overlay_point({nan, 0}, 1, {0, 0}));
    EXPECT_FALSE(map_overlay_point({0, 0}, 1, {std::numeric_limits<float>::infinity(), 0}));
    EXPECT_FALSE(map_overlay_point({0, 0}, 0, {0, 0}));
    EXPECT_FALSE(map_overlay_point({0, 0}, -1, {0, 0}));
    // The smallest denormal is greater than zero and is still refused, so a plain test for a
    // positive scale would not be enough.
    EXPECT_FALSE(map_overlay_point({0, 0}, std::numeric_limits<float>::denorm_min(), {0, 0}));
}

TEST(SessionRoutines, PointerGeometryRoundsAndClamps) {
    // 10.2 × 1.25 = 12.75 rounds to 13, and the negative value mirrors it. NaN becomes 0, and 3e9
    // is held at the largest 32-bit value because converting it directly would be undefined.
    EXPECT_EQ(logical_to_physical(10.2f, 1.25f), 13);
    EXPECT_EQ(logical_to_physical(-10.2f, 1.25f), -13);
    EXPECT_EQ(logical_to_physical(std::nanf(""), 1.5f), 0);
    EXPECT_EQ(logical_to_physical(3e9f, 1), std::numeric_limits<std::int32_t>::max());
    // The results fit three logical units times the scale, with 3.75 becoming 4.
    EXPECT_EQ(pin_drag_threshold(1.25f), 4);
    EXPECT_EQ(pin_drag_threshold(1.0f), 3);
    EXPECT_EQ(pin_drag_threshold(2.0f), 6);
}

TEST(SessionRoutines, ARedactionPressHitsTheTopmostRegionEdgesIncluded) {
    const std::vector<core::RectF> regions{{0, 0, 100, 50}, {80, 40, 40, 40}};
    // The second region starts at y = 40, so at y = 10 only the first can match.
    EXPECT_EQ(smart_redaction_region_at(regions, {100, 10}, 1), 0u);  // exactly on the right edge
    EXPECT_EQ(smart_redaction_region_at(regions, {90, 45}, 1), 1u);   // both: the later one
    EXPECT_FALSE(smart_redaction_region_at(regions, {130, 10}, 1));
    EXPECT_FALSE(smart_redaction_region_at(regions, {std::nanf(""), 10}, 1));
}

}  // namespace
}  // namespace brivanta::capture
