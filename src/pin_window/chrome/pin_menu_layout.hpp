#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "pin_window/chrome/pin_menu_rows.hpp"

// Where the pin menu window goes at the pointer, where its root panel and its submenu panel sit
// inside it, and which rectangles make up its rounded window region. The window's place and size
// are physical screen pixels; everything inside it is logical (physical divided by the scale).
namespace brivanta::pin_window {

inline constexpr float kPinMenuRowHeight = 26;
inline constexpr float kPinMenuSeparatorHeight = 9;
// 1 px border and 3 px padding on each side of a panel.
inline constexpr float kPinMenuPanelChrome = 8;
inline constexpr float kPinMenuMaxWidth = 496;
inline constexpr float kPinMenuMaxHeight = 503;
inline constexpr float kPinMenuMaxRootHeight = 451;

struct PinMenuLayout {
    std::int32_t window_left = 0;
    std::int32_t window_top = 0;
    std::uint32_t window_width = 1;
    std::uint32_t window_height = 1;
    float root_x = 0;
    float root_y = 0;
    float panel_width = 0;
    float root_height = 0;
    float scale = 1;
    // The submenu column lies to the left of the root panel.
    bool flipped = false;

    friend bool operator==(const PinMenuLayout&, const PinMenuLayout&) = default;
};

// Physical (x, y, width, height) inside the window.
using PinMenuPhysicalRect = core::Rect<std::int32_t>;

struct PinMenuWorkArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

PinMenuLayout compute_pin_menu_layout(std::int32_t pointer_x, std::int32_t pointer_y, const PinMenuWorkArea& work,
                                      float scale);

PinMenuPhysicalRect pin_menu_rect_to_physical(const core::RectF& rect, float scale);

// Rows and separators of a page's list.
struct PinMenuRowCounts {
    std::uint32_t rows = 0;
    std::uint32_t separators = 0;
};
PinMenuRowCounts count_pin_menu_rows(std::span<const PinMenuRow> rows);

// The height of a panel's content: 26 per row, 9 per separator and the panel's own 8.
float pin_menu_panel_content_height(PinMenuRowCounts counts);

// The submenu panel beside the root panel, its first row level with the group row at `group_top`
// (window coordinates) and cut to the window height.
core::RectF pin_menu_submenu_bounds(const PinMenuLayout& layout, PinMenuRowCounts counts, float group_top);

// The submenu panel of `page` with the root list scrolled by `root_scroll` (0 or negative).
core::RectF pin_menu_submenu_rect(const PinMenuLayout& layout, PinMenuPage page, float root_scroll);

core::RectF pin_menu_root_rect(const PinMenuLayout& layout);

// The root panel and, when given, the submenu panel, in physical pixels; empty ones stay.
std::vector<PinMenuPhysicalRect> pin_menu_region_list(const PinMenuLayout& layout,
                                                      const std::optional<core::RectF>& submenu);

// The ellipse size of the region's rounded corners (8 px corners like the drawn panels).
std::int32_t pin_menu_corner_diameter(const PinMenuLayout& layout);

// The id under which a row's centre is recorded for the self-tests.
std::string pin_menu_row_element_id(const PinMenuRow& row);

}  // namespace brivanta::pin_window
