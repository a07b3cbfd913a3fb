/*
 * Checks the order and clean-up of the font family list and the rounding of font sizes to pixel
 * heights.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/text/format.hpp"

namespace brivanta::annotation {
namespace {

TEST(TextFormat, FamilyListOrder) {
    const auto list = build_font_family_list({
        {"zeta", true},
        {"microsoft yahei ui", true},
        {"ARIAL", true},
        {"arial", true},
        {"@SimSun", true},
        {"", true},
        {"SimSun", true},
        {"Consolas", true},
        {"Fixed", false},
        {"Fixed", false},
    });
    // Names starting with "@" and empty names are dropped, and names differing in case appear
    // once. The order is not plain alphabetical: Consolas precedes ARIAL.
    const std::vector<std::string> want{"Microsoft YaHei UI", "Consolas", "ARIAL", "SimSun", "Fixed", "zeta"};
    EXPECT_EQ(list.families, want);
    // Unlike families, this list keeps duplicates.
    EXPECT_EQ(list.non_scalable, (std::vector<std::string>{"Fixed", "Fixed"}));
}

TEST(TextFormat, PixelHeights) {
    // Small sizes rise to 1, NaN gives 0, and huge sizes stop at the integer maximum.
    EXPECT_EQ(text_font_pixel_height(0.3F), 1);
    EXPECT_EQ(text_font_pixel_height(28.5F), 29);
    EXPECT_EQ(text_font_pixel_height(std::nanf("")), 0);
    EXPECT_EQ(text_font_pixel_height(1e20F), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace brivanta::annotation
