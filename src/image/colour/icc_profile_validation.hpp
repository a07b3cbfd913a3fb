#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/error.hpp"

namespace brivanta::image {

inline constexpr std::size_t kIccHeaderBytes = 128;
inline constexpr std::size_t kMinIccProfileBytes = 132;

// The header facts of a profile that passed `validate_icc_profile`; the signatures stay raw.
struct IccSummary {
    std::uint32_t declared_size = 0;
    std::array<char, 4> device_class{};     // "mntr", "scnr", "prtr", "spac"…
    std::array<char, 4> colour_space{};     // "RGB ", "GRAY", "CMYK"…
    std::array<char, 4> connection_space{}; // "XYZ " or "Lab "
    std::uint32_t tag_count = 0;
    std::uint8_t major_version = 0;

    bool operator==(const IccSummary&) const = default;
};

// The structural checks of an ICC version 2 or 4 profile (header, tag table, tag placement,
// padding, duplicates and overlaps) before the profile is used or embedded. Tag contents are not
// interpreted. The first failing check's message is returned.
core::Result<IccSummary> validate_icc_profile(std::span<const std::uint8_t> profile);

} // namespace brivanta::image
