#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "pin/content/content_checks.hpp"
#include "settings/selection_style_store.hpp"

// What a capture pin shows when the capture view hands a selection over: where its framed content
// lands on the desktop, with the finish style as the frame will draw it, and the raw pixels of the
// selection checked against both.
namespace brivanta::pin {

// A capture's rectangle on the desktop as the capture reports it: its origin may lie anywhere
// (sums of 32-bit origins and sizes), so it is checked before use.
struct CaptureDesktopRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The framed content of a capture pin on the desktop (its window's rectangle: the selection's
// global origin less the frame margin, the framed size) and the clamped finish style.
struct CapturePinVisibleRect {
    GlobalPhysicalRect rect;
    settings::SelectionFinishStyle style;
};

// In this order: the selection is not empty and lies inside the capture ("截图贴图选区为空或超出来源");
// the capture's rectangle fits 32-bit coordinates; the framed output plans and projects at zoom 1;
// the selection on the desktop and then the framed rectangle fit 32-bit coordinates. The first
// failure is the result.
core::Result<CapturePinVisibleRect> capture_pin_visible_rect(const CaptureDesktopRect& capture,
                                                             const image::PixelRect& selection,
                                                             settings::SelectionFinishStyle style);

struct CapturePinContent {
    image::BgraImage raw;
    GlobalPhysicalRect visible;
    settings::SelectionFinishStyle style;
};

// The layout above first (its error wins even over wrong pixels), then the raw pixels against the
// selection (`check_capture_pin_raw_pixels`); the pixels are moved through, never copied.
core::Result<CapturePinContent> capture_pin_content(const CaptureDesktopRect& capture,
                                                    const image::PixelRect& selection, image::BgraImage raw,
                                                    settings::SelectionFinishStyle style);

}  // namespace brivanta::pin
