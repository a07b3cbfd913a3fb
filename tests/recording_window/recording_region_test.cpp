#include <gtest/gtest.h>

#include "recording_window/recording_region.hpp"

namespace brivanta::recording_window {
namespace {

TEST(RecordingRegion, EncodeSizeIsEvenAndAtLeastTwo) {
    EXPECT_EQ(recording_encode_size(361, 201), (core::Size<std::uint32_t>{360, 200}));
    EXPECT_EQ(recording_encode_size(3, 5), (core::Size<std::uint32_t>{2, 4}));
    EXPECT_EQ(recording_encode_size(2, 7), (core::Size<std::uint32_t>{2, 6}));
}

// The bar never overlaps the region it records; it goes below, above, right, left in that order.
TEST(RecordingRegion, ControlWindowStandsOutsideTheRegion) {
    const core::DesktopRect desktop{0, 0, 1920, 1080};
    const core::Size<std::uint32_t> bar{500, 40};
    struct Case {
        core::DesktopRect region;
        core::DesktopRect expected;
    };
    const Case cases[] = {
        {{100, 200, 640, 480}, {100, 688, 500, 40}},       // below, left edges aligned
        {{1700, 100, 200, 300}, {1420, 408, 500, 40}},     // below, kept on the desktop
        {{300, 700, 640, 370}, {300, 652, 500, 40}},       // no room below: above
        {{0, 20, 1000, 1050}, {1008, 20, 500, 40}},        // neither: to the right
        {{900, 20, 1020, 1050}, {392, 20, 500, 40}},       // nor there: to the left
    };
    for (const auto& c : cases) {
        const auto r = control_window_rect(c.region, bar, desktop, 8);
        EXPECT_EQ(r, c.expected) << c.region.x << "," << c.region.y;
        using SignedRect = core::Rect<std::int32_t>;
        const auto overlap = core::intersect(
            SignedRect{r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)},
            SignedRect{c.region.x, c.region.y, static_cast<std::int32_t>(c.region.width),
                       static_cast<std::int32_t>(c.region.height)});
        EXPECT_FALSE(overlap.has_value());
    }
}

TEST(RecordingRegion, CountdownIsScaledAndCentred) {
    EXPECT_EQ(countdown_window_rect({100, 50, 400, 300}, 1.0), (core::DesktopRect{216, 144, 168, 112}));
    EXPECT_EQ(countdown_window_rect({0, 0, 400, 300}, 1.5), (core::DesktopRect{74, 66, 252, 168}));
    EXPECT_EQ(countdown_window_rect({0, 0, 400, 300}, 1.25), (core::DesktopRect{95, 80, 210, 140}));
}

}  // namespace
}  // namespace brivanta::recording_window
