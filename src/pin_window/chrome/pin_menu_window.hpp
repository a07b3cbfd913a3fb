#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "pin_window/chrome/pin_menu_layout.hpp"

// The pin menu's own window: shown only once the UI framework has presented a frame of the
// expected size (never a stale or half-sized one), its rounded region, and the diagnostics line
// when that frame does not come.
namespace brivanta::pin_window {

// The presented size as the window publishes it: width << 16 | height.
std::uint64_t pack_present_size(std::uint32_t width, std::uint32_t height);

// What the presentation task reads each time it asks whether the frame is there.
struct PresentedFrameFacts {
    std::uint64_t recorded_serial = 0;  // before the redraw was asked
    std::uint64_t serial = 0;           // now
    std::uint64_t packed_size = 0;
    float viewport_width = 0;   // logical
    float viewport_height = 0;
    float scale = 1;
    std::optional<core::Size<std::int32_t>> client;  // none when it cannot be read
    std::optional<core::DesktopRect> window_rect;
    core::DesktopRect target;
};

// A new frame (serial not 0 and moved on) of exactly the target size everywhere it shows.
bool pin_menu_frame_presented(const PresentedFrameFacts& facts);

struct PinMenuTimeoutReport {
    std::uint64_t window = 0;
    std::uint64_t generation = 0;
    std::uint64_t current_generation = 0;
    bool requested_visible = false;
    PresentedFrameFacts frame;
};

// One JSON object on one line with the keys in a fixed order, for the error output.
std::string describe_pin_menu_timeout(const PinMenuTimeoutReport& report);

// A rounded region as the rectangles of its rows: each corner row narrowed to the ellipse of
// `diameter`, the middle as one rectangle. Rectangles of zero size give nothing.
std::vector<PinMenuPhysicalRect> rounded_region_rects(const PinMenuPhysicalRect& rect, std::int32_t diameter);

}  // namespace brivanta::pin_window
