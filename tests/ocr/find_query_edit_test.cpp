// Typing into a find query: which key texts are typed text, and Backspace removing whole graphemes.
#include <gtest/gtest.h>

#include <string>

#include "ocr/find/find_query_edit.hpp"

namespace brivanta::ocr {
namespace {

TEST(FindQueryEdit, OnlyPlainPrintableTextIsTyped) {
    struct Case {
        std::string text;
        bool control, alt, platform, function;
        bool typed;
    };
    const Case cases[] = {
        {"a", false, false, false, false, true},
        {"文", false, false, false, false, true},
        {" ", false, false, false, false, true},
        {"", false, false, false, false, false},
        {"a", true, false, false, false, false},
        {"a", false, true, false, false, false},
        {"a", false, false, true, false, false},
        {"a", false, false, false, true, false},
        {"\t", false, false, false, false, false},
        {"\x7f", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_query_text(c.text, c.control, c.alt, c.platform, c.function), c.typed) << "[" << c.text << "]";
    }
}

TEST(FindQueryEdit, BackspaceTakesTheLastGraphemeWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "ab"},
        {"ae\u0301", "a"},             // e with a combining accent goes at once
        {"x\U0001F44D\U0001F3FD", "x"},  // a thumb with its skin tone
        {"文字", "文"},
        {"", ""},
    };
    for (auto [query, want] : cases) {
        drop_last_query_grapheme(query);
        EXPECT_EQ(query, want);
    }
}

}  // namespace
}  // namespace brivanta::ocr
