/*
 * Checks the pure decisions behind the sensitive-text review keys: a key name and its modifiers
 * decode to one command, some commands may repeat and others may not, and a selection count
 * becomes Chinese and English text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ocr/sensitive/sensitive_review_keys.hpp"

namespace brivanta::ocr {
namespace {

TEST(SensitiveReviewKeys, Decoding) {
    using C = ReviewCommand;
    const ReviewKeyModifiers none{}, ctrl{.control = true}, ctrl_shift{.control = true, .shift = true},
        shift{.shift = true}, fn{.function = true};
    // Modifiers must match exactly. "a" selects all with Ctrl alone; adding Shift or dropping Ctrl
    // gives NotAReviewKey, and so does any modifier tried here on the arrows or space.
    const std::vector<std::tuple<const char*, ReviewKeyModifiers, C>> cases = {
        {"a", ctrl, C::SelectAll},   {"a", ctrl_shift, C::NotAReviewKey}, {"a", none, C::NotAReviewKey},
        {"up", none, C::Previous},   {"down", none, C::Next},             {"home", none, C::First},
        {"end", none, C::Last},      {"space", none, C::Toggle},          {"escape", none, C::Cancel},
        {"up", shift, C::NotAReviewKey}, {"down", ctrl, C::NotAReviewKey}, {"space", fn, C::NotAReviewKey},
        {"enter", none, C::NotAReviewKey},
    };
    for (const auto& [key, modifiers, command] : cases) EXPECT_EQ(decode_sensitive_review_key(key, modifiers), command) << key;
    EXPECT_TRUE(review_command_repeats(C::Last));
    EXPECT_FALSE(review_command_repeats(C::Toggle));
    EXPECT_EQ(sensitive_selected_count_text(2).zh, "已选 2 项；取消不会改图");
    EXPECT_EQ(sensitive_selected_count_text(0).en, "0 selected; cancel keeps image");
}

}  // namespace
}  // namespace brivanta::ocr
