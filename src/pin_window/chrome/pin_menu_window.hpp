#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "pin_window/chrome/chrome_presentation.hpp"
#include "pin_window/chrome/pin_menu_layout.hpp"

// The pin menu's own window: its rounded region, and the diagnostics line when no frame of the
// expected size comes (`chrome_presentation` shows it only after one).
namespace brivanta::pin_window {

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
