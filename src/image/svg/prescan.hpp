#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// The four refusals of the SVG reader.
core::Error svg_invalid_error();
core::Error svg_unsupported_error();
core::Error svg_budget_error();
core::Result<void> check_svg_canceled(const core::CancelToken& cancel);

inline constexpr std::uint64_t kSvgMaxSource = 8'388'608;
inline constexpr std::uint64_t kSvgResidentCeiling = 268'435'456;
inline constexpr std::uint64_t kSvgWorkspaceCeiling = 134'217'728;
inline constexpr std::uint32_t kSvgMaxOpenElements = 64;

struct SvgRasterSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// True when the bytes, after an optional UTF-8 byte-order mark and ASCII white space, start with "<".
bool looks_like_svg_text(std::span<const std::uint8_t> bytes);

// The sum of the resident bytes and three further counts, refused above 256 MiB or on overflow.
core::Result<std::uint64_t> check_svg_resident_total(std::uint64_t resident, std::uint64_t a, std::uint64_t b = 0,
                                                     std::uint64_t c = 0);

// width × height × 4 when both sides are 1 to 65,535, the pixels at most 32,000,000 and the bytes
// within the output budget and 256 MiB.
core::Result<std::uint64_t> check_svg_raster_size(std::uint32_t width, std::uint32_t height,
                                                  std::uint64_t output_budget);

// The byte-level pre-scan of the SVG text before any parser sees it: source and count budgets,
// comments, CDATA, processing instructions (only the XML declaration passes), document type
// declarations (refused), tag structure and nesting. Returns the text workspace estimate.
core::Result<std::uint64_t> prescan_svg_text(std::span<const std::uint8_t> source, std::uint64_t resident_bytes,
                                             std::optional<SvgRasterSize> requested, std::uint64_t output_budget,
                                             const core::CancelToken& cancel);

} // namespace brivanta::image
