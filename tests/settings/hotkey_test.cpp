/*
 * Pins down the command table and the hotkey rules: ids and default keys, parsing of recorded key
 * names, validation and display text. A key name and a modifier mask go through parse_hotkey_key,
 * which yields a Hotkey or an error whose message is compared, while validate_hotkey and the
 * formatters take modifier and key pairs directly. Command names follow the interface language of
 * the process, so the command test sets English before it compares them.
 */
#include <gtest/gtest.h>

#include "settings/app_command.hpp"
#include "settings/hotkey.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

TEST(AppCommands, ThirteenCommandsWithStableIdsAndDefaults) {
    const auto& commands = settings::all_commands();
    ASSERT_EQ(commands.size(), 13u);
    EXPECT_EQ(commands.front().id, "capture.region");
    EXPECT_EQ(commands.back().id, "pin.group.previous");
    // The enum value doubles as the index into the table, so a command inserted in the middle
    // shifts those after it. Only indexes 0 and 1 have a default hotkey.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(commands[i].command), i);
        EXPECT_EQ(settings::find_command_by_id(commands[i].id), commands[i].command);
        const auto hotkey = default_command_hotkey(commands[i].command);
        EXPECT_EQ(hotkey.has_value(), i < 2) << commands[i].id;
    }
    EXPECT_EQ(default_command_hotkey(settings::AppCommand::pin_clipboard), (Hotkey{1, 50}));
    EXPECT_FALSE(settings::find_command_by_id("Capture.region"));
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(settings::command_group_name(settings::AppCommand::app_settings), "Application");
    EXPECT_EQ(settings::command_display_name(settings::AppCommand::pin_group_toggle_visibility),
              "Show / hide current group");
}

TEST(Hotkey, ParsesRecordedKeyNames) {
    using enum BindingError;
    // error is compared only when want is empty; rows that parse leave it as {}. F keys count up
    // from 111, so "f+3" gives 111 + 3 = 114, and "!" brings its own modifier 4.
    struct Case { const char* name; std::uint32_t modifiers; std::optional<Hotkey> want; BindingError error; };
    const Case cases[] = {
        {" ", 0, std::nullopt, modifier_required},
        {" ", 1, Hotkey{1, 32}, {}},
        {"f", 1, Hotkey{1, 70}, {}},
        {"F12", 0, Hotkey{0, 123}, {}},
        {"f+3", 0, Hotkey{0, 114}, {}},
        {"f0", 0, std::nullopt, unsupported_key},
        {"f25", 0, std::nullopt, unsupported_key},
        {"f99999999999", 0, std::nullopt, unsupported_key},
        {"forward", 0, Hotkey{0, 167}, {}},
        {"ctrl", 1, std::nullopt, main_key_missing},
        {"Control", 0, std::nullopt, main_key_missing},
        {"cmd", 2, std::nullopt, main_key_missing},
        {"!", 0, Hotkey{4, 49}, {}},
        {"=", 0, std::nullopt, modifier_required},
        {"plus", 0, Hotkey{4, 187}, {}},
        {"PrintScreen", 0, Hotkey{0, 44}, {}},
        {"Esc", 0, Hotkey{0, 27}, {}},
        {"a", 0, std::nullopt, modifier_required},
        {";", 0, std::nullopt, modifier_required},
        {"nonsense", 0, std::nullopt, unsupported_key},
        {"a", 16, std::nullopt, unsupported_modifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_hotkey_key(c.name, c.modifiers);
        if (c.want) {
            ASSERT_TRUE(parsed);
            EXPECT_EQ(*parsed, *c.want);
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error().message(), hotkey_error_pair(c.error));
        }
    }
    // Key 12 is refused on its own in the next line, so this one shows that the modifier mask is
    // judged first.
    EXPECT_EQ(validate_hotkey({16, 12}), BindingError::unsupported_modifier);
    EXPECT_EQ(validate_hotkey({0, 12}), BindingError::unsupported_key);
    EXPECT_EQ(validate_hotkey({0, 116}), std::nullopt);
}

TEST(Hotkey, DisplaysPartsInFixedOrder) {
    EXPECT_EQ(format_hotkey_text({15, 65}), "Ctrl+Alt+Shift+Win+A");
    // Bit 16 has no name and is left out of the text, although validation refuses it.
    EXPECT_EQ(format_hotkey_text({16, 65}), "A");
    EXPECT_EQ(format_hotkey_text({1, 188}), "Ctrl+,");
    EXPECT_EQ(format_hotkey_text({0, 44}), "PrintScreen");
    // A key without a name falls back to its code in hex: 12 is 0x0C.
    EXPECT_EQ(key_display_name(12), "VK 0x0C");
    EXPECT_EQ(key_display_name(135), "F24");
}

}  // namespace
}  // namespace brivanta::settings
