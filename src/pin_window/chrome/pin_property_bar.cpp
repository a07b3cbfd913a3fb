/*
 * Settles which tool the pin's property bar describes, whether the bar shows and may be activated,
 * which element an open menu hangs from, and where its popup goes. No state is kept between calls.
 * The popup's place is worked out in two steps that share one margin: place_pin_property_popup
 * sets the window beside the bar in physical pixels, while the layout and anchor functions set the
 * popup inside that window in logical ones.
 */
#include "pin_window/chrome/pin_property_bar.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "pin_window/chrome/pin_toolbar_layout.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::pin_window {
namespace {

constexpr std::uint8_t kCustomColourMenu = 17;
constexpr std::uint8_t kStyleMenu = 21;
constexpr float kPopupMargin = 12;

}  // namespace

annotation::Tool pin_property_tool(std::optional<annotation::Tool> active_effect_tool, annotation::Tool current_tool) {
    return active_effect_tool.value_or(current_tool);
}

bool pin_property_bar_takes_activation(annotation::Tool property_tool) {
    return property_tool == annotation::Tool::Watermark;
}

std::string_view property_menu_element_id(std::uint8_t kind, std::uint8_t sub_kind) {
    static constexpr std::array<std::string_view, 5> kCustomColours{"custom-color", "outline-custom", "background-custom",
                                                                    "finish-border-custom", "finish-shadow-custom"};
    static constexpr std::array<std::string_view, 4> kStyleMenus{"line-style-menu", "fill-menu", "blend-menu",
                                                                 "stroke-menu"};
    switch (kind) {
    case 3: return "width-menu";
    case 4: return "font-menu";
    case 5: return "opacity-menu";
    case 6: return "radius-menu";
    case 7: return "arrow-menu";
    case 8: return "block-menu";
    case 9: return "font-family-menu";
    case 10: return "text-format-menu";
    case 11: return "finish-menu";
    case 12: return "selection-size-menu";
    case 14: return "text-outline-width";
    case 15: return "text-background-alpha";
    case 16: return "text-background-radius";
    // A sub-kind past the table falls back to "more", as an unknown kind does, so the index stays
    // inside the array.
    case kCustomColourMenu: return sub_kind < kCustomColours.size() ? kCustomColours[sub_kind] : "more";
    case 18: return "angle-menu";
    case 19: return "arrange-menu";
    case 20: return "color-menu";
    case kStyleMenu: return sub_kind < kStyleMenus.size() ? kStyleMenus[sub_kind] : "more";
    case 22: return "tool-style-menu";
    case 23: return "text-outline-menu";
    case 24: return "text-background-menu";
    default: return "more";
    }
}

bool property_menu_changed(std::uint8_t shown_kind, std::uint8_t shown_sub_kind, std::uint8_t kind,
                           std::uint8_t sub_kind) {
    if (shown_kind != kind) return true;
    // Other kinds ignore the sub-kind: going from 4/0 to 4/1 keeps the popup, from 17/0 to 17/1
    // needs a new one.
    return (kind == kCustomColourMenu || kind == kStyleMenu) && shown_sub_kind != sub_kind;
}

std::string pin_property_bar_placeholder() {
    return std::string(settings::pick_ui_text("点击绘制工具，或选中标注以编辑属性",
                                              "Choose a drawing tool, or select an annotation to edit its properties"));
}

bool pin_wants_property_bar(bool annotation_mode, std::uint64_t selection_count, annotation::Tool property_tool) {
    using annotation::Tool;
    if (!annotation_mode) return false;
    // A selection is enough by itself, even while the tool is Crop, Edit or SmartMosaic.
    return selection_count > 0 ||
           (property_tool != Tool::Crop && property_tool != Tool::Edit && property_tool != Tool::SmartMosaic);
}

toolbar::ToolbarLayout pin_property_popup_layout(core::SizeF window) {
    // The bars stand just above the window's content, so the popup goes below them, at the margin.
    const core::RectF bars{0, 0, window.width, kPopupMargin - 8};
    // With the margin at 12 the bars end at y = 4, which leaves 8 px down to the popup at y = 12.
    return {bars, bars, {0, 0, window.width, window.height}, false};
}

// The popup's left edge lies 16 px left of its anchor.
core::PointF pin_property_popup_anchor() { return {kPopupMargin + 16, 0}; }

core::DesktopRect place_pin_property_popup(const core::DesktopRect& bar, const core::DesktopRect& work, float scale,
                                           core::SizeF window, std::optional<float> anchor_x, bool bar_above) {
    const float s = pin_chrome_scale(scale);
    // Capping the size at the work area keeps the far limits used below from falling under the
    // area's near edge.
    const std::uint32_t w = std::min(work.width, pin_chrome_physical(s, window.width));
    const std::uint32_t h = std::min(work.height, pin_chrome_physical(s, window.height));
    // The sums run in 64 bits, so mixing signed desktop coordinates with unsigned sizes neither
    // wraps nor overflows.
    std::int64_t x = bar.x;
    // At s = 1, a bar at x = 200 and an anchor at 100 give 200 + (100 - 28) = 272. A missing or
    // non-finite anchor leaves x at the bar's left edge.
    if (anchor_x && std::isfinite(*anchor_x))
        x += static_cast<std::int64_t>(std::lround((*anchor_x - pin_property_popup_anchor().x) * s));
    const std::int64_t gap = pin_chrome_physical(s, 4);
    std::int64_t y = bar_above ? static_cast<std::int64_t>(bar.y) - gap - h
                               : static_cast<std::int64_t>(bar.y) + bar.height + gap;
    // Inside the work area; where it is too small its near edge wins.
    x = std::max<std::int64_t>(std::min<std::int64_t>(x, static_cast<std::int64_t>(work.x) + work.width - w), work.x);
    // In a work area from 0 to 1080 with h = 280, a y of 1044 is pulled up to 800.
    y = std::max<std::int64_t>(std::min<std::int64_t>(y, static_cast<std::int64_t>(work.y) + work.height - h), work.y);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), w, h};
}

}  // namespace brivanta::pin_window
