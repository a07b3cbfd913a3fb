#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

using core::Result;

inline constexpr std::size_t kMaxIccBytes = 4'194'304;

// The header facts of a profile that passes the structural checks of `summarize_icc_profile`
// (image/colour) and holds at most 4 MiB; that check's refusal otherwise.
Result<IccProfileSummary> summarize_icc_profile(std::span<const std::uint8_t> profile);

// The built-in sRGB profile (ICC 4.4 display class, 588 bytes) that saves embed for sRGB pixels.
// A profile is the built-in one only when it equals these bytes.
const std::vector<std::uint8_t>& builtin_srgb_profile();

}  // namespace brivanta::image
