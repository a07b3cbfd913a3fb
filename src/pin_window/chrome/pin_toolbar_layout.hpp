#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry.hpp"

// Where the pin annotation toolbar, its property bar and its tool picker go beside a pin: sizes
// from the button count, below or above the pin inside the work area of the pin's monitor, with
// room left for the property bar and its popups. Physical pixels unless called logical.
namespace brivanta::pin_window {

using core::DesktopRect;

// The toolbar never lists more tool buttons than this.
inline constexpr std::uint64_t kPinToolbarMaxTools = 22;
inline constexpr float kPinToolbarMaxWidth = 546;
inline constexpr float kPinToolPickerWidth = 356;
inline constexpr float kPinToolPickerHeight = 468;

struct PinToolbarPlacement {
    DesktopRect rect;
    bool above = false;

    friend bool operator==(const PinToolbarPlacement&, const PinToolbarPlacement&) = default;
};

// A scale that is not finite or at most 0.000001 counts as 1.
float pin_chrome_scale(float scale);

// ceil(scale × value) clamped to u32; 0 for a value that is zero, negative, subnormal, infinite
// or not a number.
std::uint32_t pin_chrome_physical(float scale, float logical);

// The toolbar's logical size for `tool_count` tool buttons: one row of at most 546 px, wrapped
// into more rows of 32 px when the work area is narrower.
core::SizeF pin_toolbar_logical_size(std::uint64_t tool_count, std::uint32_t work_width, float scale);

// The tallest property bar any tool (codes 0 to 23, with one or two objects selected) can open in
// a frame the size of the work area, in physical pixels: the room the toolbar keeps for it.
std::uint32_t pin_toolbar_popup_reserve(const DesktopRect& work, float scale);

// `popup_reserve_height` is the tallest property bar any tool can open, in physical pixels.
PinToolbarPlacement place_pin_toolbar(const DesktopRect& pin, const DesktopRect& work, float scale,
                                      core::SizeF logical, std::uint32_t popup_reserve_height);

DesktopRect place_pin_property_bar(const DesktopRect& toolbar, const DesktopRect& work, float scale,
                                   core::SizeF logical, bool toolbar_above);

// The picker: 356 × 468 logical px under the "more-tools" button (`button_centre_x`, logical,
// relative to the toolbar window), 6 px below the toolbar or above it when it would pass the
// work area's bottom.
DesktopRect place_pin_tool_picker(const DesktopRect& toolbar, const DesktopRect& work, float scale,
                                  std::optional<float> button_centre_x);

}  // namespace brivanta::pin_window
