#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whole numbers typed on command lines: decimal digits only, no spaces.
namespace brivanta::core {

// Digits with an optional leading "+"; none when empty, not a number or past 64 bits.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text);
// Digits with an optional leading "+" or "-"; none when empty, not a number or past 64 bits.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

}  // namespace brivanta::core
