#include <gtest/gtest.h>

#include <cstdint>

#include "pin_window/pin_window_attributes.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinWindowAttributes, ClickThroughShowsAtMost153OfTheStoredOpacity) {
    struct Case {
        bool click_through;
        std::uint64_t stored;
        std::uint8_t shown;
    };
    for (const Case c : {
             Case{true, 200, 153},
             Case{false, 200, 200},  // leaving click-through brings the chosen alpha back
             Case{true, 100, 100},
             Case{true, 153, 153},
             Case{true, 152, 152},
             Case{true, 0, 153},  // no stored opacity reads as opaque
             Case{false, 0, 255},
             Case{false, 255, 255},
             Case{true, 4096, 153},  // out of range reads as opaque too
         }) {
        EXPECT_EQ(pin_click_through_alpha(c.click_through, c.stored), c.shown) << c.click_through << " " << c.stored;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
