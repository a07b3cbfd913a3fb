/*
 * Checks the size formulas and tool lists behind the toolbar's flyouts and its more popup, without
 * opening a window. Expected heights are written out as sums, so the contribution of headers, rows
 * and gaps can be read from the test.
 */
#include <gtest/gtest.h>

#include <set>

#include "toolbar/capture_toolbar_layer.hpp"

namespace brivanta::toolbar {
namespace {

TEST(CaptureToolbarLayer, PopupAndFlyoutSizes) {
    // Tools tab of a plain capture: sections of 3, 9, 5 and 8 tools.
    const float tools = 46 + (24 + 28 * 2 + 2) + (24 + 28 * 5 + 8) + (24 + 28 * 3 + 4) + (24 + 28 * 4 + 6);
    EXPECT_EQ(more_popup_height({3, 9, 5, 8}, false), tools);
    EXPECT_EQ(more_popup_height({0}, true), 46 + 54 + 24);
    // Long lists are capped at 560.
    EXPECT_EQ(more_popup_height({40, 40}, true), 560);
    EXPECT_EQ(more_popup_width(true), 392);
    EXPECT_EQ(flyout_width(kRecognizeFlyout, true), 232);
    EXPECT_EQ(flyout_width(kRecognizeFlyout, false), 168);
    EXPECT_EQ(flyout_width(0, true), 196);
    // Five rows of 28, four gaps of 2 and 12 more give 160.
    EXPECT_EQ(flyout_height(5), 28 * 5 + 8 + 12);
}

TEST(CaptureToolbarLayer, SmartMosaicOnlyInAPlainCapture) {
    EXPECT_EQ(flyout_tools(4, true).back(), Tool::SmartMosaic);
    EXPECT_EQ(flyout_tools(4, false).back(), Tool::LocalFill);
    EXPECT_EQ(more_popup_tool_sections(false).back().tools.size(), 7u);
    EXPECT_EQ(more_popup_tool_sections(true).back().tools.size(), 8u);
}

TEST(CaptureToolbarLayer, EveryFlyoutRowHasItsOwnId) {
    std::set<std::string_view> ids;
    std::size_t rows = 0;
    for (std::uint8_t group = 0; group < kToolGroupCount; ++group)
        for (const auto tool : flyout_tools(group, true)) {
            ids.insert(flyout_row_id(tool));
            ++rows;
        }
    // A set drops duplicates, so equal counts mean that no two rows share an id.
    EXPECT_EQ(ids.size(), rows);
    EXPECT_EQ(flyout_row_id(Tool::Arrow), "flyout-arrow");
    EXPECT_EQ(flyout_row_id(Tool::Serial), "flyout-serial");
    EXPECT_EQ(flyout_row_id(Tool::Spotlight), "flyout-spotlight");
}

}  // namespace
}  // namespace brivanta::toolbar
