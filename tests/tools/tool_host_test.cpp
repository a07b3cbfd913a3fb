#include <gtest/gtest.h>

#include "tools/tool_host.hpp"

namespace brivanta::tools {
namespace {

TEST(ToolHost, InitialSizeFollowsTheDisplayWithinItsBounds) {
    struct Case {
        core::Size<float> largest, smallest;
        std::optional<core::Size<float>> display;
        core::Size<float> expected;
    };
    const core::Size<float> batch_largest{1120, 800}, batch_smallest{680, 480};
    const Case cases[] = {
        // the compare window on 1280 × 720: the width at its largest, the height display − 72
        {{1080, 760}, {420, 340}, core::Size<float>{1280, 720}, {1080, 648}},
        {batch_largest, batch_smallest, core::Size<float>{800, 600}, {752, 528}},
        {batch_largest, batch_smallest, core::Size<float>{600, 500}, {680, 480}},
        {batch_largest, batch_smallest, core::Size<float>{2560, 1440}, {1120, 800}},
        // one side bound by the display, the other by the smallest size
        {batch_largest, batch_smallest, core::Size<float>{1000, 500}, {952, 480}},
        {batch_largest, batch_smallest, std::nullopt, batch_largest},
    };
    for (const Case& c : cases) {
        const auto size = tool_window_size(c.largest, c.smallest, c.display);
        EXPECT_EQ(size, c.expected) << (c.display ? c.display->width : 0) << "x" << (c.display ? c.display->height : 0);
    }
}

}  // namespace
}  // namespace brivanta::tools
