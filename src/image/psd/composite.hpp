#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// What a PSD refusal is about; the number travels as the error's `detail()`.
enum class PsdErrorKind : std::uint8_t {
    PsbUnsupported = 1,
    ChannelCount,
    BitDepth,
    ColorMode,
    ColorModeData,
    ProfileOrOrientation,
    CompositeTransparency,
    NoComposite,
    Compression,
    Invalid,
    Budget,
    Cancelled,
};

// Resident bytes + source bytes + the decoded buffer stay within 256 MiB less 64 KiB.
inline constexpr std::uint64_t kPsdMemoryCeiling = 268'369'920;
inline constexpr std::uint32_t kPsdMaxSide = 30'000;

struct PsdBudget {
    std::uint64_t source_bytes = 0;   // bytes the caller holds for the data; at least its length
    std::uint64_t resident_bytes = 0; // other bytes charged to the same budget
    std::uint64_t output_limit = 0;   // the largest decoded size the caller accepts
};

core::Error psd_error(PsdErrorKind kind);

// The merged composite of an 8-bit, three-channel RGB PSD (raw or PackBits) as an opaque BGRA
// image. Everything the composite alone cannot show correctly (PSB, other depths, channels and
// modes, colour-mode data, profiles, EXIF/XMP, composite transparency, ZIP) is refused; layers are
// checked for structure only. The decode dispatcher serves data starting with "8BPS" with it.
core::Result<BgraImage> decode_psd_composite(std::span<const std::uint8_t> data, const PsdBudget& budget,
                                             const core::CancelToken& cancel);

} // namespace brivanta::image
