#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "pin_window/pin_view_utility.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinViewUtility, ScreenRectToViewRect) {
    EXPECT_EQ(screen_rect_to_view_rect(100, 50, 200, 100, 60, 30, 2.0f), (ViewRect{20, 10, 100, 50}));
    EXPECT_EQ(screen_rect_to_view_rect(-40, 7, 30, 9, -100, 1, 1.5f), (ViewRect{40, 4, 20, 6}));
    EXPECT_FALSE(screen_rect_to_view_rect(100, 50, 200, 100, 60, 30, 0.0f));
    EXPECT_FALSE(screen_rect_to_view_rect(100, 50, 200, 100, 60, 30, -1.0f));
    EXPECT_FALSE(screen_rect_to_view_rect(100, 50, 0, 100, 60, 30, 1.0f));
    EXPECT_FALSE(screen_rect_to_view_rect(100, 50, 200, 100, 60, 30, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(screen_rect_to_view_rect(100, 50, 200, 100, std::numeric_limits<double>::infinity(), 30, 1.0f));
}

// A window held at 24 pixels a side around a thinner image pads it instead of stretching it; the
// rectangle agrees with where a pointer maps (an image pixel at the box's left edge is column 0).
TEST(PinViewUtility, AThinImageIsPaddedNotStretched) {
    const struct {
        const char* name;
        std::uint32_t image_width, image_height;
        std::int32_t window_width, window_height;
        std::optional<platform::PhysicalRect> box;
    } cases[] = {
        {"6 x 256 in the 24 x 256 floor", 6, 256, 24, 256, platform::PhysicalRect{9, 0, 6, 256}},
        {"the same at zoom 2", 6, 256, 24, 512, platform::PhysicalRect{6, 0, 12, 512}},
        {"a short, wide one: 300 x 5 in 300 x 24", 300, 5, 300, 24, platform::PhysicalRect{0, 9, 300, 5}},
        {"an odd margin rounds down on the left: 5 x 30 in 24 x 30", 5, 30, 24, 30, platform::PhysicalRect{9, 0, 5, 30}},
        {"a zoomed size off by rounding fills the window", 2400, 1500, 1872, 1170, std::nullopt},
        {"an exact fit fills the window", 120, 80, 120, 80, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = padded_image_rect(c.image_width, c.image_height, c.window_width, c.window_height);
        EXPECT_EQ(box, c.box);
        if (!box) continue;
        const ImagePoint left = window_point_to_image(box->x + 0.5, box->y + 0.5, 1.0f, c.image_width, c.image_height,
                                                      static_cast<std::uint32_t>(c.window_width),
                                                      static_cast<std::uint32_t>(c.window_height), false, std::nullopt);
        EXPECT_GE(left.x, 0);
        EXPECT_LT(left.x, 1);
        EXPECT_GE(left.y, 0);
        EXPECT_LT(left.y, 1);
    }
}

TEST(PinViewUtility, WindowPointToImage) {
    // A 200 × 100 image shown at 1.5 in a 300 × 150 window with window scale 1.25: the logical
    // point (80, 40) is the physical (100, 50), the image pixel (100 / 1.5, 50 / 1.5).
    const ImagePoint p = window_point_to_image(80, 40, 1.25f, 200, 100, 300, 150, false, std::nullopt);
    EXPECT_NEAR(p.x, 100 / 1.5, 1e-9);
    EXPECT_NEAR(p.y, 50 / 1.5, 1e-9);
    // A window wider than the image's aspect centres it: 120 × 100 in 180 × 100 starts at x 30.
    const ImagePoint centred = window_point_to_image(30, 0, 1.0f, 120, 100, 180, 100, false, std::nullopt);
    EXPECT_NEAR(centred.x, 0, 1e-9);
    EXPECT_NEAR(centred.y, 0, 1e-9);
    // In a frame with a 10-pixel shadow margin, 100 × 60 at zoom 2 fills a 240 × 160 window with
    // the picture starting 20 device pixels in: (50, 44) is the image pixel (15, 12).
    selection_finish::SelectionFinishStyle shadow{};
    shadow.shadow = 1;
    shadow.shadow_blur = 10;
    shadow.shadow_opacity = 0.5f;
    shadow.shadow_color = 0xFF000000;
    const ImagePoint framed = window_point_to_image(50, 44, 1.0f, 100, 60, 240, 160, false, shadow);
    EXPECT_NEAR(framed.x, 15, 1e-9);
    EXPECT_NEAR(framed.y, 12, 1e-9);
}

}  // namespace
}  // namespace brivanta::pin_window
