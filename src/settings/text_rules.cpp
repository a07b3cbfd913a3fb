#include "settings/text_rules.hpp"

#include <limits>

namespace brivanta::settings {
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

char32_t decode_utf8_at(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t count = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                        : (lead >> 3) == 0x1E ? 4 : 0;
    if (count == 0 || at + count > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    char32_t value = count == 1 ? lead : static_cast<char32_t>(lead & (0x7Fu >> count));
    for (std::size_t i = 1; i < count; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    length = count;
    return value;
}

namespace {

// The start of the UTF-8 character that ends just before `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
    std::size_t at = end - 1;
    while (at > 0 && end - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::optional<std::uint32_t> parse_u32(std::string_view text, unsigned base) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * base + digit;
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        if (!is_white_space(decode_utf8_at(text, begin, length))) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = previous_start(text, end);
        std::size_t length = 0;
        if (start < begin) break;
        const char32_t c = decode_utf8_at(text, start, length);
        if (start + length != end || !is_white_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t count;
        char32_t min;
        if ((c >> 5) == 0x6) count = 2, min = 0x80;
        else if ((c >> 4) == 0xE) count = 3, min = 0x800;
        else if ((c >> 3) == 0x1E) count = 4, min = 0x10000;
        else return false;
        if (i + count > n) return false;
        char32_t value = static_cast<char32_t>(c & (0x7Fu >> count));
        for (std::size_t k = 1; k < count; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Overlong forms, UTF-16 surrogates and values beyond Unicode are not UTF-8.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += count;
    }
    return true;
}

std::optional<std::uint32_t> parse_u32_decimal(std::string_view text) { return parse_u32(text, 10); }

std::optional<std::uint32_t> parse_u32_hex(std::string_view text) { return parse_u32(text, 16); }

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const char32_t c = decode_utf8_at(text, i, length);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
        i += length;
    }
    return false;
}

}  // namespace brivanta::settings
