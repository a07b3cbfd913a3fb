/*
 * Builds the shortcut hint card and the status chip as UI elements and works out where they go on
 * the capture's monitor. Monitor, pointer, hover and selection rectangles come in physical pixels,
 * while sizes and margins are logical constants, so the tests run in physical pixels and the
 * results are divided by the scale factor. The card and the chip both prefer the bottom-left
 * corner and move to the top-left when something is in the way; the card gives up when both
 * corners are taken, the chip is shown regardless. Texts are picked in the UI language each time
 * an element is built.
 */
#include "canvas/capture_hints.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::canvas {

namespace {

using settings::pick_ui_text;

constexpr float kRem = 16;
constexpr float kCardWidth = 288;
constexpr float kMargin = 20;
// Logical pixels of clearance around the card: a pointer this close already counts as in the way.
constexpr float kPointerReach = 24;

// Half-open: the left and top edges belong to the rectangle, the right and bottom edges do not.
bool contains(const core::RectF& r, core::PointF p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

core::RectF grown(const core::RectF& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// An absent rectangle meets nothing, so a missing hover target or selection never pushes an
// overlay away.
bool meets(const std::optional<core::RectF>& a, const core::RectF& b) {
    return a && core::intersect(*a, b).has_value();
}

struct HintText {
    const char* key_zh;
    const char* key_en;
    const char* zh;
    const char* en;
};

// Order matters: hint_card sets a flag on the first two rows, the mouse actions. A row added or
// removed also changes the card's real height, which hint_card_height states by hand.
constexpr std::array<HintText, 10> kRows{{
    {"拖动", "Drag", "框选区域（可跨屏）", "Select area (across screens)"},
    {"单击", "Click", "选择吸附窗口", "Pick snapped window"},
    {"Ctrl+A", "Ctrl+A", "当前屏 / 全部屏幕", "Current / all screens"},
    {"Alt+A", "Alt+A", "指针所在屏幕", "Screen under pointer"},
    {"方向键", "Arrows", "微调指针 1 像素", "Nudge pointer 1 px"},
    {"Shift", "Shift", "切换颜色格式", "Switch color format"},
    {"C", "C", "复制放大镜颜色", "Copy magnifier color"},
    {"R", "R", "识别悬停区域文字", "Read hovered text"},
    {"F5", "F5", "刷新底图", "Refresh desktop"},
    {"Esc", "Esc", "取消截图", "Cancel capture"},
}};

ui::Element overlay_box(const OverlayPalette& palette) {
    return ui::div()
        .rounded(ui::Corners::all(kRem * 0.5f))
        .border(ui::Edges::all(1))
        .border_color(palette.border)
        .bg(palette.background)
        .text_color(palette.text);
}

// The fill is the text colour with only its alpha replaced, so the key chips follow the light or
// dark palette.
KeyChipColours chip_colours(const OverlayPalette& palette) {
    ui::Rgba fill = palette.text;
    fill.a = 0x18;
    return {palette.secondary, fill};
}

}  // namespace

OverlayPalette overlay_palette(bool light) {
    if (light) return {ui::rgba(0xFBFBFBE6), ui::rgba(0x00000014), ui::rgba(0x1C1C1CFF), ui::rgba(0x1C1C1C8F)};
    return {ui::rgba(0x262628DC), ui::rgba(0xFFFFFF12), ui::rgba(0xF3F3F3FF), ui::rgba(0xF3F3F394)};
}

// Logical pixels, fixed rather than measured. The card element gets no height of its own, so this
// number only steers placement and has to keep up with the rows and font size; the quick action
// line adds 22.
float hint_card_height(bool quick_action) { return quick_action ? 352.0f : 330.0f; }

// At scale 1.5 on a 1920 by 1080 monitor at the origin, without a quick action, the bottom-left
// card starts at x 30 and y 1080 - (20 + 330) * 1.5 = 555 physical, returned as 20 and 370
// logical.
std::optional<ui::Point> hint_card_origin(const HintPlacementInput& in) {
    // A zero or negative scale counts as 1, which keeps the divisions below valid.
    const float f = in.scale_factor > 0 ? in.scale_factor : 1.0f;
    const float h = hint_card_height(in.quick_action);
    const core::RectF bottom_left{in.monitor.x + kMargin * f,
                                  std::max(0.0f, in.monitor.y + in.monitor.height - (kMargin + h) * f),
                                  kCardWidth * f, h * f};
    // The pointer is tested against the card grown by its reach, the hover target against the card
    // itself.
    const auto in_the_way = [&](const core::RectF& r) {
        return contains(grown(r, kPointerReach * f), in.pointer) || meets(in.hover, r);
    };
    core::RectF chosen = bottom_left;
    if (in_the_way(bottom_left)) {
        chosen = {in.monitor.x + kMargin * f, in.monitor.y + kMargin * f, kCardWidth * f, h * f};
        if (in_the_way(chosen)) return std::nullopt;
    }
    return ui::Point{chosen.x / f, chosen.y / f};
}

std::optional<ui::Element> hint_card(const HintCardInput& in) {
    const auto origin = hint_card_origin(in.placement);
    if (!origin) return std::nullopt;
    const OverlayPalette palette = overlay_palette(in.light_theme);
    const KeyChipColours colours = chip_colours(palette);
    ui::Element card = overlay_box(palette)
                           .absolute()
                           .left(origin->x)
                           .top(origin->y)
                           .w(ui::Length::px(kCardWidth))
                           .padding(ui::Edges::xy(kRem * 0.75f, kRem * 0.5f))
                           .font_size(kRem * 0.875f)
                           .flex_col()
                           .gap(kRem * 0.25f);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const HintText& row = kRows[i];
        // Only the first two rows pass true here, by index and not by content.
        card.children.push_back(hint_entry_row(
            {{std::string(pick_ui_text(row.key_zh, row.key_en))}, std::string(pick_ui_text(row.zh, row.en)), i < 2},
            colours));
    }
    card.children.push_back(
        ui::div()
            .flex_col()
            .gap(kRem * 0.25f)
            .padding(ui::Edges{kRem * 0.25f, 0, 0, 0})
            .border(ui::Edges{1, 0, 0, 0})
            .border_color(palette.border)
            .child(hint_entry_row({{"F1"}, std::string(pick_ui_text("显示或隐藏快捷键提示", "Show or hide shortcut hints"))},
                                  colours))
            .child(hint_entry_row({{"Shift+F1"}, std::string(pick_ui_text("完整快捷键帮助", "All shortcuts"))},
                                  colours)));
    // The text decides whether the line appears, while placement.quick_action decides the height
    // reserved for it; the caller sets both to match.
    if (in.quick_action_text)
        card.children.push_back(
            ui::text(*in.quick_action_text).text_color(palette.secondary).font_size(kRem * 0.75f));
    return card;
}

// The first match wins: an explicit status hides the arrow and polyline prompts, and the general
// line with the screen count is the fallback.
std::string status_chip_text(const StatusChipInput& in) {
    if (!in.status.empty()) return in.status;
    if (in.arrow_waits_for_end)
        return std::string(pick_ui_text("单击确定箭头终点 · Shift 约束角度 · Esc / 右键取消",
                                        "Click to set the arrow end · Shift constrains angle · Esc / right-click cancels"));
    if (in.polyline)
        return std::string(pick_ui_text("单击增加折线节点 · Shift 约束角度 · Enter / 右键完成",
                                        "Click to add polyline points · Shift constrains angle · Enter / right-click finishes"));
    return fmt::format("Lumetra 0.4.18 · {}{}", in.screen_count,
                       pick_ui_text(" 屏幕    跨屏拖拽 · Ctrl+A 当前/全部 · Esc 取消",
                                    " screens    drag across screens · Ctrl+A current/all · Esc cancels"));
}

bool status_chip_at_bottom(const StatusChipInput& in) {
    if (in.image_editor) return false;
    const float f = in.scale_factor > 0 ? in.scale_factor : 1.0f;
    // An approximate area for the chip, whose real size depends on its text: at scale 1.5 on a
    // 1920 by 1080 monitor it is 1140 by 210 physical pixels, starting at y 870.
    const core::RectF band{in.monitor.x, in.monitor.y + in.monitor.height - 140 * f,
                           std::min(in.monitor.width, 760 * f), std::min(in.monitor.height, 140 * f)};
    return !contains(band, in.pointer) && !meets(in.selection, band);
}

ui::Element status_chip(const StatusChipInput& in) {
    const float f = in.scale_factor > 0 ? in.scale_factor : 1.0f;
    const OverlayPalette palette = overlay_palette(in.light_theme);
    // A chip of text only: a press on it goes to what lies under it (a panel's button, or the
    // canvas), as it would without the chip.
    ui::Element chip = overlay_box(palette).padding(ui::Edges::xy(kRem, kRem * 0.75f)).flex_col().pointer_through();
    chip.children.push_back(ui::text(status_chip_text(in)).pointer_through());
    if (in.text_layer_active)
        chip.children.push_back(
            ui::text(std::string(pick_ui_text("Enter 重试全文 · Ctrl+C 复制文字", "Enter retries all · Ctrl+C copies text")))
                .margin(ui::Edges{kRem * 0.25f, 0, 0, 0})
                .pointer_through());
    const float left = in.monitor.x / f + kMargin;
    // With the chip's height unknown, no top can be computed for it; end justification in a column
    // that stops one margin above the monitor's bottom edge places it instead.
    if (status_chip_at_bottom(in)) {
        // The column that puts the chip at the bottom spans the monitor's height: the pointer
        // passes through it to the panels and the image under it.
        return ui::div()
            .absolute()
            .pointer_through()
            .left(left)
            .top(in.monitor.y / f)
            .h(ui::Length::px(in.monitor.height / f - kMargin))
            .max_w(ui::Length::px(in.monitor.width / f - 2 * kMargin))
            .flex_col()
            .items(ui::Align::start)
            .justify(ui::Justify::end)
            .child(std::move(chip));
    }
    // The image editor uses a fixed top of 64 logical pixels, independent of the monitor's own
    // top.
    const float top = in.image_editor ? 64.0f : in.monitor.y / f + kMargin;
    return std::move(chip).absolute().left(left).top(top);
}

// At most 520 by 520, otherwise the monitor less 12 pixels on each side, and never below 1. A 1920
// by 1080 monitor at the origin gives 520 by 520 at (700, 280); a 400 pixel wide one gives a width
// of 376.
ui::Bounds capture_help_bounds(const ui::Bounds& monitor) {
    const float w = std::min(520.0f, std::max(1.0f, monitor.size.width - 24));
    const float h = std::min(520.0f, std::max(1.0f, monitor.size.height - 24));
    return {{(monitor.size.width - w) / 2 + monitor.left(), (monitor.size.height - h) / 2 + monitor.top()}, {w, h}};
}

}  // namespace brivanta::canvas
