/*
 * Runs a table of wheel events through the conversion to notches, covering both units, both
 * directions and the shift key.
 */
#include <gtest/gtest.h>

#include "ui/input.hpp"

namespace brivanta::ui {
namespace {

TEST(WheelNotches, LinesAreNotchesAndPixelsCountFortyANotch) {
    // The bool marks pixel travel and the last pair is x, y: {0, 120} in pixels is 120 / 40 = 3
    // notches, and {-80, 0} with shift is -2.
    const struct {
        const char* name;
        ScrollWheelEvent wheel;
        float want;
    } cases[] = {
        {"one line up", {{}, {}, false, {0, 1}}, 1},
        {"two lines down", {{}, {}, false, {0, -2}}, -2},
        {"shift without vertical travel takes the horizontal", {{}, {.shift = true}, false, {3, 0}}, 3},
        {"shift with vertical travel keeps it", {{}, {.shift = true}, false, {3, 1}}, 1},
        {"horizontal travel without shift is none", {{}, {}, false, {3, 0}}, 0},
        {"120 pixels", {{}, {}, true, {0, 120}}, 3},
        {"half a notch of pixels", {{}, {}, true, {0, -20}}, -0.5f},
        {"shift and horizontal pixels", {{}, {.shift = true}, true, {-80, 0}}, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(wheel_notches(c.wheel), c.want);
    }
}

}  // namespace
}  // namespace brivanta::ui
