/*
 * Computes where the toolbar and its property bar go, and turns a pointer drag into a new toolbar
 * anchor. capture_toolbar_placement scales its input into layout units, places both bars for the
 * tool alone, then refits the property bar to the selected objects using the values kept in
 * ToolbarPlacement. A drag runs begin_toolbar_drag, any number of toolbar_drag_step calls and
 * finish_toolbar_drag on one ToolbarDragState, with the caller's place callback supplying the
 * constrained position. An anchor is either explicit, holding a chosen position, or automatic,
 * following the selection.
 */
#include "toolbar/toolbar_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "toolbar/property_items.hpp"

namespace brivanta::toolbar {
namespace {

// Kept free at each edge of the area; the 24 subtracted from widths below is this margin twice.
constexpr float kMargin = 12;
constexpr float kItemGap = 2;
// Added when the natural width is summed and subtracted again before wrapping, so a toolbar at its
// natural width fits its items in one row.
constexpr float kPanelWidthExtra = 18;

// Only the tallest bar among these is used, so their order has no effect.
constexpr std::array kReservedTools{Tool::Rectangle, Tool::Arrow, Tool::Pen, Tool::Text, Tool::Ellipse, Tool::Mosaic,
                                    Tool::PixelEraser, Tool::Triangle, Tool::Diamond, Tool::Star, Tool::Highlighter,
                                    Tool::HighlighterRect, Tool::Polyline, Tool::Serial, Tool::Watermark, Tool::Blur,
                                    Tool::MosaicBrush, Tool::BlurBrush, Tool::LocalFill, Tool::Spotlight, Tool::Eraser,
                                    Tool::Lasso, Tool::SmartMosaic, Tool::Crop};

float row_width(const PropertyRow& row, const std::vector<PropertyEntry>& entries) {
    float width = 0;
    bool previous_item = false;
    for (const auto& cell : row) {
        if (cell.separator) {
            width += 17;
            // A separator brings its own spacing, so the 4 between neighbouring items is not added
            // beside it: items of 32 and 32, a separator and an item of 32 make 32 + 4 + 32 + 17 +
            // 32 = 117.
            previous_item = false;
            continue;
        }
        if (previous_item) width += 4;
        width += property_item_width(entries[cell.entry].item);
        previous_item = true;
    }
    return width;
}

core::RectF scaled(const core::RectF& rect, float scale) {
    return {rect.x / scale, rect.y / scale, rect.width / scale, rect.height / scale};
}

// std::clamp is undefined when high is below low, which happens in an area too small for the bar;
// low wins then, keeping the left margin.
float clamp_into(float value, float low, float high) { return std::clamp(value, low, std::max(low, high)); }

ToolbarDragResult drag_step(ToolbarDragState& drag, float pointer_x, float pointer_y, std::uint64_t pointer_screen,
                            const core::RectF& home, std::uint64_t home_screen, const PlaceToolbar& place) {
    // Once set, moved stays set for the rest of the drag, so returning to the press point does not
    // turn it back into a click.
    if (!drag.moved)
        drag.moved = std::abs(pointer_x - drag.press_x) >= drag.threshold_x ||
                     std::abs(pointer_y - drag.press_y) >= drag.threshold_y;
    if (!drag.moved) {
        auto anchor = drag.previous;
        anchor.screen = drag.screen;
        drag.snapped = false;
        return {anchor, false, home};
    }
    // Pointer travel is divided by the scale before it is added to the origin: at scale 1.5, a
    // press at 300, a pointer at 360 and an origin of 100 give 60 / 1.5 + 100 = 140.
    ToolbarAnchor anchor{true, (pointer_x - drag.press_x) / drag.scale + drag.origin_x,
                         (pointer_y - drag.press_y) / drag.scale + drag.origin_y, pointer_screen};
    // The anchor takes the position actually placed, so dragging past an edge does not store a
    // point the toolbar cannot reach.
    const auto placed = place(anchor).toolbar;
    anchor.x = placed.x;
    anchor.y = placed.y;
    const float distance = std::hypot(placed.x - home.x, placed.y - home.y);
    // Snapping starts within 16 of home but lets go only beyond 24, so the state does not flicker
    // at the border: at a distance of 20 it stays as it was.
    drag.snapped = distance <= (drag.snapped ? 24.0f : 16.0f) && pointer_screen == home_screen;
    return {anchor, drag.snapped, home};
}

}  // namespace

// Listed in display order, since the wrapping in place_toolbar_and_property_bar depends on it. The
// extra buttons are one before the tools and one after the next pair.
std::vector<float> toolbar_item_widths(const std::vector<ToolbarSlot>& buttons, bool extra_buttons) {
    std::vector<float> widths{14, 32};
    if (extra_buttons) widths.push_back(32);
    for (const auto slot : buttons) widths.push_back(slot.is_group ? 44 : 32);
    widths.insert(widths.end(), {9, 32, 32});
    if (extra_buttons) widths.push_back(32);
    widths.insert(widths.end(), {9, 32, 32, 9, 44, 9, 32, 32, 32, 32});
    return widths;
}

float toolbar_natural_width(const std::vector<ToolbarSlot>& buttons) {
    // Counts the extra buttons in. With no tool slots, 17 items sum to 446, plus 16 gaps of 2 and
    // 18 for the panel, giving 496.
    const auto widths = toolbar_item_widths(buttons, true);
    return std::accumulate(widths.begin(), widths.end(), 0.0f) + kItemGap * static_cast<float>(widths.size() - 1) +
           kPanelWidthExtra;
}

PropertyBarSize measure_property_bar(Tool tool, std::uint64_t selection_count, float width_limit) {
    if (tool == Tool::Crop && selection_count == 0) return {340, 48, 0};
    const float available = std::max(width_limit - 10, 32.0f);
    const auto request = measuring_request(tool, selection_count);
    std::vector<PropertyEntry> entries;
    std::vector<PropertyRow> rows;
    std::uint8_t level = 0;
    // Tries compaction levels from 0 and takes the first that needs fewer than three rows. Level 3
    // is accepted whatever its row count, and breaking there keeps the reported level from
    // becoming 4.
    for (; level <= 3; ++level) {
        entries = build_property_entries(request, level);
        rows = layout_property_rows(entries, available);
        if (rows.size() < 3 || level == 3) break;
    }
    float content = 0;
    for (const auto& row : rows) content = std::max(content, row_width(row, entries));
    content = std::min(content, available);
    const auto r = static_cast<float>(std::max<std::size_t>(rows.size(), 1));
    // One row is 32 + 10 = 42 high, two are 64 + 4 + 10 = 78. Without rows the width is 0 but the
    // height still counts one row.
    return {rows.empty() ? 0 : content + 10, 32 * r + 4 * (r - 1) + 10, level};
}

void refit_property_bar_for_selection(ToolbarPlacement& p, std::uint64_t selection_count) {
    if (selection_count == 0) return;
    const auto measured = measure_property_bar(p.tool, selection_count, p.width_limit);
    const float width = std::min(measured.width, std::max(p.area.width - 24, 64.0f));
    p.property_bar.width = width;
    p.property_bar.x = clamp_into(p.toolbar.x + p.toolbar.width - width, p.area.x + kMargin,
                                  p.area.x + p.area.width - width - kMargin);
    p.property_bar.height = std::min(measured.height, std::max(p.area.height - p.toolbar.height - 32, 28.0f));
    // Above the toolbar, the bar's bottom edge has to stay 8 away, so y is recomputed after the
    // height changes. Below it, the top edge is fixed and y can stay.
    if (p.stacked_above) p.property_bar.y = p.toolbar.y - p.property_bar.height - 8;
    p.compaction_level = measured.level;
}

ToolbarPlacement place_toolbar_and_property_bar(const core::RectF& a, const core::RectF& s, const ToolbarAnchor& anchor,
                                                Tool tool, float natural_width, const std::vector<float>& item_widths) {
    const float max_width = std::max(a.width - 24, 64.0f);
    const float w = std::min(natural_width, max_width);
    const float inner = w - kPanelWidthExtra;
    int rows = 1;
    float running = 0;
    bool row_empty = true;
    for (const float item : item_widths) {
        const float candidate = row_empty ? item : running + kItemGap + item;
        // An item wider than the row is still accepted when the row is empty, so it never leaves a
        // blank row behind.
        if (!row_empty && candidate > inner) {
            ++rows;
            running = item;
        } else {
            running = candidate;
        }
        row_empty = false;
    }
    const float limit = std::min(max_width, std::max(w, s.width));
    float reserved = 48;
    // Reserves the tallest bar of the listed tools rather than the current one's, so switching
    // tools does not move the toolbar.
    for (const auto t : kReservedTools) reserved = std::max(reserved, measure_property_bar(t, 1, limit).height);
    const float h = 32 * static_cast<float>(rows) + 2 * static_cast<float>(rows - 1) + 16;
    // The 32 is the two margins of 12 plus the gap of 8 between the bars.
    const float height_limit = std::max(a.height - h - 32, 28.0f);
    const float j = std::min(reserved, height_limit);
    // In an area from 0 to 1080 with h 48 and j 78, a selection ending at 900 needs 900 + 10 + 48
    // + 8 + 78 = 1044, within 1068, and the toolbar goes below; one ending at 940 needs 1084 and
    // it goes above.
    const bool fits_below = a.y + a.height - kMargin >= s.y + s.height + 10 + h + 8 + j;
    float x = 0, y = 0;
    bool stacked_above = false;
    if (anchor.explicit_position) {
        x = anchor.x;
        y = anchor.y;
        // Puts the property bar on the side of the toolbar facing away from the selection's
        // centre.
        stacked_above = s.y + s.height / 2 > y + h / 2;
    } else {
        x = s.x + s.width - w;
        y = fits_below ? s.y + s.height + 10 : s.y - h - 10;
        stacked_above = !fits_below;
    }
    // Leaves room for the reserved bar on its side. A selection filling that same area asks for y
    // = -58 and is clamped to 12 + 78 + 8 = 98, which puts the toolbar inside the selection.
    const float low = a.y + kMargin + (stacked_above ? j + 8 : 0);
    const float high = std::max(low, a.y + a.height - h - kMargin - (stacked_above ? 0 : j + 8));
    const auto measured = measure_property_bar(tool, 0, limit);
    const float p = std::min(measured.width, max_width);
    ToolbarPlacement placement;
    placement.toolbar = {clamp_into(x, a.x + kMargin, a.x + a.width - w - kMargin), std::clamp(y, low, high), w, h};
    const float bar_height = std::min(measured.height, height_limit);
    placement.property_bar = {
        clamp_into(placement.toolbar.x + w - p, a.x + kMargin, a.x + a.width - p - kMargin),
        stacked_above ? placement.toolbar.y - bar_height - 8 : placement.toolbar.y + h + 8, p, bar_height};
    // refit_property_bar_for_selection reads these back, so it can remeasure without the original
    // arguments.
    placement.area = a;
    placement.width_limit = limit;
    placement.compaction_level = measured.level;
    placement.tool = tool;
    placement.stacked_above = stacked_above;
    return placement;
}

ToolbarPlacement capture_toolbar_placement(const ToolbarPlacementInput& input, const core::RectF& selection,
                                           float scale, ToolbarAnchor anchor) {
    // Written as a negation so that NaN also falls back to 1, along with zero, negative and
    // infinite scales.
    if (!(std::isfinite(scale) && scale > 0)) scale = 1;
    const Tool tool = input.selection_count < 2 ? input.shown_tool : Tool::Rectangle;
    core::RectF area = input.screen;
    bool extra = input.pin_edit;
    if (input.edited_image_client) {
        const float cw = std::max(input.edited_image_client->width, 1.0f);
        const float ch = std::max(input.edited_image_client->height, 1.0f);
        area = {0, 0, cw, ch};
        extra = true;
        // Without a chosen position, the toolbar is centred in the image window and starts 160
        // above its bottom edge; placement still clamps it afterwards.
        if (!anchor.explicit_position) {
            anchor.explicit_position = true;
            anchor.x = (input.edited_image_client->width / scale - toolbar_natural_width(input.buttons)) / 2;
            anchor.y = input.edited_image_client->height / scale - 160;
        }
    }
    const auto scaled_area = scaled(area, scale);
    const auto within = core::intersect(scaled(selection, scale), scaled_area);
    const auto widths = toolbar_item_widths(input.buttons, extra);
    const float natural = std::accumulate(widths.begin(), widths.end(), 0.0f) +
                          kItemGap * static_cast<float>(widths.size() - 1) + kPanelWidthExtra;
    // A selection that misses the area altogether is replaced by the whole area.
    auto placement = place_toolbar_and_property_bar(scaled_area, within.value_or(scaled_area), anchor, tool, natural,
                                                    widths);
    if (!input.text_edit_open) refit_property_bar_for_selection(placement, input.selection_count);
    return placement;
}

ToolbarDragState begin_toolbar_drag(float pointer_x, float pointer_y, float toolbar_x, float toolbar_y,
                                    const ToolbarAnchor& anchor, std::uint64_t current_screen, float scale,
                                    float threshold_x, float threshold_y) {
    if (!(std::isfinite(scale) && scale > 0)) scale = 1;
    ToolbarDragState drag;
    // The press point is multiplied into the pointer coordinates later steps use, while the
    // toolbar origin stays in layout units.
    drag.press_x = pointer_x * scale;
    drag.press_y = pointer_y * scale;
    drag.origin_x = toolbar_x;
    drag.origin_y = toolbar_y;
    drag.screen = anchor.explicit_position ? anchor.screen : current_screen;
    // The comparison is false for NaN, so that also gives the minimum threshold of 1.
    drag.threshold_x = threshold_x > 1 ? threshold_x : 1;
    drag.threshold_y = threshold_y > 1 ? threshold_y : 1;
    drag.scale = scale;
    drag.previous = anchor;
    return drag;
}

ToolbarDragResult toolbar_drag_step(ToolbarDragState& drag, float pointer_x, float pointer_y,
                                    std::uint64_t pointer_screen, const core::RectF& home, std::uint64_t home_screen,
                                    const PlaceToolbar& place) {
    return drag_step(drag, pointer_x, pointer_y, pointer_screen, home, home_screen, place);
}

ToolbarDragResult finish_toolbar_drag(ToolbarDragState& drag, float pointer_x, float pointer_y,
                                      std::uint64_t pointer_screen, const core::RectF& home,
                                      std::uint64_t home_screen, const PlaceToolbar& place) {
    auto result = drag_step(drag, pointer_x, pointer_y, pointer_screen, home, home_screen, place);
    // Releasing while snapped makes the anchor automatic again, so the toolbar goes back to
    // following the selection. A press that never passed the threshold is not snapped and keeps
    // the previous anchor's position.
    if (result.snapped) result.anchor = {false, result.anchor.x, result.anchor.y, home_screen};
    return result;
}

}  // namespace brivanta::toolbar
