#include <gtest/gtest.h>

#include <cmath>

#include "pin_window/pin_shadow_geometry.hpp"

namespace brivanta::pin_window {
namespace {

const PhysicalRect kDesktop{0, 0, 1000, 800};

// The glow's formula written out again, for a point at distance d outside a square content.
std::uint8_t expected_alpha(double d, double extent, double owner_alpha) {
    const double u = std::min(d / extent, 1.0);
    return static_cast<std::uint8_t>(std::lround(owner_alpha * 92.0 * std::pow(1 - u, 3) * (1 + 2 * u) / 255.0));
}

TEST(PinShadowGeometry, ExtentFollowsTheDpi) {
    for (auto [dpi, extent] : {std::pair{96u, 10}, {120u, 13}, {144u, 15}, {192u, 20}, {48u, 5}}) {
        EXPECT_EQ(pin_shadow_extent(dpi), extent) << dpi;
    }
}

TEST(PinShadowGeometry, EdgesAroundSquareAndRoundedContent) {
    const PhysicalRect window{100, 50, 300, 200};
    auto square = shadow_content(window, std::nullopt);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->corner, 0);
    auto plan = plan_shadow_edges(true, *square, 10, kDesktop);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->edges[0], (PhysicalRect{90, 40, 320, 10}));
    EXPECT_EQ(plan->edges[1], (PhysicalRect{90, 250, 320, 10}));
    EXPECT_EQ(plan->edges[2], (PhysicalRect{90, 50, 10, 200}));
    EXPECT_EQ(plan->edges[3], (PhysicalRect{400, 50, 10, 200}));
    EXPECT_EQ(plan->bytes, (320u * 10 * 2 + 10u * 200 * 2) * 4);

    // A radius of 12 reaches C = 13 pixels into the content with the top and bottom edges.
    auto rounded = shadow_content(window, ShadowOutline{0, 0, 300, 200, 12});
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->corner, 13);
    ASSERT_TRUE(rounded->shape);
    auto rounded_plan = plan_shadow_edges(true, *rounded, 10, kDesktop);
    ASSERT_TRUE(rounded_plan);
    EXPECT_EQ(rounded_plan->edges[0], (PhysicalRect{90, 40, 320, 23}));
    EXPECT_EQ(rounded_plan->edges[1], (PhysicalRect{90, 237, 320, 23}));
    EXPECT_EQ(rounded_plan->edges[2], (PhysicalRect{90, 63, 23, 174}));
    EXPECT_EQ(rounded_plan->edges[3], (PhysicalRect{387, 63, 23, 174}));

    // A fractional outline without a radius is grown to whole pixels and keeps its exact shape.
    auto fractional = shadow_content(window, ShadowOutline{10.5, 4, 50, 30, 0});
    ASSERT_TRUE(fractional);
    EXPECT_EQ(fractional->rect, (PhysicalRect{110, 54, 51, 30}));
    EXPECT_EQ(fractional->corner, 1);
    // A whole-pixel outline is taken as it is.
    auto whole = shadow_content(window, ShadowOutline{7, 3, 50, 30, 0});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rect, (PhysicalRect{107, 53, 50, 30}));
    EXPECT_FALSE(whole->shape);
    // A degenerate outline falls back to the window.
    auto degenerate = shadow_content(window, ShadowOutline{0, 0, 0.5, 30, 0});
    ASSERT_TRUE(degenerate);
    EXPECT_EQ(degenerate->rect, window);
}

TEST(PinShadowGeometry, DesktopEdgeBudgetAndDisabled) {
    // At the desktop's top-left corner only the bottom and right edges are left.
    auto corner = shadow_content({0, 0, 200, 100}, std::nullopt);
    ASSERT_TRUE(corner);
    auto plan = plan_shadow_edges(true, *corner, 10, kDesktop);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->edges[0]);
    EXPECT_EQ(plan->edges[1], (PhysicalRect{0, 100, 210, 10}));
    EXPECT_FALSE(plan->edges[2]);
    EXPECT_EQ(plan->edges[3], (PhysicalRect{200, 0, 10, 100}));

    auto disabled = plan_shadow_edges(false, *corner, 10, kDesktop);
    ASSERT_TRUE(disabled);
    for (const auto& edge : disabled->edges) EXPECT_FALSE(edge);

    // A huge pin's edges exceed 8,000,000 bytes together.
    auto huge = shadow_content({0, 0, 60000, 60000}, std::nullopt);
    ASSERT_TRUE(huge);
    auto over = plan_shadow_edges(true, *huge, 20, {-100, -100, 70000, 70000});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().zh, "贴图阴影外缘超出预算");
}

