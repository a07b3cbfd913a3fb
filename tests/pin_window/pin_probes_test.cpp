/*
 * Checks the geometry and text helpers behind the pin probes with literal rectangles and
 * hand-filled structs rather than live windows, comparing coordinates, error wording and JSON
 * member order exactly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pin_window/pin_probes.hpp"

namespace brivanta::pin_window {
namespace {

const platform::PhysicalRect kWork{0, 0, 1920, 1040};

TEST(PinProbes, OnScreenRegion) {
    // A window 168 below the work area's top and 12 right of its left edge: the region starts 4
    // pixels inside it.
    auto region = pin_on_screen_region({12, 168, 900, 700}, kWork);
    ASSERT_TRUE(region);
    // The start lands on screen at 12 + 4 = 16 and 168 + 4 = 172; 480 × 360 is the cap, as the
    // window has room for more.
    EXPECT_EQ(*region, (platform::PhysicalRect{4, 4, 480, 360}));
    // Above and left of the margins the region starts at them; small parts are capped, not grown.
    auto shifted = pin_on_screen_region({-100, 50, 400, 400}, kWork);
    ASSERT_TRUE(shifted);
    // Same screen margins: -100 + 116 = 16 and 50 + 122 = 172. The window's remainder, 400 - 116 =
    // 284 by 400 - 122 = 278, is under the cap.
    EXPECT_EQ(*shifted, (platform::PhysicalRect{116, 122, 284, 278}));
    // Only 1920 - 1850 = 70 columns of this window lie inside the work area.
    auto too_small = pin_on_screen_region({1850, 168, 400, 400}, kWork);
    ASSERT_FALSE(too_small);
    EXPECT_EQ(too_small.error().message().zh, "长图自有屏内 ROI 不足");
}

TEST(PinProbes, ObservationPlacement) {
    // The window's own position must not matter: results keep its size but start 160 pixels inside
    // the work area.
    const platform::PhysicalRect window{500, 500, 300, 900};
    EXPECT_EQ(*pin_observation_placement("top", 1.0f, window, kWork), (platform::PhysicalRect{160, 160, 300, 900}));
    // The upward shift follows the scale: 31000 × 0.5 here, 15500 × 2 for the middle.
    EXPECT_EQ(*pin_observation_placement("bottom", 0.5f, window, kWork), (platform::PhysicalRect{160, 160 - 15500, 300, 900}));
    EXPECT_EQ(*pin_observation_placement("middle", 2.0f, window, {100, 30, 800, 600}),
              (platform::PhysicalRect{260, 190 - 31000, 300, 900}));
    auto unknown = pin_observation_placement("left", 1.0f, window, kWork);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message().zh, "未知长图观察位置");
}

TEST(PinProbes, ShadowProbeMembersInOrder) {
    PinShadow shadow;
    shadow.owner_tid = 77;
    PinShadowDiagnostics d;
    d.owner = 0x400001;
    d.owner_pid = 4321;
    d.owner_class = "lumetra-studio";
    d.content_rect = {10, 20, 30, 40};
    d.dpi = 96;
    d.extent = 10;
    d.owner_alpha = 200;
    d.stats.planned_bytes = 5120;
    // The left edge ends where the content begins: 0 + 10 = 10.
    d.edges.push_back({ShadowEdge::left, 0x600002, std::string(kPinShadowClass), 99, {0, 20, 10, 40}, std::nullopt, true, 0x11, true});
    // A plain json object would sort its keys and hide the written order.
    const auto probe = nlohmann::ordered_json::parse(pin_shadow_probe_text(shadow, d));
    std::vector<std::string> keys;
    for (const auto& item : probe.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"owner", "owner_pid", "owner_tid", "owner_class", "content_rect", "dpi",
                                              "extent", "active", "locked", "effective_alpha", "owner_visible", "topmost",
                                              "visible_perimeter_bytes", "byte_budget", "parts"}));
    EXPECT_EQ(probe["byte_budget"], 8000000);
    EXPECT_EQ(probe["effective_alpha"], 200);
    EXPECT_EQ(probe["parts"][0]["part"], "left");
    EXPECT_EQ(probe["parts"][0]["affinity"], 0x11);
    EXPECT_EQ(probe["parts"][0]["native_rect"]["height"], 40);
}

}  // namespace
}  // namespace brivanta::pin_window
