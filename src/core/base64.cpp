/*
 * Turns bytes into base64 text three at a time, and reads text back digit by digit through a bit
 * accumulator that gives up a byte as soon as eight bits are held.
 */
#include "core/base64.hpp"

namespace brivanta::core {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digit_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (count > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (count > 2) group |= bytes[at + 2];
        // `count` bytes fill `count` + 1 digits and "=" fills the rest: the single byte 0x4D gives
        // the digits 19 and 16, so "TQ==".
        for (std::size_t i = 0; i < 4; ++i)
            out += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decode_base64_lenient(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '=') continue;
        const int value = digit_value(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        // At most 6 bits stay held between characters, so older bits may shift out of the top of
        // `bits` unharmed: "TQ" brings 12 bits, yields 0x4D and leaves 4, which are dropped.
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> held) & 0xFF));
        }
    }
    return out;
}

}  // namespace brivanta::core
