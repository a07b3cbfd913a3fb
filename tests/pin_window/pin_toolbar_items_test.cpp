/*
 * Checks which toolbar items are shown, given a list of items and four switches. An item pairs a
 * command number with a kind, and the result holds one flag per item in the same order. Single
 * items are tried first, then a mixed row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pin_window/pin_toolbar_items.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinToolbarItemFlags, SwitchedCommandsTakeTheirOwnSwitch) {
    struct Case {
        const char* name;
        PinToolbarItem item;
        bool shown;
    };
    // Switches for 35, 36, 37, 39: only 36 and 39 are on, so a mix-up of the order shows.
    const std::array<bool, 4> switches{false, true, false, true};
    // The switches skip 38, so 39 takes the fourth one. Kinds 0 and 1 obey the switch, kind 2 does
    // not, and the kinds tried from 3 up stay hidden even for a command that is on.
    const Case cases[] = {
        {"35 button", {35, 0}, false},
        {"36 button", {36, 0}, true},
        {"37 second kind of button", {37, 1}, false},
        {"39 button", {39, 1}, true},
        {"38 is not switched", {38, 0}, true},
        {"34 is not switched", {34, 1}, true},
        {"kind 2 ignores the switch", {35, 2}, true},
        {"kind 3 is never shown", {36, 3}, false},
        {"kind 255 is never shown", {1, 255}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PinToolbarItem> one{c.item};
        EXPECT_EQ(pin_toolbar_item_flags(one, switches), std::vector<bool>{c.shown});
    }
    // Here only the switch for 35 is on: 35 shows, 1 has no switch and shows, 39 is off, and kind
    // 7 hides command 2.
    const std::vector<PinToolbarItem> row{{35, 0}, {1, 0}, {39, 0}, {2, 7}};
    EXPECT_EQ(pin_toolbar_item_flags(row, {true, false, false, false}),
              (std::vector<bool>{true, true, false, false}));
}

} // namespace
} // namespace brivanta::pin_window
