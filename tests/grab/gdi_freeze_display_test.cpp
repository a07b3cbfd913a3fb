#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "desktop_fixture.hpp"
#include "grab/gdi_freeze.hpp"

namespace brivanta::grab {
namespace {

using testing::PaintedTwoMonitorDesktop;

void expect_screens_equal_pattern(const FrozenScreens& frozen) {
    for (const auto& screen : frozen.screens) {
        const auto& b = screen.bounds();
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                              static_cast<std::uint32_t>(b.y), b.width, b.height));
    }
}

struct ShapeCase { const char* strategy; FreezeShape want; };

class GdiFreezeShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GdiFreezeShapes, EveryShapeReturnsThePatternAndItsTrace) {
    const char* strategy = GetParam().strategy;
    const auto switches = capture_switches(
        {.startup_trace = "1", .gdi_capture_strategy = strategy ? std::optional<std::string>(strategy) : std::nullopt});
    PaintedTwoMonitorDesktop desktop;
    desktop.warp_pointer(1000, 10);
    ::testing::internal::CaptureStdout();
    const auto freeze = freeze_desktop_gdi(switches);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(freeze) << freeze.error().message().en;
    EXPECT_EQ(freeze->shape, GetParam().want);
    ASSERT_EQ(freeze->frozen.screens.size(), 2u);
    EXPECT_EQ(freeze->frozen.cursor_screen, 1u);
    expect_screens_equal_pattern(freeze->frozen);
    const std::string shape = freeze_shape_name(GetParam().want);
    EXPECT_NE(trace.find("{\"phase\":\"startup_gdi_freeze_interval\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"capture_strategy\":\"" + shape + "\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"phase\":\"startup_gdi_strategy\""), std::string::npos) << trace;
    if (GetParam().want == FreezeShape::OneVirtual) {
        EXPECT_NE(trace.find("\"phase\":\"startup_gdi_desktop\""), std::string::npos) << trace;
    }
    if (GetParam().want == FreezeShape::ParallelPerMonitor) {
        EXPECT_NE(trace.find("\"screen\":1,"), std::string::npos) << trace;
    }
    if (GetParam().want == FreezeShape::DevicePerMonitor) {
        EXPECT_NE(trace.find("\"phase\":\"startup_gdi_device_dispatch\""), std::string::npos) << trace;
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, GdiFreezeShapes,
                         ::testing::Values(ShapeCase{nullptr, FreezeShape::DevicePerMonitor},
                                           ShapeCase{"Compact", FreezeShape::DevicePerMonitor},
                                           ShapeCase{"compact", FreezeShape::OneVirtual},
                                           ShapeCase{"parallel", FreezeShape::ParallelPerMonitor}),
                         [](const auto& case_info) {
                             const char* strategy = case_info.param.strategy;
                             return std::string(strategy == nullptr ? "Default" : strategy) + "_" +
                                    std::to_string(case_info.index);
                         });

TEST(GdiFreezeDisplay, OneMonitorIsAlwaysASingleCopy) {
    const auto freeze = freeze_desktop_gdi(capture_switches({.gdi_capture_strategy = "compact"}));
    ASSERT_TRUE(freeze) << freeze.error().message().en;
    EXPECT_EQ(freeze->shape, FreezeShape::SingleMonitor);
    ASSERT_EQ(freeze->frozen.screens.size(), 1u);
    EXPECT_EQ(freeze->frozen.screens[0].image().width, 1920u);
    for (std::size_t i = 3; i < freeze->frozen.screens[0].image().pixels.size(); i += 4) {
        ASSERT_EQ(freeze->frozen.screens[0].image().pixels[i], 255);
    }
}

}  // namespace
}  // namespace brivanta::grab
