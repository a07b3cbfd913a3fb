#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// What a quick action does: a capture source and up to three steps, packed into one 32-bit code
// (source bits 0-2, edit-first bit 3, step slots bits 4-15, history-never bit 16, bits 17-23 zero,
// signature 0xA5 in bits 24-31) that crosses process boundaries and command lines.
namespace brivanta::settings {

struct QuickActionRecipe {
    bool edit_first = false;
    bool skip_history = false;
    std::uint8_t source = 0;             // 0 region, 1 last region, 2 screen, 3 all screens, 4 window
    std::array<std::uint8_t, 3> steps{};  // 0 empty, else a step 1-8
    friend bool operator==(const QuickActionRecipe&, const QuickActionRecipe&) = default;
};

// Why a recipe or code is refused; each reason has its message (`quick_action_recipe_error_pair`),
// which the refusals carry.
enum class RecipeError : std::uint8_t {
    no_step = 0,
    gap_between_steps = 1,
    two_clipboard_steps = 2,
    terminal_not_last = 3,
    bad_signature = 4,
    reserved_bits = 5,
    bad_source = 6,
    bad_step = 7,
    not_a_number = 8,
};

std::size_t count_quick_action_steps(const QuickActionRecipe& recipe);
std::size_t count_clipboard_steps(const QuickActionRecipe& recipe);
std::optional<RecipeError> check_quick_action_steps(const QuickActionRecipe& recipe);
core::Result<std::uint32_t> encode_quick_action_code(const QuickActionRecipe& recipe);
// None for the code 0 (no quick action).
core::Result<std::optional<QuickActionRecipe>> decode_quick_action_code(std::uint32_t code);
// Decimal, or hexadecimal after "0x"/"0X"; an optional "+"; white space around is trimmed.
core::Result<std::optional<QuickActionRecipe>> parse_quick_action_code(std::string_view text);
// The refusal for `reason`, with its message.
core::Error quick_action_recipe_error(RecipeError reason);

const core::BilingualText& quick_action_source_label(std::uint8_t source);
const core::BilingualText& quick_action_step_label(std::uint8_t step);
const core::BilingualText& quick_action_recipe_error_pair(RecipeError error);
std::string_view quick_action_recipe_error_text(RecipeError error);
// "Region → Edit → Copy image" in the interface language.
std::string format_quick_action_summary(const QuickActionRecipe& recipe);

}  // namespace brivanta::settings
