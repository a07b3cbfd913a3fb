#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "core/geometry.hpp"

namespace brivanta::platform {
class ScreenSnapshot;
}

namespace brivanta::grab {

using core::Result;

// Returns true when the caller wants the capture to stop.
using CancelCheck = std::function<bool()>;

// A plain BGRA image (alpha 255, rows top-down, no padding) and how long making it took.
struct DesktopRegionImage {
    std::vector<std::uint8_t> pixels;
    double elapsed_ms = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// How a monitor's image is turned before regions are read from it, in quarter turns. X root
// images are upright, so on this platform rotation is pure coordinate mapping.
enum class Rotation : std::uint8_t { Identity, R90, R180, R270 };

// One monitor frozen at capture time: its rectangle (in desktop orientation) and the display's
// copy of its pixels, stored turned by `rotation` (its sides swapped for a quarter turn).
struct MonitorFrame {
    core::DesktopRect rect;
    std::shared_ptr<platform::ScreenSnapshot> snapshot;
    Rotation rotation = Rotation::Identity;
};

// Every monitor frozen at once, in monitor order (primary first).
struct DesktopFrames {
    std::vector<MonitorFrame> frames;
    core::DesktopRect bounds;
    std::size_t cursor_screen = 0;  // first frame holding the pointer, 0 when none does
    double elapsed_ms = 0;
};

// The error that ends a capture whose check asked it to stop.
core::Error capture_cancelled();

// Copies a frame-local rectangle (desktop orientation) of one frame into a plain image with alpha
// 255, undoing the frame's rotation. `cancel` is asked every 64 rows.
Result<DesktopRegionImage> read_frame_region(const MonitorFrame& frame, const image::PixelRect& region,
                                             const CancelCheck& cancel = {});

Result<DesktopFrames> capture_desktop_frames(const CancelCheck& cancel);
Result<DesktopFrames> capture_virtual_desktop();

// Frame `index`'s rectangle relative to the desktop's top-left corner.
core::DesktopRect screen_rect_in_desktop(const DesktopFrames& frames, std::size_t index);

// The first frame holding the desktop-relative point (half-open edges), else `cursor_screen`.
std::size_t desktop_screen_at(const DesktopFrames& frames, std::int32_t x, std::int32_t y);

// Cuts a desktop-relative region out of the frames; gaps between monitors stay opaque black.
Result<DesktopRegionImage> crop_desktop_region(const DesktopFrames& frames, const image::PixelRect& region);

}  // namespace brivanta::grab
