#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "platform/surface_canvas.hpp"
#include "platform/types.hpp"

namespace brivanta::grab {
class StartupBitmap;
}

// One frame of the first surface: the frozen desktop, then the early-selection overlay (the area
// outside the selection or the hovered window darkened, a 3-pixel blue frame outside it and, for
// a selection, eight round handles).
namespace brivanta::capture {

using core::Result;

inline constexpr std::uint32_t kSelectionChromeRgb = 0x1498FF;
inline constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;
// The darkening layer: black at alpha 119, so a source byte s shows as about s × 136 / 255.
inline constexpr std::uint8_t kDimAlpha = 119;
inline constexpr std::int32_t kFramePixels = 3;

// What the overlay draws: the rectangle (surface pixels) and whether it is the selection (with
// handles) rather than the hovered window.
struct FrameOverlay {
    std::optional<image::PixelRect> rect;
    bool is_selection = false;
};

// The fills of an overlay in paint order; consecutive fills of one colour share a run.
struct ColourRun {
    std::uint32_t rgb = 0;
    std::vector<platform::PhysicalRect> rects;
};
struct OverlayPlan {
    std::vector<platform::PhysicalRect> darkened;
    std::vector<ColourRun> fills;
};

// The overlay on a width × height canvas. A rectangle that does not fit the canvas counts as
// none: the whole canvas is darkened and nothing is framed.
OverlayPlan plan_frame_overlay(std::uint32_t width, std::uint32_t height, const FrameOverlay& overlay);

// Where the frozen desktop comes from: the native bitmap, or the screens' CPU images already
// uploaded once into a canvas of the desktop's size (`planes`), so a repaint never uploads again.
struct FrameSource {
    grab::StartupBitmap* bitmap = nullptr;
    platform::NativeWindow planes = 0;
};

// Whether the bitmap can paint the whole canvas in one copy: gaps known black, bounds and
// captured regions equal to the desktop's and the screens'.
bool startup_bitmap_matches(const grab::StartupBitmap& bitmap, const core::DesktopRect& bounds,
                            std::span<const image::PixelRect> screens);

// Paints one whole frame into `target` (window pixels, the desktop at 1:1). The first failure ends
// the paint with its text; what was drawn stays.
Result<void> paint_first_surface_frame(platform::SurfaceCanvas& target, const core::DesktopRect& bounds,
                                       std::span<const image::PixelRect> screens, const FrameSource& source,
                                       const FrameOverlay& overlay);

// Uploads the screens' CPU images into a canvas of the desktop's size, gaps black: the planes
// source of a first surface that has no native bitmap.
Result<std::unique_ptr<platform::SurfaceCanvas>> upload_planes(const core::DesktopRect& bounds,
                                                               std::span<const image::PixelRect> screens,
                                                               std::span<const std::shared_ptr<const image::BgraImage>> images);

}  // namespace brivanta::capture
