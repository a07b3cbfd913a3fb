#pragma once

#include <cstdint>

#include "platform/types.hpp"

// Where the tray popup opens beside the point the tray was clicked at.
namespace brivanta::settings_window {

// The popup's size and its gap to the anchor in logical pixels.
inline constexpr int kTrayPopupWidth = 344;
inline constexpr int kTrayPopupHeight = 646;
inline constexpr int kTrayPopupGap = 8;

// The popup's rectangle in physical pixels: its right edge on the anchor, above it by the gap, or
// below it when there is no room above, kept inside the work area.
platform::PhysicalRect place_tray_popup(std::int32_t anchor_x, std::int32_t anchor_y,
                                        const platform::PhysicalRect& work_area, double scale);

}  // namespace brivanta::settings_window
