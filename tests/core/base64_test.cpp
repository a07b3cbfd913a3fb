/*
 * Checks that the encoder pads its output to groups of four and that the lenient decoder reverses
 * it and accepts looser input.
 */
#include <gtest/gtest.h>

#include "core/base64.hpp"

namespace brivanta::core {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesWithPadding) {
    // The bytes fb ff bf split into the 6-bit values 62, 63, 62, 63, which gives `+/+/`.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff\xbf", "+/+/"}};
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(encode_base64(bytes_of(plain)), encoded);
        EXPECT_EQ(decode_base64_lenient(encoded), bytes_of(plain));
    }
}

TEST(Base64, DecodesTheUrlSafeAlphabetAndSkipsBreaks) {
    EXPECT_EQ(decode_base64_lenient("-_-_"), bytes_of("\xfb\xff\xbf"));
    // One `=` is enough here, where the encoder writes two for "foob".
    EXPECT_EQ(decode_base64_lenient("Zm9v\r\nY g="), bytes_of("foob"));
    EXPECT_EQ(decode_base64_lenient("Zm9vYg"), bytes_of("foob"));  // leftover bits dropped
    EXPECT_FALSE(decode_base64_lenient("Zm9v\tYg").has_value());
    EXPECT_FALSE(decode_base64_lenient("Zm9v*").has_value());
}

}  // namespace
}  // namespace brivanta::core
