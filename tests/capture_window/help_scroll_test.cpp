#include <gtest/gtest.h>

#include <limits>

#include "capture_window/help_scroll.hpp"

namespace brivanta::capture_window {
namespace {

// Each key turns the wheel by pixels at the panel's centre (a panel of 300 high at (20, 40)): a
// positive turn goes back towards the start. Home and End reach past any list.
TEST(HelpScroll, KeysTurnTheWheelOverThePanel) {
    const ui::Bounds panel{{20, 40}, {200, 300}};
    const float far = std::numeric_limits<float>::max() / 4;
    struct Case {
        const char* key;
        ui::Modifiers modifiers;
        std::optional<float> delta;
    };
    const Case cases[] = {
        {"down", {}, -40.0f},          {"up", {}, 40.0f},          {"pagedown", {}, -220.0f},
        {"pageup", {.shift = true}, 220.0f}, {"end", {}, -far}, {"home", {}, far},
        {"down", {.control = true}, std::nullopt}, {"down", {.alt = true}, std::nullopt},
        {"left", {}, std::nullopt},    {"space", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto turn = help_scroll_wheel({c.key, "", c.modifiers, false}, panel);
        ASSERT_EQ(turn.has_value(), c.delta.has_value());
        if (!turn) continue;
        EXPECT_TRUE(turn->in_pixels);
        EXPECT_EQ(turn->delta.x, 0.0f);
        EXPECT_EQ(turn->delta.y, *c.delta);
        EXPECT_EQ(turn->position.x, 120.0f);
        EXPECT_EQ(turn->position.y, 190.0f);
    }
    // A panel lower than three lines still pages by a line.
    const auto small = help_scroll_wheel({"pagedown", "", {}, false}, {{0, 0}, {100, 90}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->delta.y, -40.0f);
}

}  // namespace
}  // namespace brivanta::capture_window
