/*
 * Checks mouse, wheel and key triggers from building to storing, reading, showing and comparing
 * them. A combination is a list of held buttons plus one terminal input; make_trigger_combination
 * applies the rules, and what it accepts must survive being written as text and parsed again. The
 * display test depends on the process-wide interface language and sets it before formatting. The
 * conflict test also mixes combinations with modifier hotkeys.
 */
#include <gtest/gtest.h>

#include "settings/trigger_binding.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

using settings::BindingError;
using settings::Hotkey;
using kestrelwire::Key;
using kestrelwire::MouseButton;
using kestrelwire::WheelDirection;

// These numbers appear in stored texts as lower-case hexadecimal, so this key is written key:a2.
constexpr Key kLCtrl{0xA2};
constexpr Key kLShift{0xA0};
constexpr Key kA{0x41};
constexpr Key kX{0x58};

TEST(TriggerCombination, AppliesTheApplicationRules) {
    // The nine keys must differ, because a repeated button counts once and would bring the list
    // back under the limit.
    std::vector<TriggerButton> nine;
    for (std::uint16_t i = 1; i <= 9; ++i) nine.push_back(Key{i});
    // Stored is null exactly where error is set, so it may be used only after the error branch has
    // moved on.
    struct Case {
        const char* name;
        std::vector<TriggerButton> held;
        TriggerInput terminal;
        std::optional<BindingError> error;
        const char* stored;
    };
    // Clicks differ when nothing is held: middle is accepted, left and right are not. Key 124 is 7
    // * 16 + 12, hence key:7c. The doubled kLCtrl is written once, and the terminal comes last in
    // the text.
    const Case cases[] = {
        {"right button and wheel up", {MouseButton::right}, WheelDirection::up, std::nullopt, "mouse:right + wheel:up"},
        {"wheel alone", {}, WheelDirection::up, BindingError::wheel_alone, nullptr},
        {"left button held", {MouseButton::left}, TriggerButton{kA}, BindingError::left_button_held, nullptr},
        {"middle click alone", {}, TriggerButton{MouseButton::middle}, std::nullopt, "mouse:middle"},
        {"left click alone", {}, TriggerButton{MouseButton::left}, BindingError::click_alone, nullptr},
        {"right click alone", {}, TriggerButton{MouseButton::right}, BindingError::click_alone, nullptr},
        {"F13 alone", {}, TriggerButton{Key{124}}, std::nullopt, "key:7c"},
        {"nine held", nine, TriggerButton{kA}, BindingError::too_many_held, nullptr},
        {"a repeat counts once", {kLShift, kLCtrl, kLCtrl}, TriggerButton{kA}, std::nullopt, "key:a0 + key:a2 + key:41"},
        {"terminal among held", {kLCtrl}, TriggerButton{kLCtrl}, BindingError::unsupported_combination, nullptr},
        {"key 0", {}, TriggerButton{Key{0}}, BindingError::unsupported_combination, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = make_trigger_combination(c.held, c.terminal);
        if (c.error) {
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error().message(), hotkey_error_pair(*c.error));
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(trigger_stored_text(*made), c.stored);
        EXPECT_EQ(parse_trigger_text(c.stored), *made);
    }
}

TEST(TriggerCombination, ReadsStoredTexts) {
    struct Case { const char* text; bool reads; };
    // Spaces around the plus and the case of hex digits are free, but the words key, mouse, wheel
    // and their values must be lower case. The number in key:10000 is hexadecimal, 65536, one more
    // than 16 bits hold. A wheel step cannot be held, so it is refused before another part.
    const Case cases[] = {
        {"key:a2 + mouse:right + wheel:down", true},
        {"key:a2+mouse:middle", true},
        {"key:A2 + mouse:middle", true},
        {"Key:A2 + mouse:middle", false},
        {"key:0", false},
        {"", false},
        {"wheel:", false},
        {"key:a2 + wheel:Up", false},
        {"mouse:Left", false},
        {"key:10000", false},
        {"wheel:up + key:41", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_trigger_text(c.text).has_value(), c.reads);
    }
    EXPECT_EQ(parse_trigger_text("key:a2+mouse:middle"), parse_trigger_text("key:a2 + mouse:middle"));
    // A single input may be key 0; the refusal of that key comes only when a whole combination is
    // read.
    EXPECT_TRUE(parse_trigger_input("key:0"));
    EXPECT_FALSE(parse_trigger_input("key:"));
    EXPECT_FALSE(parse_trigger_input("key:-1"));
}

TEST(TriggerCombination, DisplaysInTheInterfaceLanguage) {
    // The same chord is formatted under both languages, which shows that the words are chosen at
    // the time of the call and not stored in it.
    const TriggerCombination chord{{kLCtrl}, TriggerButton{MouseButton::middle}};
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(format_trigger_text(chord), "LCtrl+鼠标中键");
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(format_trigger_text(chord), "LCtrl+Middle click");
    EXPECT_EQ(format_trigger_text(TriggerCombination{{Key{97}, Key{173}}, WheelDirection::left}), "Num1+VolumeMute+Wheel left");
    EXPECT_EQ(format_trigger_text(Hotkey{3, 65}), "Ctrl+Alt+A");
}

TEST(TriggerCombination, FindsConflicts) {
    const Hotkey ctrl_a{settings::kCtrl, 0x41};
    struct Case { const char* name; InputBinding a; InputBinding b; bool conflict; };
    // A hotkey clashes with a combination that ends in its key, holds its key, or ends in its
    // modifier, but not with one ending in a wheel step. Two combinations with the same terminal
    // but different held buttons can coexist; they clash when the terminal of one is held by the
    // other.
    const Case cases[] = {
        {"same hotkey", ctrl_a, Hotkey{1, 0x41}, true},
        {"other modifiers", ctrl_a, Hotkey{2, 0x41}, false},
        {"same terminal key", ctrl_a, TriggerCombination{{kX}, TriggerButton{kA}}, true},
        {"key held by the chord", ctrl_a, TriggerCombination{{kA}, TriggerButton{MouseButton::x1}}, true},
        {"modifier terminal", ctrl_a, TriggerCombination{{kX}, TriggerButton{kLCtrl}}, true},
        {"wheel terminal", ctrl_a, TriggerCombination{{kX}, WheelDirection::down}, false},
        {"longer prefix", TriggerCombination{{kLCtrl}, TriggerButton{kA}}, TriggerCombination{{kLCtrl, kLShift}, TriggerButton{kA}}, false},
        {"terminal is prefix", TriggerCombination{{kLCtrl}, TriggerButton{kA}}, TriggerCombination{{kA}, TriggerButton{MouseButton::middle}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked in both orders, since the answer must not depend on which binding comes first.
        EXPECT_EQ(bindings_conflict(c.a, c.b), c.conflict);
        EXPECT_EQ(bindings_conflict(c.b, c.a), c.conflict);
    }
}

}  // namespace
}  // namespace brivanta::settings