TEST(PinShadowGeometry, GlowAlphaAndColour) {
    auto content = shadow_content({100, 50, 300, 200}, std::nullopt);
    ASSERT_TRUE(content);
    EXPECT_EQ(shadow_alpha_at(150.5, 60.5, *content, 10, 255), 0);  // inside
    // Left of the content at distances 0.5 and 3.5, and diagonally off the top-left corner.
    EXPECT_EQ(shadow_alpha_at(99.5, 120.5, *content, 10, 255), expected_alpha(0.5, 10, 255));
    EXPECT_EQ(shadow_alpha_at(96.5, 120.5, *content, 10, 128), expected_alpha(3.5, 10, 128));
    EXPECT_EQ(shadow_alpha_at(96.5, 46.5, *content, 10, 255), expected_alpha(std::hypot(3.5, 3.5), 10, 255));
    EXPECT_EQ(shadow_alpha_at(400.0 + 10.5, 120.5, *content, 10, 255), 0);  // beyond the extent
    // The peak of a half-transparent pin: round(128 × 92 / 255) = 46.
    EXPECT_EQ(expected_alpha(0, 10, 128), 46);

    // With a rounded outline the pixels inside the corner's curve stay clear, those outside glow.
    auto rounded = shadow_content({100, 50, 300, 200}, ShadowOutline{0, 0, 300, 200, 12});
    ASSERT_TRUE(rounded);
    EXPECT_EQ(shadow_alpha_at(100.5, 50.5, *rounded, 10, 255), expected_alpha(std::hypot(11.5, 11.5) - 12, 10, 255));
    EXPECT_EQ(shadow_alpha_at(112.5, 62.5, *rounded, 10, 255), 0);

    EXPECT_EQ(shadow_glow_colour(true, true, 0x667482), kPinShadowLockedColour);
    EXPECT_EQ(shadow_glow_colour(false, true, 0x667482), kPinShadowActiveColour);
    EXPECT_EQ(shadow_glow_colour(false, false, 0x667482), 0x667482u);
}

TEST(PinShadowGeometry, EdgePixelsArePremultipliedGlow) {
    auto content = shadow_content({100, 50, 300, 200}, std::nullopt);
    ASSERT_TRUE(content);
    const std::uint32_t colour = 0xDC8728;
    for (const PhysicalRect edge : {PhysicalRect{90, 50, 10, 200}, PhysicalRect{90, 40, 320, 10}}) {
        const auto pixels = render_shadow_edge(edge, *content, 10, 200, colour);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(edge.width * edge.height * 4));
        for (std::int32_t y = 0; y < edge.height; y += 7) {
            for (std::int32_t x = 0; x < edge.width; x += 3) {
                const std::uint32_t a = shadow_alpha_at(edge.x + x + 0.5, edge.y + y + 0.5, *content, 10, 200);
                const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * edge.width + x) * 4)];
                ASSERT_EQ(p[3], a);
                ASSERT_EQ(p[0], (0x28 * a + 127) / 255);
                ASSERT_EQ(p[1], (0x87 * a + 127) / 255);
                ASSERT_EQ(p[2], (0xDC * a + 127) / 255);
            }
        }
    }
}

TEST(PinShadowGeometry, PartKeysIgnoreAMoveOnly) {
    auto here = shadow_content({100, 50, 300, 200}, ShadowOutline{0, 0, 300, 200, 8});
    auto there = shadow_content({340, 210, 300, 200}, ShadowOutline{0, 0, 300, 200, 8});
    ASSERT_TRUE(here && there);
    const auto a = shadow_part_key(*here, {90, 40, 320, 19}, 96, 0x667482, 255);
    const auto b = shadow_part_key(*there, {330, 200, 320, 19}, 96, 0x667482, 255);
    EXPECT_TRUE(shadow_part_key_equals(a, b));
    EXPECT_FALSE(shadow_part_key_equals(a, shadow_part_key(*here, {90, 40, 320, 19}, 96, 0x4691CD, 255)));
    EXPECT_FALSE(shadow_part_key_equals(a, shadow_part_key(*here, {90, 40, 320, 19}, 96, 0x667482, 128)));
    auto square = shadow_content({100, 50, 300, 200}, std::nullopt);
    EXPECT_FALSE(shadow_part_key_equals(a, shadow_part_key(*square, {90, 40, 320, 19}, 96, 0x667482, 255)));
}

}  // namespace
}  // namespace brivanta::pin_window
