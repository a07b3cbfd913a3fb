/*
 * Checks the first surface's plain arithmetic with numbers worked out by hand: when a press
 * becomes a drag, how a scaled selection and its handles land on device pixels, and how doubles
 * become 64-bit integers. No window is needed. Boxes hold a left, top, right and bottom, with the
 * right and bottom ends excluded.
 */
#include "capture/first_surface_geometry.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

struct DragCase {
    const char* name;
    std::int32_t x1, y1;
    float scale;
    bool want;
};
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Each case moves from 0, 0. The limit is 5 times the scale and must be exceeded: 3, 4 is exactly
// 5 away, while 6, 4 is about 7.2 away and stays under 7.5. An unusable scale counts as a drag
// even without movement.
constexpr DragCase kDragCases[] = {
    {"exactly five is not a drag", 3, 4, 1.0f, false},
    {"beyond five is", 4, 4, 1.0f, true},
    {"scale 1.5 raises the threshold to 7.5", 6, 4, 1.5f, false},
    {"and 8 passes it", 8, 0, 1.5f, true},
    {"scale 0 counts as past", 0, 0, 0.0f, true},
    {"negative zero counts as past", 0, 0, -0.0f, true},
    {"NaN counts as past", 0, 0, kNan, true},
    {"infinity counts as past", 0, 0, std::numeric_limits<float>::infinity(), true},
};

TEST(FirstSurfaceGeometry, DragThresholdIsStrictAndScaled) {
    for (const auto& c : kDragCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(moved_past_drag_threshold(0, 0, c.x1, c.y1, c.scale), c.want);
    }
    // The distance is computed without 32-bit overflow.
    EXPECT_TRUE(moved_past_drag_threshold(std::numeric_limits<std::int32_t>::min(), 0,
                                          std::numeric_limits<std::int32_t>::max(), 0, 1.0f));
}

TEST(FirstSurfaceGeometry, SnapScalesAnAsymmetricRect) {
    const auto snapped = snap_scaled_rect({10, 20, 100, 50}, 1.25, 0.0, 0.0);
    // The box rounds outwards: 12.5 goes down to 12 and 137.5 up to 138, while the lower edge, 70
    // * 1.25 = 87.5, becomes 88. The handles below keep the unrounded positions.
    EXPECT_EQ(snapped.box, (DeviceBox{12, 25, 138, 88}));
    EXPECT_DOUBLE_EQ(snapped.handles[1].x, 75.0);  // top middle
    EXPECT_DOUBLE_EQ(snapped.handles[1].y, 25.0);
    EXPECT_DOUBLE_EQ(snapped.handles[3].x, 12.5);  // middle left: x of the left edge, y centred
    EXPECT_DOUBLE_EQ(snapped.handles[3].y, 56.25);
    EXPECT_DOUBLE_EQ(snapped.handles[7].x, 137.5);  // bottom right
    EXPECT_DOUBLE_EQ(snapped.handles[7].y, 87.5);
    // An offset moves every point by its own axis.
    const auto moved = snap_scaled_rect({10, 20, 100, 50}, 1.0, 3.0, -7.0);
    EXPECT_EQ(moved.box, (DeviceBox{13, 13, 113, 63}));
}

TEST(FirstSurfaceGeometry, HandleDiscCoversPixelCentresWithinTheRadius) {
    const Circle circle{10.5, 10.5, 6.0};
    struct RowCase {
        std::int64_t row;
        std::optional<DeviceBox> want;
    };
    const RowCase cases[] = {
        {10, DeviceBox{4, 10, 17, 11}},
        {5, DeviceBox{7, 5, 14, 6}},
        {16, DeviceBox{10, 16, 11, 17}},  // |16.5 − 10.5| = 6: the single centre pixel
        {17, std::nullopt},
        {4, DeviceBox{10, 4, 11, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(circle_row_span(circle, c.row), c.want);
    }
    // A radius of 0 covers nothing, even where the circle's centre lies exactly on a pixel centre.
    EXPECT_EQ(circle_row_span({10.5, 10.5, 0.0}, 10), std::nullopt);

    const auto outer = handle_rows(40.0, 90.0, 0);
    EXPECT_EQ(outer.circle.r, 6.0);
    EXPECT_EQ(outer.first_row, 84);
    EXPECT_EQ(outer.end_row, 96);
    EXPECT_EQ(handle_rows(40.0, 90.0, 2).circle.r, 4.0);
    // The third argument shrinks the radius of 6, and an inset larger than that stops at 0 instead
    // of going negative.
    EXPECT_EQ(handle_rows(40.0, 90.0, 9).circle.r, 0.0);
    EXPECT_EQ(handle_box(40.0, 90.0), (DeviceBox{34, 84, 46, 96}));
}

TEST(FirstSurfaceGeometry, SaturatesOutOfRangeValues) {
    // A plain cast of NaN or of a value out of range is undefined in C++, so each has a set
    // result: 0, or the nearest limit.
    EXPECT_EQ(saturating_i64(std::nan("")), 0);
    EXPECT_EQ(saturating_i64(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_i64(-1e30), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(saturating_i64(-2.0), -2);
}

}  // namespace
}  // namespace brivanta::capture
