#include "core/decimal_text.hpp"

#include <limits>

namespace brivanta::core {

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(ch - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
        if (text.starts_with('+')) return std::nullopt;
    }
    const auto magnitude = parse_unsigned_decimal(text);
    if (!magnitude) return std::nullopt;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (*magnitude > largest + 1) return std::nullopt;
        return *magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(*magnitude);
    }
    if (*magnitude > largest) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
}

}  // namespace brivanta::core
