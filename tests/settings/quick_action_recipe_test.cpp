/*
 * Decodes 32-bit quick action codes into recipes, encodes them back, parses them from text and
 * formats them for display. Decoding and parsing return two layers: the outer one holds an error,
 * and the inner one may be empty when there is no recipe. Error pairs do not depend on the
 * interface language, but the error text and the summary follow the language set last, so the
 * tests set it before comparing text.
 */
#include <gtest/gtest.h>

#include "settings/quick_action_recipe.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

// The hexadecimal digits above the lowest one hold the steps in order, first step lowest.
// 0xA5000210 has steps 1 then 2 and passes; 0xA5000120 has 2 then 1 and gives terminal_not_last;
// 0xA5000100 has an empty first step and gives gap_between_steps.
TEST(QuickActionRecipe, DecodesCodesOrNamesTheFirstFault) {
    using enum RecipeError;
    struct Case { std::uint32_t code; std::optional<RecipeError> error; };
    const Case cases[] = {
        {0xA5000010, std::nullopt}, {0xA5000018, std::nullopt}, {0xA5000210, std::nullopt},
        {0xA5010040, std::nullopt}, {0xA5000011, std::nullopt}, {0xA5000034, std::nullopt},
        {0xA5000310, std::nullopt}, {0xA5000000, no_step},       {0x00000010, bad_signature},
        {0xA5020010, reserved_bits}, {0xA5000015, bad_source},   {0xA5000090, bad_step},
        {0xA5000100, gap_between_steps}, {0xA5000410, two_clipboard_steps}, {0xA5000120, terminal_not_last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto decoded = decode_quick_action_code(c.code);
        if (c.error) {
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error().message(), quick_action_recipe_error_pair(*c.error));
            continue;
        }
        // Both layers are checked before the double dereference below, which needs a recipe to be
        // there.
        ASSERT_TRUE(decoded && *decoded);
        EXPECT_EQ(encode_quick_action_code(**decoded), c.code);
    }
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(quick_action_recipe_error_text(two_clipboard_steps), "Only one step may write to the clipboard");
}

TEST(QuickActionRecipe, ParsesDecimalAndHexadecimalText) {
    // All four spell 0xA5000010; 2768240656 is its decimal value. Outer blanks, a capital X and a
    // plus sign after the prefix are accepted.
    const char* same[] = {" 0xa5000010 ", "0XA5000010", "0x+A5000010", "2768240656"};
    for (const char* text : same) {
        SCOPED_TRACE(text);
        auto parsed = parse_quick_action_code(text);
        ASSERT_TRUE(parsed && *parsed);
        EXPECT_EQ(encode_quick_action_code(**parsed), 0xA5000010u);
    }
    // Zero means no recipe and is not an error, unlike 0xA5000000, which decodes to no_step.
    for (const char* none : {"0", "+0", "0x0"}) {
        SCOPED_TRACE(none);
        auto parsed = parse_quick_action_code(none);
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(*parsed);
    }
    // 4294967296 is one more than 32 bits can hold, and 0x1A5000010 would turn into a valid code
    // if its top digit were cut off, so overflow has to be refused.
    for (const char* bad : {"-1", "0x", "0x-1", "4294967296", "0x1A5000010", "12abc"}) {
        SCOPED_TRACE(bad);
        auto parsed = parse_quick_action_code(bad);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message(), quick_action_recipe_error_pair(RecipeError::not_a_number));
    }
}

TEST(QuickActionRecipe, SummarisesInTheInterfaceLanguage) {
    // The recipe is copied out because the result it comes from is a temporary.
    const auto recipe = **decode_quick_action_code(0xA500003C);  // Window, Edit first, Quick save
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(format_quick_action_summary(recipe), "当前窗口 → 编辑 → 快速保存");
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(format_quick_action_summary(recipe), "Window → Edit → Quick save");
}

}  // namespace
}  // namespace brivanta::settings
