/*
 * Checks counting and lowercasing of UTF-8 text, with samples where bytes, UTF-16 units and code
 * points give different numbers.
 */
#include "text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brivanta::text {
namespace {

struct CountCase {
    const char* name;
    std::string text;
    std::size_t utf16;
    std::size_t code_points;
};

// The emoji is four bytes, a surrogate pair in UTF-16 and one code point. A stray 0xFF counts as
// one character, so it neither vanishes nor swallows the z.
TEST(Unicode, CountsUnitsAndCodePoints) {
    const CountCase cases[] = {
        {"empty", "", 0, 0},
        {"ASCII", "abc", 3, 3},
        {"ideograph", "你", 1, 1},
        {"astral emoji", "\xF0\x9F\x98\x80", 2, 1},
        {"combining mark", "e\xCC\x81", 2, 2},
        {"invalid byte becomes one replacement", "a\xFFz", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16_length(c.text), c.utf16);
        EXPECT_EQ(code_point_count(c.text), c.code_points);
    }
}

TEST(Unicode, LowercasesBeyondAscii) {
    EXPECT_EQ(lowercase("Noto SANS"), "noto sans");
    EXPECT_EQ(lowercase("ÄÖÜ Ω"), "äöü ω");
    // Full mapping: a capital I with a dot becomes i and a combining dot.
    EXPECT_EQ(lowercase("\xC4\xB0"), "i\xCC\x87");
    // Ideographs have no case and must come back unchanged.
    EXPECT_EQ(lowercase("微软雅黑"), "微软雅黑");
}

} // namespace
} // namespace brivanta::text
