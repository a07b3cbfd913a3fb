/*
 * Checks parse_svg_raster_size on pairs of typed texts: a pair yields either a raster size or a
 * bilingual message naming the broken limit, and one table holds both outcomes.
 */
#include "viewer/svg_raster_size.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

TEST(SvgRasterSize, ReadsWholePixelsWithinTheSideAndPixelLimits) {
    const std::string range = "Width and height must be integers from 1 to 65535.";
    const std::string pixels = "The raster size must not exceed 32 million pixels.";
    struct Case {
        const char* width;
        const char* height;
        std::variant<std::pair<std::uint32_t, std::uint32_t>, std::string> want;
    };
    // At full width 488 rows are the most that fit, since 65535 × 489 is 32,046,615 pixels.
    // 4294967296 is 2^32, one more than a 32-bit unsigned integer holds, so it tests overflow and
    // not just a large value.
    const Case cases[] = {
        {"640", "480", std::pair{640u, 480u}},
        {" +12\t", "\u3000" "7 ", std::pair{12u, 7u}}, // Unicode white space around, one plus sign
        {"65535", "488", std::pair{65535u, 488u}},      // 31,981,080 pixels
        {"65535", "489", pixels},
        {"", "5", range},
        {"+", "5", range},
        {"-5", "5", range},
        {"1 2", "5", range},
        {"4294967296", "5", range},
        {"0", "5", range},
        {"65536", "1", range},
        {"5", "x", range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.width << "' × '" << c.height << "'");
        const auto got = parse_svg_raster_size(c.width, c.height);
        if (const auto* size = std::get_if<std::pair<std::uint32_t, std::uint32_t>>(&c.want)) {
            ASSERT_TRUE(std::holds_alternative<image::SvgRasterSize>(got));
            EXPECT_EQ(std::get<image::SvgRasterSize>(got).width, size->first);
            EXPECT_EQ(std::get<image::SvgRasterSize>(got).height, size->second);
        } else {
            // std::get throws on the wrong alternative, so the kind is asserted first. Of the
            // message, the English half is compared.
            ASSERT_TRUE(std::holds_alternative<core::BilingualText>(got));
            EXPECT_EQ(std::get<core::BilingualText>(got).en, std::get<std::string>(c.want));
        }
    }
}

}  // namespace
}  // namespace brivanta::viewer
