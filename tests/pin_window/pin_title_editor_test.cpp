#include <gtest/gtest.h>

#include "pin_window/pin_title_editor.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinTitleEditor, ABandAtMost320WideCentredNearTheChosenEdge) {
    struct Case {
        float width, height;
        bool top;
        PinTitleEditorRect want;
    };
    const Case cases[] = {
        // Wide pins: 320 at most, centred.
        {800, 300, false, {240, 258, 320, 36}},
        {800, 300, true, {240, 6, 320, 36}},
        // Under 332 the band leaves 6 on each side.
        {200, 90, false, {6, 48, 188, 36}},
        // 92 and narrower: 2 on each side, never below 1.
        {92, 50, true, {2, 6, 88, 36}},
        {3, 40, false, {1, -2, 1, 36}},
    };
    for (const auto& c : cases) {
        const auto got = pin_title_editor_rect(c.width, c.height, 36, c.top);
        EXPECT_FLOAT_EQ(got.left, c.want.left) << c.width;
        EXPECT_FLOAT_EQ(got.top, c.want.top) << c.width;
        EXPECT_FLOAT_EQ(got.width, c.want.width) << c.width;
        EXPECT_FLOAT_EQ(got.height, c.want.height) << c.width;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
