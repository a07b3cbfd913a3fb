/*
 * Checks the path from key to action: text is parsed into a keystroke, the keymap finds the
 * actions bound to a key event in the given contexts, and hooks may claim an action before others
 * see it. Hooks last as long as their registration object, so the tests use blocks to end them.
 */
#include "ui/keymap.hpp"

#include <gtest/gtest.h>

namespace brivanta::ui {
namespace {

struct StrokeCase {
    const char* text;
    std::optional<Keystroke> want;
};

TEST(Keystroke, ParsesModifiersAndKeyNames) {
    // In "ctrl--" the last dash is the key itself, named "minus". An unknown modifier or an empty
    // text gives no keystroke at all.
    const StrokeCase cases[] = {
        {"escape", Keystroke{{}, "escape"}},
        {"ctrl-shift-s", Keystroke{{.control = true, .shift = true}, "s"}},
        {"alt-backtick", Keystroke{{.alt = true}, "backtick"}},
        {"win-fn-f5", Keystroke{{.platform = true, .function = true}, "f5"}},
        {"ctrl--", Keystroke{{.control = true}, "minus"}},
        {"hyper-a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_keystroke(c.text), c.want);
    }
}

TEST(Keymap, DeeperContextsWinAndUnrelatedContextsNeverMatch) {
    Keymap keymap;
    keymap.bind({*parse_keystroke("ctrl-z"), "app::Undo", std::nullopt});
    keymap.bind({*parse_keystroke("ctrl-z"), "editor::Undo", "Editor"});
    keymap.bind({*parse_keystroke("ctrl-z"), "pin::Undo", "Pin"});
    const KeyDownEvent undo{"z", "", {.control = true}, false};
    // The context list runs from outer to inner, and the binding without a context comes last.
    EXPECT_EQ(keymap.actions_for(undo, {"Workspace", "Editor"}),
              (std::vector<std::string>{"editor::Undo", "app::Undo"}));
    EXPECT_EQ(keymap.actions_for(undo, {}), (std::vector<std::string>{"app::Undo"}));
    EXPECT_TRUE(keymap.actions_for({"z", "z", {}, false}, {"Editor"}).empty());
}

TEST(ActionHooks, NewestHookSeesTheActionFirstAndMayConsumeIt) {
    std::vector<std::string> seen;
    ActionHookRegistration outer([&](std::string_view a) {
        seen.push_back("outer:" + std::string(a));
        return false;
    });
    EXPECT_FALSE(run_action_hooks("x::A"));
    {
        ActionHookRegistration inner([&](std::string_view a) {
            seen.push_back("inner:" + std::string(a));
            return a == "x::B";
        });
        // The inner hook claims "x::B", so the outer one logs it only after the block ends.
        EXPECT_TRUE(run_action_hooks("x::B"));
    }
    EXPECT_FALSE(run_action_hooks("x::B"));
    EXPECT_EQ(seen, (std::vector<std::string>{"outer:x::A", "inner:x::B", "outer:x::B"}));
}

} // namespace
} // namespace brivanta::ui
