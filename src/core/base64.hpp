#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brivanta::core {

// The standard alphabet (A–Z a–z 0–9 + /), padded with "=".
std::string encode_base64(std::span<const std::uint8_t> bytes);

// Decodes what services send in the wild: "+" or "-" for 62, "/" or "_" for 63, line breaks,
// spaces and "=" skipped wherever they stand, leftover bits dropped; none on any other character.
std::optional<std::vector<std::uint8_t>> decode_base64_lenient(std::string_view text);

}  // namespace brivanta::core
