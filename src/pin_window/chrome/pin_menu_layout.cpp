/*
 * Works out where the pin menu's window goes on the desktop and where its panels lie inside it,
 * and turns panels into physical rectangles for the window region. `compute_pin_menu_layout` takes
 * physical pixels; in its result the window's position and size stay physical while the panel
 * fields are logical, and the other functions use the stored scale to go between the two. Submenu
 * geometry is derived from the row lists and the root list's scroll offset. The functions keep no
 * state, so the same input gives the same rectangles. Row element ids are also chosen here.
 */
#include "pin_window/chrome/pin_menu_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace brivanta::pin_window {
namespace {

// Lower bound first: lo when v < lo, else min(v, hi), so an inverted range yields hi.
std::int64_t clamp_low_first(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : std::min(v, hi); }

// A NaN `v` passes through unchanged, since both comparisons are false.
double clamp_low_first(double v, double lo, double hi) { return v < lo ? lo : std::min(v, hi); }

// The negated test sends NaN to 0 along with zero and negative values. The upper bound is tested
// before the cast because casting an out-of-range double is undefined.
std::uint32_t saturate_u32(double value) {
    if (!(value > 0)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

// NaN fails both range tests and would reach the cast, so it is handled first.
std::int32_t saturate_i32(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// A logical size at the scale, in whole physical pixels, at least 1.
std::uint32_t physical_size(float logical, float scale) {
    return std::max<std::uint32_t>(saturate_u32(std::round(static_cast<double>(logical) * scale)), 1);
}

}  // namespace

PinMenuLayout compute_pin_menu_layout(std::int32_t pointer_x, std::int32_t pointer_y, const PinMenuWorkArea& work,
                                      float scale) {
    // The scale is a divisor further down, so zero, negative, infinite and NaN values are replaced
    // by 1.
    const float s = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
    // Sizes and edges are computed in 64 bits so that sums such as left + width do not overflow 32
    // bits. An empty work area counts as 1 pixel.
    const std::int64_t work_width = std::max<std::int64_t>(work.width, 1);
    const std::int64_t work_height = std::max<std::int64_t>(work.height, 1);
    const auto window_width = static_cast<std::uint32_t>(
        std::min<std::int64_t>(work_width, physical_size(kPinMenuMaxWidth, s)));
    const auto window_height = static_cast<std::uint32_t>(
        std::min<std::int64_t>(work_height, physical_size(kPinMenuMaxHeight, s)));
    // The root panel lies inside the window, so a window shortened by a low work area shortens it
    // too.
    const std::uint32_t root_height = std::min(window_height, physical_size(kPinMenuMaxRootHeight, s));

    // The window holds the root panel and a submenu side by side, each half its width. A 600 px
    // window at scale 1.5 gives 200 logical, which is 300 physical.
    const float panel = static_cast<float>(window_width) / s * 0.5f;
    const double panel_physical_raw = std::round(static_cast<double>(panel) * s);
    std::int64_t panel_physical = 0;
    if (!std::isnan(panel_physical_raw)) {
        // A tiny scale can make the panel huge; the value is capped before it leaves the range
        // where the cast to int64 is defined.
        panel_physical = panel_physical_raw >= 9.2e18 ? std::numeric_limits<std::int64_t>::max()
                                                      : static_cast<std::int64_t>(panel_physical_raw);
    }

    // The root panel's left edge goes to the pointer; the submenu opens on the side with room.
    const std::int64_t left = work.left;
    const std::int64_t x_max = left + work_width - window_width;
    // Each placement is clamped to the work area, then judged by how far the root panel's left
    // edge ends up from the pointer. With a work area of 0 to 1920, a 600 px window, 300 px panels
    // and the pointer at 1800, both clamp to 1320: unflipped misses by 480, flipped (1320 + 300)
    // by 180, so the menu flips. A tie stays unflipped.
    const std::int64_t right_placement = clamp_low_first(pointer_x, left, x_max);
    const std::int64_t flipped_placement = clamp_low_first(pointer_x - panel_physical, left, x_max);
    const bool flipped = std::llabs(flipped_placement + panel_physical - pointer_x) <
                         std::llabs(right_placement - pointer_x);

    const std::int64_t top = work.top;
    // The root panel is placed first and the taller window is then moved up around it, with
    // `root_y` taking the difference. At scale 1, with a work height of 1000, pointer y 700, root
    // height 200 and window height 500, the root stays at 700, the window goes to 500 and `root_y`
    // is 200.
    const std::int64_t root_top = clamp_low_first(pointer_y, top, top + work_height - root_height);
    const std::int64_t window_top = clamp_low_first(root_top, top, top + work_height - window_height);

    PinMenuLayout layout;
    layout.window_left = saturate_i32(static_cast<double>(flipped ? flipped_placement : right_placement));
    layout.window_top = saturate_i32(static_cast<double>(window_top));
    layout.window_width = window_width;
    layout.window_height = window_height;
    // When flipped, the root panel takes the right half and leaves the left half to the submenu.
    layout.root_x = flipped ? panel : 0.0f;
    layout.root_y = static_cast<float>(root_top - window_top) / s;
    layout.panel_width = panel;
    layout.root_height = static_cast<float>(root_height) / s;
    layout.scale = s;
    layout.flipped = flipped;
    return layout;
}

// Edges are rounded, not sizes, so rectangles that share a logical edge share the physical one. At
// scale 1.25, x 10 and width 10 give edges 13 and 25, so the width is 12, and a neighbour starting
// at 20 also starts at 25.
PinMenuPhysicalRect pin_menu_rect_to_physical(const core::RectF& rect, float scale) {
    const double s = scale;
    const std::int32_t left = saturate_i32(std::round(rect.x * s));
    const std::int32_t top = saturate_i32(std::round(rect.y * s));
    const std::int32_t right = saturate_i32(std::round((static_cast<double>(rect.x) + rect.width) * s));
    const std::int32_t bottom = saturate_i32(std::round((static_cast<double>(rect.y) + rect.height) * s));
    // Subtracts in double, so far-apart edges cannot overflow, and turns a negative extent into 0.
    const auto extent = [](std::int32_t from, std::int32_t to) {
        return saturate_i32(std::max<double>(0.0, static_cast<double>(to) - from));
    };
    return {left, top, extent(left, right), extent(top, bottom)};
}

PinMenuRowCounts count_pin_menu_rows(std::span<const PinMenuRow> rows) {
    PinMenuRowCounts counts;
    for (const PinMenuRow& row : rows) {
        // Separators are counted apart because they have their own height; everything else, groups
        // included, counts as a full row.
        if (row.kind == PinMenuRow::Kind::separator) {
            ++counts.separators;
        } else {
            ++counts.rows;
        }
    }
    return counts;
}

float pin_menu_panel_content_height(PinMenuRowCounts counts) {
    return kPinMenuRowHeight * static_cast<float>(counts.rows) +
           kPinMenuSeparatorHeight * static_cast<float>(counts.separators) + kPinMenuPanelChrome;
}

core::RectF pin_menu_submenu_bounds(const PinMenuLayout& layout, PinMenuRowCounts counts, float group_top) {
    const float window_height = static_cast<float>(layout.window_height) / layout.scale;
    const float content = pin_menu_panel_content_height(counts);
    // Content taller than the window is cut to the window's height, as is a NaN height.
    const float height = std::isnan(content) ? window_height : std::min(window_height, content);
    const float x = layout.flipped ? 0.0f : layout.root_x + layout.panel_width;
    // The panel starts 4 px above its group row and is moved up where it would leave the window.
    // With window height 500, panel height 200 and `group_top` 400, 396 is cut to 300; with
    // `group_top` 2, -2 becomes 0.
    const auto y = static_cast<float>(clamp_low_first(static_cast<double>(group_top) - 4.0, 0.0,
                                                      static_cast<double>(window_height - height)));
    return {x, y, layout.panel_width, height};
}

core::RectF pin_menu_submenu_rect(const PinMenuLayout& layout, PinMenuPage page, float root_scroll) {
    // Rows are built from default state and context, so the rectangle depends only on page, layout
    // and scroll. That fits the drawn menu as long as the number of rows and separators does not
    // vary with the state.
    const std::vector<PinMenuRow> root = build_pin_menu_rows(PinMenuPage::root, {}, {});
    // The page's group row: its position and the separators above it (both 0 without one).
    std::uint32_t position = 0;
    std::uint32_t separators_before = 0;
    std::uint32_t separators_seen = 0;
    for (std::uint32_t k = 0; k < root.size(); ++k) {
        if (root[k].is_group() && root[k].group == page) {
            position = k;
            separators_before = separators_seen;
            break;
        }
        if (root[k].kind == PinMenuRow::Kind::separator) ++separators_seen;
    }
    // `position` counts separators too, so they are taken out before multiplying by the row
    // height: index 5 with 2 separators above means 3 rows plus 2 separators. `root_scroll` is
    // added, so a negative offset moves the submenu up with its group row.
    const float group_top = layout.root_y + root_scroll + 4.0f +
                            static_cast<float>(position - separators_before) * kPinMenuRowHeight +
                            static_cast<float>(separators_before) * kPinMenuSeparatorHeight;
    const std::vector<PinMenuRow> rows = build_pin_menu_rows(page, {}, {});
    return pin_menu_submenu_bounds(layout, count_pin_menu_rows(rows), group_top);
}

core::RectF pin_menu_root_rect(const PinMenuLayout& layout) {
    return {layout.root_x, layout.root_y, layout.panel_width, layout.root_height};
}

std::vector<PinMenuPhysicalRect> pin_menu_region_list(const PinMenuLayout& layout,
                                                      const std::optional<core::RectF>& submenu) {
    // The root panel comes first and the submenu is not merged into it, which lets the caller
    // round the corners of each separately.
    std::vector<PinMenuPhysicalRect> rects{pin_menu_rect_to_physical(pin_menu_root_rect(layout), layout.scale)};
    if (submenu) rects.push_back(pin_menu_rect_to_physical(*submenu, layout.scale));
    return rects;
}

std::int32_t pin_menu_corner_diameter(const PinMenuLayout& layout) {
    return saturate_i32(std::round(16.0 * layout.scale));
}

namespace {

std::string anchor_element_id(settings::PinZoomAnchor anchor) {
    switch (anchor) {
    case settings::PinZoomAnchor::top_left: return "pin-menu-anchor-top-left";
    case settings::PinZoomAnchor::pointer: return "pin-menu-anchor-pointer";
    // Shares its id with values outside the enum's cases, which also reach the final return.
    case settings::PinZoomAnchor::center: break;
    }
    return "pin-menu-anchor-center";
}

}  // namespace

// Gives rows the ids under which their elements can be found, so changing a string breaks whoever
// looks it up. Rows that are neither group nor item get an empty id.
std::string pin_menu_row_element_id(const PinMenuRow& row) {
    if (row.is_group()) return fmt::format("pin-menu-grouptab-{}", static_cast<int>(row.group));
    if (!row.is_item()) return {};
    const PinAction action = row.item.action;
    const auto code = action.code();
    if (!code) return fmt::format("item-{}", row.item_index);
    switch (*code) {
    case PinCode::SetZoom:
        // Exact comparison works because 1.5 has an exact float value; other zoom levels fall
        // through to the index-based id.
        if (action.zoom() == 1.5f) return "pin-menu-zoom-150";
        break;
    case PinCode::SetWheelAnchor:
        if (const auto anchor = kZoomAnchorNumbers.value(action.small())) return anchor_element_id(*anchor);
        break;
    case PinCode::CopyParagraphText: return "pin-menu-copy-paragraph-text";
    case PinCode::CopyTable: return "pin-menu-copy-table-text";
    case PinCode::ApplyMark: {
        static constexpr const char* kMarks[] = {"pin-menu-mark-highlight", "pin-menu-mark-underline",
                                                 "pin-menu-mark-wave", "pin-menu-mark-strike"};
        // The bound must match the number of entries in `kMarks`; larger values take the
        // index-based id.
        if (action.small() < 4) return kMarks[action.small()];
        break;
    }
    case PinCode::ClearTextSelection: return "pin-menu-clear-text-selection";
    // Padded to six hex digits, so colour 0xff ends in "0000ff".
    case PinCode::SetMarkColor: return fmt::format("pin-menu-mark-color-{:06x}", action.colour());
    default: break;
    }
    // The fallback follows `item_index`, so such an id changes when that index does.
    return fmt::format("item-{}", row.item_index);
}

}  // namespace brivanta::pin_window
