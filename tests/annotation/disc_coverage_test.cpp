/*
 * Checks how squared distances turn into coverage bytes for a disc of a given radius, including
 * distances that are not usable numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/text_paint.hpp"

namespace brivanta::annotation {
namespace {

TEST(DiscCoverage, FullInsideTheRadiusFadingOverOnePixel) {
    struct Case {
        const char* name;
        float distance;
        std::uint8_t want;
    };
    // Coverage falls linearly past the radius: at 2.5 with radius 2 it is 2 + 1 - 2.5 = 0.5, and
    // 127.5 rounds to 128.
    const Case cases[] = {
        {"centre", 0.0F, 255},
        {"on the radius", 2.0F, 255},
        {"half a pixel out rounds away from zero", 2.5F, 128},
        {"one pixel out", 3.0F, 0},
        {"beyond", 7.0F, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> squared{c.distance * c.distance};
        EXPECT_EQ(render::disc_coverage_bytes(squared, 2.0F), std::vector<std::uint8_t>{c.want});
    }
}

TEST(DiscCoverage, DistancesThatAreNotNumbersCoverNothing) {
    const std::vector<float> squared{std::numeric_limits<float>::quiet_NaN(), -1.0F,
                                     std::numeric_limits<float>::infinity(), 1.0F};
    // The last value, 1 + 0.5 - 1 = 0.5, shows that bad distances do not disturb their neighbours.
    EXPECT_EQ(render::disc_coverage_bytes(squared, 0.5F), (std::vector<std::uint8_t>{0, 0, 0, 128}));
    EXPECT_TRUE(render::disc_coverage_bytes({}, 2.0F).empty());
}

} // namespace
} // namespace brivanta::annotation
