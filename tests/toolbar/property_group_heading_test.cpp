/*
 * Checks the Chinese and English heading of each listed property item. Several kinds share one
 * heading, such as both fill modes, and the ones with empty strings get no heading at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbar/property_group_heading.hpp"

namespace brivanta::toolbar {
namespace {

TEST(PropertyGroupHeading, SharedAndMissingHeadings) {
    using K = PropertyItemKind;
    // Fill has one English word for two Chinese ones, so both languages are compared for each
    // kind. A kind that moves to another heading must be changed here too.
    const std::vector<std::tuple<K, std::string, std::string>> cases = {
        {K::SelectionCount, "", ""},    {K::ColorMenu, "", ""},           {K::BrushSize, "", ""},
        {K::FillMode, "填充", "Fill"},  {K::FillModeMenu, "填充", "Fill"}, {K::TextBackground, "底色", "Fill"},
        {K::KeepCorners, "平滑", "Smooth"}, {K::SmoothPolyline, "平滑", "Smooth"},
        {K::TextStyleToggles, "字形", "Style"}, {K::BoldButton, "粗体", "Bold"},
        {K::WatermarkAngle, "角度", "Angle"}, {K::RotationAngle, "角度", "Angle"},
        {K::SmartEffect, "效果", "Effect"}, {K::SmartRedact, "智能", "Smart"}, {K::RegionMode, "区域", "Area"},
        {K::SmartDone, "", ""},         {K::ApplyLasso, "", ""},          {K::ClearLasso, "", ""},
        {K::Hint, "", ""},              {K::DeleteObject, "", ""},
    };
    for (const auto& [kind, zh, en] : cases) {
        const auto heading = property_group_heading(kind);
        // The kind's number is printed, as the heading alone would not tell rows that share one
        // apart.
        EXPECT_EQ(heading.zh, zh) << int(kind);
        EXPECT_EQ(heading.en, en) << int(kind);
    }
}

}  // namespace
}  // namespace brivanta::toolbar
