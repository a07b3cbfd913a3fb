#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/find/find_bar_model.hpp"

namespace brivanta::ocr {
namespace {

TEST(FindBarModel, KeyActions) {
    struct Case {
        const char* key;
        FindKeyModifiers modifiers;
        bool query_focused;
        FindAction action;
    };
    const FindKeyModifiers none{}, ctrl{.control = true}, shift{.shift = true},
        ctrl_shift{.control = true, .shift = true}, alt{.alt = true}, ctrl_fn{.control = true, .function = true};
    const std::vector<Case> cases = {
        {"f", ctrl, false, FindAction::Open},       {"f", ctrl_shift, false, FindAction::Nothing},
        {"f", none, false, FindAction::Nothing},    {"f", ctrl_fn, false, FindAction::Nothing},
        {"f3", none, false, FindAction::Next},      {"f3", shift, false, FindAction::Previous},
        {"f3", ctrl, false, FindAction::Nothing},   {"f3", alt, false, FindAction::Nothing},
        {"enter", none, true, FindAction::Next},    {"enter", shift, true, FindAction::Previous},
        {"enter", none, false, FindAction::Nothing}, {"escape", none, false, FindAction::Close},
        {"escape", shift, false, FindAction::Nothing}, {"g", ctrl, false, FindAction::Nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_key_action(c.key, c.modifiers, c.query_focused), c.action) << c.key;
    }
}

TEST(FindBarModel, CounterAndButtons) {
    struct Case {
        const char* name;
        FindStatus status;
        bool marking_allowed;
        std::string en;
        std::string zh;
        FindButtonStates buttons;
    };
    const std::vector<Case> cases = {
        {"unavailable", {}, true, "Temporarily unavailable", "暂不可操作", {.close = true}},
        {"no query", {true, false, 0, 0, 0}, true, "0 / 0", "0 / 0", {.kind_selector = true, .close = true}},
        {"three matches", {true, true, 2, 3, 3}, true, "2 / 3", "2 / 3",
         {true, true, true, true, true, true}},
        {"after select", {true, false, 0, 3, 3}, true, "0 / 3", "0 / 3", {true, true, false, true, true, true}},
        {"truncated", {true, true, 1, 512, 600}, true, "1 / 600 (first 512)", "1 / 600（仅前512项）",
         {true, true, true, false, true, true}},
        {"pin without marking", {true, true, 1, 3, 3}, false, "1 / 3", "1 / 3", {true, true, true, false, true, true}},
    };
    for (const auto& c : cases) {
        const auto text = find_counter_text(c.status);
        EXPECT_EQ(text.en, c.en) << c.name;
        EXPECT_EQ(text.zh, c.zh) << c.name;
        EXPECT_EQ(find_button_states(c.status, c.marking_allowed), c.buttons) << c.name;
    }
}

TEST(FindBarModel, ButtonGroupsAndKindMenu) {
    EXPECT_TRUE(same_find_button(FindAction::Next, FindAction::Next));
    EXPECT_FALSE(same_find_button(FindAction::Next, FindAction::Previous));
    EXPECT_FALSE(same_find_button(FindAction::ChooseWave, FindAction::ChooseStrike));
    EXPECT_TRUE(same_find_button(FindAction::ChooseWave, FindAction::ChooseWave));
    // Kind choices share group 6 with nothing else: code 10 would, but no button reports it.
    EXPECT_EQ(find_action_group(FindAction::ChooseHighlight), 6);
    EXPECT_EQ(find_action_group(FindAction::Close), 7);
    EXPECT_EQ(kind_menu_columns(219), 1);
    EXPECT_EQ(kind_menu_columns(220), 2);
    EXPECT_EQ(find_kind_selector_label(TextMarkKind::Wave).zh, "类型：波浪线 ▾");
    EXPECT_EQ(find_kind_selector_label(TextMarkKind::Strike).en, "Type: Strike ▾");
    EXPECT_EQ(text_mark_all_label(TextMarkKind::Underline).en, "Underline all");
    EXPECT_EQ(text_mark_kind_name(text_mark_kind_from_byte(9)).en, "Highlight");
    EXPECT_EQ(text_mark_kind_element_id(TextMarkKind::Strike), "find-kind-strike");
}

TEST(FindBarModel, MarkKindStateChangesRenewTheToken) {
    struct Step {
        FindAction action;
        bool changed;
        TextMarkKind kind;
        bool menu_open;
    };
    const std::vector<Step> steps = {
        {FindAction::ChooseHighlight, false, TextMarkKind::Highlight, false},
        {FindAction::ToggleKindMenu, true, TextMarkKind::Highlight, true},
        {FindAction::ChooseHighlight, true, TextMarkKind::Highlight, false},
        {FindAction::ChooseWave, true, TextMarkKind::Wave, false},
        {FindAction::ToggleKindMenu, true, TextMarkKind::Wave, true},
        {FindAction::ChooseStrike, true, TextMarkKind::Strike, false},
        {FindAction::Next, false, TextMarkKind::Strike, false},
    };
    MarkKindState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto before = state.token;
        EXPECT_EQ(update_mark_kind_state(state, steps[i].action), steps[i].changed) << i;
        EXPECT_EQ(state.kind, steps[i].kind) << i;
        EXPECT_EQ(state.menu_open, steps[i].menu_open) << i;
        EXPECT_EQ(state.token != before, steps[i].changed) << i;
    }
}

}  // namespace
}  // namespace brivanta::ocr
