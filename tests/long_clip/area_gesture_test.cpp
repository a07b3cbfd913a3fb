/*
 * Takes an area drag through its two stages: check_area_gesture validates the press and derives
 * the minimum size, then resolve_area_gesture_rect turns a pointer position into a clamped
 * rectangle. The press and dragged helpers build a start and run both stages, so the drag table
 * needs just pointer deltas and expected rectangles. The remaining tests look mainly at the first
 * stage: the minimum sizes it derives and the message it gives when it refuses a press.
 */
#include "long_clip/area_gesture.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_clip {
namespace {

constexpr core::DesktopRect kScreen{0, 0, 1920, 1080};

// The pointer lies 10 px inside the top-left corner whichever handle is named. That is harmless
// because dragged adds its deltas to this same point, so the offset cancels out. The capture axis
// is vertical unless a test sets horizontal.
AreaGestureStart press(core::DesktopRect area, AreaHandle handle, MoveConstraint constraint = MoveConstraint::Free,
                       core::DesktopRect desktop = kScreen) {
    return {7, area, {area.x + 10, area.y + 10}, handle, constraint, desktop, false, 0};
}

core::DesktopRect dragged(const AreaGestureStart& start, std::int32_t dx, std::int32_t dy) {
    const auto gesture = check_area_gesture(start);
    EXPECT_TRUE(gesture) << gesture.error().message().zh;
    const auto rect = resolve_area_gesture_rect(*gesture, start.pointer.x + dx, start.pointer.y + dy);
    EXPECT_TRUE(rect) << rect.error().message().zh;
    return rect ? *rect : core::DesktopRect{};
}

TEST(AreaGesture, DragsGiveTheClampedArea) {
    const core::DesktopRect area{100, 100, 400, 300};
    struct Case {
        const char* what;
        AreaGestureStart start;
        std::int32_t dx, dy;
        core::DesktopRect expected;
    };
    // Moves clamp to the desktop less the area: 1920 − 400 = 1520 across, 1080 − 300 = 780 down.
    // The left handle holds the right edge at 500, so the 32 px minimum puts x at 468. The last
    // two rows show a budget of 32,000,000 pixels: 16000 × 3000 is 48,000,000, so both sides
    // shrink by √(32/48) ≈ 0.8165, while 16384 × 2000 is 32,768,000 and only the dragged width
    // gives way, to 16000.
    const Case cases[] = {
        {"a running vertical capture keeps x", press(area, AreaHandle::Move, MoveConstraint::Vertical), 50, 40,
         {100, 140, 400, 300}},
        {"and stops at the top", press(area, AreaHandle::Move, MoveConstraint::Vertical), 0, -500, {100, 0, 400, 300}},
        {"and at the bottom", press(area, AreaHandle::Move, MoveConstraint::Vertical), 0, 2000, {100, 780, 400, 300}},
        {"a free move stops at the right", press(area, AreaHandle::Move), 3000, -30, {1520, 70, 400, 300}},
        {"the left handle keeps the right edge", press(area, AreaHandle::Left), 50, 99, {150, 100, 350, 300}},
        {"past the minimum width", press(area, AreaHandle::Left), 1000, 0, {468, 100, 32, 300}},
        {"the top-left corner", press(area, AreaHandle::TopLeft), -30, 20, {70, 120, 430, 280}},
        {"the bottom edge stops at the screen", press(area, AreaHandle::Bottom), 0, 5000, {100, 100, 400, 980}},
        {"a corner over the budget is scaled by the root of the excess",
         press({0, 0, 16000, 1000}, AreaHandle::BottomRight, MoveConstraint::Free, {0, 0, 20000, 5000}), 0, 2000,
         {0, 0, 13063, 2449}},
        {"an edge over the budget keeps the other side",
         press({0, 0, 10000, 2000}, AreaHandle::Right, MoveConstraint::Free, {0, 0, 20000, 3000}), 6384, 0,
         {0, 0, 16000, 2000}},
    };
    for (const auto& c : cases) EXPECT_EQ(dragged(c.start, c.dx, c.dy), c.expected) << c.what;
}

TEST(AreaGesture, TheMinimumAlongTheAxisAddsTheFixedBands) {
    auto start = press({100, 100, 400, 300}, AreaHandle::Bottom);
    start.min_along = 100 + 60 + 64;
    auto gesture = check_area_gesture(start);
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture->min_height, 224);
    EXPECT_EQ(gesture->min_width, 32);
    EXPECT_EQ(dragged(start, 0, -1000), (core::DesktopRect{100, 100, 400, 224}));
    // 20 is below the floor of 64 along the capture axis, so the floor wins. With horizontal set
    // that axis is the width, and the height falls back to the cross-axis minimum of 32.
    start.min_along = 20;
    start.horizontal = true;
    gesture = check_area_gesture(start);
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture->min_width, 64);
    EXPECT_EQ(gesture->min_height, 32);
}

TEST(AreaGesture, RefusalsAtThePress) {
    const core::DesktopRect area{100, 100, 400, 300};
    struct Case {
        AreaGestureStart start;
        const char* zh;
    };
    auto no_id = press(area, AreaHandle::Move);
    no_id.gesture_id = 0;
    // The capture is vertical here, so a Horizontal constraint contradicts it even though the
    // handle is a plain Move.
    auto wrong_axis = press(area, AreaHandle::Move, MoveConstraint::Horizontal);
    auto long_bands = press(area, AreaHandle::Move);
    // One more than 16'384, the longest side an area may have, so no area could hold the bands and
    // the content.
    long_bands.min_along = 16'385;
    const Case cases[] = {
        {no_id, "长截图选区手势 ID 无效"},
        {press(area, AreaHandle::Right, MoveConstraint::Vertical), "运行中的长截图只允许沿采集轴移动选区"},
        {wrong_axis, "长截图移动约束与采集方向不一致"},
        {long_bands, "固定边带与可滚动内容超过选区边长上限"},
        {press({100, 100, 0, 300}, AreaHandle::Move), "长截图物理选区为空或端点溢出"},
        {press({-1, 100, 400, 300}, AreaHandle::Move), "长截图选区不满足桌面范围、最小尺寸或像素预算"},
        {press({100, 100, 400, 40}, AreaHandle::Move), "长截图选区不满足桌面范围、最小尺寸或像素预算"},
    };
    for (const auto& c : cases) {
        const auto gesture = check_area_gesture(c.start);
        ASSERT_FALSE(gesture) << c.zh;
        EXPECT_EQ(gesture.error().message().zh, c.zh);
    }
}

}  // namespace
}  // namespace brivanta::long_clip
