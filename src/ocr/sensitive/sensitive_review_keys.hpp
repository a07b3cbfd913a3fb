#pragma once

#include <cstdint>
#include <string_view>

#include "core/bilingual_text.hpp"

// The keys of an open sensitive-text review and the texts of its panel.
namespace brivanta::ocr {

enum class ReviewCommand : std::uint8_t {
    Previous = 0,
    Next = 1,
    First = 2,
    Last = 3,
    Toggle = 4,
    SelectAll = 5,
    Cancel = 6,
    NotAReviewKey = 7,
};

struct ReviewKeyModifiers {
    bool control = false, alt = false, shift = false, platform = false, function = false;
};

// Ctrl+A selects all; Up, Down, Home, End, Space and Escape without modifiers move, toggle and
// cancel. Key names are lower case ("a", "up", "down", "home", "end", "space", "escape").
ReviewCommand decode_sensitive_review_key(std::string_view key, ReviewKeyModifiers modifiers);

// Whether an auto-repeated press of the key acts again (the focus moves only).
bool review_command_repeats(ReviewCommand command);

// "已选 2 项；取消不会改图" / "2 selected; cancel keeps image".
core::BilingualText sensitive_selected_count_text(std::uint64_t ticked);

}  // namespace brivanta::ocr
