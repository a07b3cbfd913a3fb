/*
 * Checks that a split plan's recorded width and height must both match the current source.
 */
#include <gtest/gtest.h>

#include "tools/split_source.hpp"

namespace brivanta::tools {
namespace {

TEST(SplitSource, PlanChecksWhatItWasMadeFor) {
    image::BgraImage turned;
    turned.width = 600;
    turned.height = 800;
    turned.pixels.resize(600u * 800u * 4u);
    const image::ImageLimits limits{32'000'000, 65'535};
    EXPECT_TRUE(check_split_source_unchanged(600, 800, limits, turned));
    // Both sizes hold 480,000 pixels, so only comparing each side reveals the turned image.
    const auto refused = check_split_source_unchanged(800, 600, limits, turned);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Source dimensions changed; create a new split plan");
}

}  // namespace
}  // namespace brivanta::tools
