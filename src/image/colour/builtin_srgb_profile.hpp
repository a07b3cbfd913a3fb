#pragma once

#include <cstdint>
#include <span>

namespace brivanta::image {

inline constexpr std::size_t kBuiltinSrgbProfileBytes = 588;

// The ICC v4.4 sRGB display profile every conversion targets (588 bytes, parametric sRGB curves,
// D50 connection space with its adaptation matrix). A source equal to it byte for byte needs no
// transform.
std::span<const std::uint8_t, kBuiltinSrgbProfileBytes> builtin_srgb_icc();

} // namespace brivanta::image
