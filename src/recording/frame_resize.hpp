#pragma once
// The rules of an experimental request for a video smaller than the recorded area: the area's
// even capture size is the source, and the target must be an even size no larger on either axis.
// Nothing is cropped or adjusted to make a request fit; a request that does not is refused.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "recording/recording_report.hpp"

namespace brivanta::recording {

// A frame side as the encoder takes it: its lowest bit cleared, at least 2.
constexpr std::uint32_t even_frame_side(std::uint32_t side) { return std::max<std::uint32_t>(side & ~1u, 2); }

// The region's even capture size: each side with its lowest bit cleared, at least 2. Fails with
// the region check's text, or when the region reaches beyond the physical coordinate range.
core::Result<core::Size<std::uint32_t>> recording_capture_size(const core::DesktopRect& region);

// Source and target must each pass the region check, be even, and the target may only shrink.
core::Result<void> check_resize_geometry(std::uint32_t source_width, std::uint32_t source_height,
                                         std::uint32_t target_width, std::uint32_t target_height);

// No target: no resize. A target is refused outside experimental mode and for GIF recordings.
core::Result<std::optional<ResizeRequest>> check_resize_request(const core::DesktopRect& region, bool gif,
                                                                std::optional<core::Size<std::uint32_t>> target,
                                                                bool experimental);

}  // namespace brivanta::recording
