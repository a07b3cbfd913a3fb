#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_duplicate.hpp"
#include "pin_window/pin_output.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_steps.hpp"

namespace brivanta::pin_window {
namespace {

const platform::PhysicalRect kWork{0, 0, 1920, 1040};

TEST(PinSizingTest, ZoomLimitsAndWindowSizes) {
    EXPECT_FLOAT_EQ(clamp_pin_zoom(100, 100, 6.0f), 5.0f);
    EXPECT_FLOAT_EQ(clamp_pin_zoom(100, 100, 0.00001f), kMinPinZoom);
    EXPECT_FLOAT_EQ(clamp_pin_zoom(100, 100, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_FLOAT_EQ(clamp_pin_zoom(8192, 100, 4.0f), 2.0f);
    EXPECT_EQ(scaled_pin_window_size(true, 10, 10, 1.0f), (PinSize{10, 10}));
    EXPECT_EQ(scaled_pin_window_size(false, 10, 10, 1.0f), (PinSize{24, 24}));
    EXPECT_EQ(scaled_pin_window_size(false, 300, 41, 1.5f), (PinSize{450, 62}));
    EXPECT_EQ(scaled_pin_window_size(true, 16000, 10, 2.0f), (PinSize{16384, 20}));
}

TEST(PinSizingTest, InitialSizing) {
    // An exact placement keeps the capture's pixels one to one.
    auto exact = initial_pin_sizing(10, 10, 1.0f, kWork, true, std::nullopt);
    EXPECT_TRUE(exact.exact);
    EXPECT_EQ(exact.size, (PinSize{10, 10}));
    // A side beyond 16384 limits the zoom to the work-area fit.
    auto wide = initial_pin_sizing(20000, 1000, 1.0f, kWork, false, std::nullopt);
    EXPECT_LE(wide.zoom, 16384.0f / 20000.0f);
    EXPECT_LE(wide.zoom, (1920.0f - 32.0f) / 20000.0f + 1e-6f);
    // A restored window keeps its stored size and the requested zoom.
    auto restored = initial_pin_sizing(400, 300, 1.25f, kWork, false, platform::PhysicalRect{5, 6, 500, 375});
    EXPECT_EQ(restored.size, (PinSize{500, 375}));
    EXPECT_FLOAT_EQ(restored.zoom, 1.25f);
    EXPECT_FALSE(restored.exact);
    // A small stored window that is the exact size keeps exact sizing.
    auto small = initial_pin_sizing(10, 12, 1.0f, kWork, false, platform::PhysicalRect{0, 0, 10, 12});
    EXPECT_TRUE(small.exact);
    EXPECT_EQ(small.size, (PinSize{10, 12}));
}

TEST(PinSizingTest, FitToWorkAreaCentres) {
    const auto fit = fit_pin_to_work_area(3000, 1000, false, {100, 50, 1600, 900});
    EXPECT_FLOAT_EQ(fit.zoom, (1600.0f - 32.0f) / 3000.0f);
    EXPECT_EQ(fit.rect.width, 1568);
    EXPECT_EQ(fit.rect.height, 523);
    EXPECT_EQ(fit.rect.x, 100 + 16);
    EXPECT_EQ(fit.rect.y, 50 + (900 - 523) / 2);
    // A small image is never enlarged.
    EXPECT_FLOAT_EQ(fit_pin_to_work_area(200, 100, false, kWork).zoom, 1.0f);
}

TEST(PinStepsTest, OpacityAndZoomSteps) {
    EXPECT_EQ(step_opacity_coarse(255, -1), 230);
    EXPECT_EQ(step_opacity_coarse(26, -1), 26);
    EXPECT_EQ(step_opacity_coarse(255, 1), 255);
    EXPECT_EQ(step_opacity_fine(128, 1), 130);
    EXPECT_EQ(step_opacity_fine(26, -5), 26);
    EXPECT_FLOAT_EQ(step_zoom_coarse(1.23f, 1), 1.3f);
    EXPECT_FLOAT_EQ(step_zoom_coarse(1.23f, -1), 1.2f);
    EXPECT_FLOAT_EQ(step_zoom_fine(1.234f, 1), 1.24f);
    EXPECT_FLOAT_EQ(step_zoom_fine(1.234f, -1), 1.23f);
    EXPECT_FLOAT_EQ(step_zoom_coarse(5.0f, 1000), 5.0f);
    EXPECT_FLOAT_EQ(step_zoom_coarse(0.2f, -1000), 0.1f);
    EXPECT_FLOAT_EQ(step_zoom_fine(0.3f, -1000), 0.1f);
    EXPECT_FLOAT_EQ(step_zoom_coarse(std::numeric_limits<float>::quiet_NaN(), 1), 1.1f);
    EXPECT_FLOAT_EQ(step_zoom_coarse(-3.0f, -1), 0.9f);
    EXPECT_FLOAT_EQ(step_zoom_coarse(0.05f, -1), 0.05f);
}

TEST(PinStepsTest, CornerZones) {
    EXPECT_EQ(pin_corner_zone(8, 8, 300, 200, false), 1);
    EXPECT_EQ(pin_corner_zone(292, 192, 300, 200, false), 0);
    EXPECT_EQ(pin_corner_zone(9, 8, 300, 200, false), 5);
    EXPECT_EQ(pin_corner_zone(8, 8, 300, 200, true), 5) << "no corner while the annotation chrome shows";
}

// The content point under the anchor keeps its screen position; checked against the plain
// computation screen = origin + content × scale with an off-centre anchor on a non-square image.
TEST(PinStepsTest, ZoomAboutPointKeepsTheContentPointStill) {
    const platform::PhysicalRect window{100, 200, 300, 150};  // 300 × 150 shows 200 × 100 at 1.5
    const double ax = 60, ay = 30;                             // content point (40, 20)
    ZoomAnchorMemory memory;
    const auto rect = zoom_rect_about_point(memory, window, 200, 100, 400, 200, ax, ay);
    EXPECT_EQ(rect.width, 400);
    EXPECT_EQ(rect.height, 200);
    // Content (40, 20) at scale 2 lies at window (80, 40): the screen point (160, 230) stays.
    EXPECT_EQ(rect.x + 80, 160);
    EXPECT_EQ(rect.y + 40, 230);
    // Zooming back returns to the starting origin.
    const auto back = zoom_rect_about_point(memory, rect, 200, 100, 300, 150, 80, 40);
    EXPECT_EQ(back, window);
}

// Steps about the window's centre: each new origin is rounded, so the centre's screen point
// moves by up to half a pixel per step; the memory keeps the unrounded point, and steps up and
// down again end where they began. Also for a pointer that stays put (an anchor off the pixel
// grid, as a 150 % display gives).
TEST(PinStepsTest, ZoomStepsAboutOneAnchorDoNotDrift) {
    const platform::PhysicalRect start{100, 200, 51, 64};
    const float zooms[] = {1.1f, 1.2f, 1.3f, 1.2f, 1.1f, 1.0f};
    const auto size_at = [](float z) {
        return std::pair{static_cast<std::uint32_t>(std::lround(51 * z)), static_cast<std::uint32_t>(std::lround(64 * z))};
    };
    platform::PhysicalRect rect = start;
    ZoomAnchorMemory memory;
    for (const float z : zooms) {
        const auto [width, height] = size_at(z);
        rect = zoom_rect_about_point(memory, rect, 51, 64, width, height, rect.width / 2.0, rect.height / 2.0);
    }
    EXPECT_EQ(rect, start) << "about the centre";
    const double pointer_x = 127.5, pointer_y = 231.5;
    rect = start;
    memory = {};
    for (const float z : zooms) {
        const auto [width, height] = size_at(z);
        rect = zoom_rect_about_point(memory, rect, 51, 64, width, height, pointer_x - rect.x, pointer_y - rect.y);
    }
    EXPECT_EQ(rect, start) << "about the pointer";
}

TEST(PinStepsTest, ZoomAnchorNames) {
    EXPECT_EQ(pin_zoom_anchor_label(PinAction::with_small(PinCode::SetWheelAnchor, 0).anchor()).zh, "图片左上角");
    EXPECT_EQ(pin_zoom_anchor_label(PinAction::with_small(PinCode::SetWheelAnchor, 1).anchor()).en, "Pointer");
    EXPECT_EQ(pin_zoom_anchor_label(PinAction::with_small(PinCode::SetWheelAnchor, 7).anchor()).zh, "图片中心")
        << "any other value is the centre";
}

// The copy's placement tells a later clipboard pin where the image stood and at what scale.
TEST(PinSizingTest, CopyPlacementCentresTheImageAtItsShownScale) {
    using clipboard::ExactPlacement;
    const struct {
        const char* name;
        float zoom;
        platform::PhysicalRect window;
        std::uint32_t width, height;
        clipboard::ClipboardPlacement want;
    } cases[] = {
        // Zoomed to 200 %, the export is 240 × 160: it stands at scale 1 over the whole window.
        {"enlarged", 2.0f, {100, 50, 240, 160}, 240, 160, ExactPlacement{100, 50, 1.0F}},
        // Shrunk to 50 %: the 120 × 80 export stands at that scale, 60 × 40 on the 60 × 40 window.
        {"shrunk", 0.5f, {-30, 700, 60, 40}, 120, 80, ExactPlacement{-30, 700, 0.5F}},
        // An odd margin rounds toward the window's top-left, on each axis alike.
        {"odd margin", 1.0f, {0, 0, 125, 84}, 120, 79, ExactPlacement{2, 2, 1.0F}},
        {"zoom 0", 0.0f, {0, 0, 10, 10}, 10, 10, std::monostate{}},
        {"zoom NaN", std::numeric_limits<float>::quiet_NaN(), {0, 0, 10, 10}, 10, 10, std::monostate{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pin_copy_placement(c.zoom, c.window, c.width, c.height), c.want);
    }
}

TEST(PinSizingTest, ADuplicateOpensBesideItsPinUnlessThatLeavesTheScreenRange) {
    const auto beside = duplicate_pin_origin({100, 200, 50, 50});
    ASSERT_TRUE(beside);
    EXPECT_EQ(*beside, (std::pair<std::int32_t, std::int32_t>{124, 224}));
    EXPECT_TRUE(duplicate_pin_origin({2147483623, -2147483647 - 1, 1, 1}));
    auto x = duplicate_pin_origin({2147483624, 0, 1, 1});
    ASSERT_FALSE(x);
    EXPECT_EQ(x.error().message().zh, "复制贴图横坐标溢出");
    auto y = duplicate_pin_origin({0, 2147483647, 1, 1});
    ASSERT_FALSE(y);
    EXPECT_EQ(y.error().message().zh, "复制贴图纵坐标溢出");
}

TEST(PinSizingTest, PresentingFirstNeedsARectangleInRangeAndNoSwitch) {
    const core::Environment plain;
    EXPECT_TRUE(present_first_target({10, 20, 300, 200}, plain));
    EXPECT_FALSE(present_first_target({10, 20, 0, 200}, plain));
    EXPECT_FALSE(present_first_target({2147483000, 0, 1000, 10}, plain));
    // Any value of the switch, an empty one too, places first.
    EXPECT_FALSE(present_first_target({10, 20, 300, 200}, {.pin_zoom_place_first = ""}));
}

} // namespace
} // namespace brivanta::pin_window
