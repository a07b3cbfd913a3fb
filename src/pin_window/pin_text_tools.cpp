/*
 * Places and draws the small bar of copy, mark and colour buttons beside selected text.
 * place_selection_action_bar reduces the selection to one rectangle and picks a position and a
 * shape, and pin_selected_text_tools draws the bar from that placement. The element keeps no state
 * of its own: the look passed in decides colours and enabled buttons, and a click only sends a
 * PinAction through the callback. The sizes in kShapes and the cell sizes used while drawing
 * depend on each other and must change together.
 */
#include "pin_window/pin_text_tools.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ocr/marks/text_mark_kind.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/mark_style_swatch.hpp"
#include "ui/embedded_icons.hpp"

namespace brivanta::pin_window {

namespace {

// Space between the selection and the bar.
constexpr double kGap = 6;

struct Shape {
    double width;
    double height;
    bool compact;
};
// Tried in this order, the single row first. Its 286 is the content's exact width: copy 30,
// separator 9, four marks 120 and five gaps 10 make 169; then separator 9, swatches 94, two gaps
// 4, padding 8 and border 2. The compact shape stacks the two rows, needing 179 by 62, which fits
// 180 by 64. Another button or a wider gap means new numbers here.
constexpr std::array<Shape, 2> kShapes{{{286, 38, false}, {180, 64, true}}};

struct Palette {
    std::uint32_t background, text, border, hover, active_background, active_text;
};
constexpr Palette kLight{0xFAFCFE, 0x374351, 0xDCE3E9, 0xEAF0F3, 0xDCEFE7, 0x126D4E};
constexpr Palette kDark{0x1D222A, 0xD9E2E9, 0x3D4651, 0x303A45, 0x28473D, 0x40CE9D};

struct Swatch {
    std::uint32_t colour;
    const char* zh;
    const char* en;
};
constexpr std::array<Swatch, 4> kSwatches{{{0xFFD54F, "黄色（下次标记）", "Yellow for the next mark"},
                                           {0xFF4B5C, "红色（下次标记）", "Red for the next mark"},
                                           {0x378DE5, "蓝色（下次标记）", "Blue for the next mark"},
                                           {0x30B884, "绿色（下次标记）", "Green for the next mark"}}};

// Indexed by the mark kind's byte, so the order must follow that numbering; the array's size also
// sets how many mark buttons are drawn.
constexpr std::array<const char*, 4> kMarkIds{"pin-text-highlight", "pin-text-underline", "pin-text-wave",
                                               "pin-text-strike"};

// The comparisons are strict, so rectangles that merely share an edge do not intersect.
bool intersects(const ViewRect& a, const ViewRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The smallest upright rectangle around all corners, which also covers slanted quads. An empty
// selection or one non-finite coordinate gives none, and then no bar is placed.
std::optional<ViewRect> bounds_of(std::span<const ocr::TextLayerQuad> quads) {
    if (quads.empty()) return std::nullopt;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& quad : quads) {
        for (const auto& p : quad) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
            x0 = std::min<double>(x0, p.x);
            y0 = std::min<double>(y0, p.y);
            x1 = std::max<double>(x1, p.x);
            y1 = std::max<double>(y1, p.y);
        }
    }
    return ViewRect{x0, y0, x1 - x0, y1 - y0};
}

ui::Element separator(const Palette& palette) {
    return ui::div().w(ui::Length::px(1)).h(ui::Length::px(18)).margin(ui::Edges::xy(4, 0)).shrink(0).bg(ui::rgb(palette.border));
}

// A button of the bar; without `click` it is shown disabled.
ui::Element button_cell(std::string id, std::string label, bool compact, const Palette& palette, ui::Element content,
                        std::function<void()> click) {
    const bool enabled = static_cast<bool>(click);
    auto cell = ui::div()
                    .id_as(std::move(id))
                    .w(ui::Length::px(30))
                    .h(ui::Length::px(compact ? 24.0f : 28.0f))
                    .shrink(0)
                    .flex_row()
                    .items(ui::Align::center)
                    .justify(ui::Justify::center)
                    .rounded(ui::Corners::all(4))
                    .opacity(enabled ? 1.0f : 0.4f)
                    .tooltip_text(std::move(label))
                    .child(std::move(content));
    // Returns before the cursor, hover and click handlers are attached, so a disabled button only
    // dims and keeps its tooltip.
    if (!enabled) return cell;
    return std::move(cell)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(palette.hover))
        .on_click([click = std::move(click)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // Keeps the click from also reaching elements beneath the button.
            cx.stop_propagation();
            click();
        });
}

} // namespace

// Tries each shape at four heights and takes the first that lies inside the visible part and clear
// of `avoid`. In an 800 by 600 view, a selection at (100, 200) sized 60 by 20 has its centre at
// 130; the wide bar's left would be -13 and is clamped to 0, and its top is 200 - 6 - 38 = 156.
// None when the selection is out of view or nothing fits.
std::optional<SelectionBarPlacement> place_selection_action_bar(std::span<const ocr::TextLayerQuad> selection,
                                                                const ViewRect& visible,
                                                                const std::optional<ViewRect>& avoid) {
    const auto target = bounds_of(selection);
    if (!target || !intersects(*target, visible)) return std::nullopt;
    const double centre = target->x + target->width / 2;
    for (const Shape& shape : kShapes) {
        // Also guards the clamp below, whose upper bound would fall under its lower one for a
        // shape wider than the view.
        if (shape.width > visible.width || shape.height > visible.height) continue;
        const double left = std::clamp(centre - shape.width / 2, visible.x, visible.x + visible.width - shape.width);
        // Above the selection, below it, then the bottom and top edges of the view. The last two
        // serve tall selections and may cover part of the text. With a selection at y 10 and 20
        // high, above gives -34 and is refused, so the bar goes below at 36.
        const std::array<double, 4> tops{target->y - kGap - shape.height, target->y + target->height + kGap,
                                         visible.y + visible.height - shape.height, visible.y};
        for (const double top : tops) {
            if (top < visible.y || top + shape.height > visible.y + visible.height) continue;
            const ViewRect rect{left, top, shape.width, shape.height};
            // Moves on to the next height; the compact shape gets its turn only after all four
            // heights fail for the wide one.
            if (avoid && intersects(rect, *avoid)) continue;
            return SelectionBarPlacement{left, top, shape.width, shape.height, shape.compact};
        }
    }
    return std::nullopt;
}

// A chosen colour wins for every kind. Without one, kind 0, the highlight, is amber and the others
// take the annotation colour.
std::uint32_t pin_mark_colour(std::uint8_t kind, const SelectedTextToolsLook& look) {
    if (look.chosen_colour) return *look.chosen_colour;
    return kind == 0 ? 0xFFD54F : look.annotation_colour;
}

// Each handler holds its own copy of `send`, so the buttons keep working after this call returns;
// whatever `send` refers to must live as long as the element.
ui::Element pin_selected_text_tools(const SelectionBarPlacement& placement, const SelectedTextToolsLook& look,
                                    std::function<void(PinAction)> send) {
    const Palette& palette = look.light ? kLight : kDark;
    const bool compact = placement.compact;
    auto first_row = ui::div().flex_row().items(ui::Align::center).gap(2);
    first_row = ui::Element(std::move(first_row).child(button_cell(
        "pin-text-copy", std::string(settings::pick_ui_text("复制所选文字", "Copy selected text")), compact, palette,
        ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg("icons/copy.svg")), 16, ui::rgb(palette.text)),
        [send] { send(PinAction::of(PinCode::CopySelectedText)); })));
    first_row = ui::Element(std::move(first_row).child(separator(palette)));
    const std::string unavailable(settings::pick_ui_text("标记需要完整文字定位和可用输入；复制不需要文字定位",
                                                           "Needs full text positions and ready input; copy needs no positions"));
    // Without marks the buttons show their sample, disabled, with the explaining tooltip.
    for (std::uint8_t kind = 0; kind < kMarkIds.size(); ++kind) {
        const std::string label =
            look.can_mark ? settings::pick_ui_text_pair(ocr::text_mark_kind_name(ocr::text_mark_kind_from_byte(kind))) : unavailable;
        // Left empty when marks are unavailable, which is how button_cell knows to disable the
        // button.
        std::function<void()> click;
        if (look.can_mark) click = [send, kind] { send(PinAction::with_small(PinCode::ApplyMark, kind)); };
        first_row = ui::Element(std::move(first_row).child(button_cell(
            kMarkIds[kind], label, compact, palette, toolbar::mark_style_swatch(kind, pin_mark_colour(kind, look)), std::move(click))));
    }
    auto swatches = ui::div().flex_row().items(ui::Align::center).gap(2).h(ui::Length::px(compact ? 24.0f : 28.0f));
    // The swatches do not depend on can_mark: a colour for the next mark can be chosen while the
    // mark buttons are disabled.
    for (const Swatch& swatch : kSwatches) {
        // Without a chosen colour the comparison is false for all swatches, so none gets the
        // strong ring, even when the annotation colour equals one of them.
        const bool chosen = look.chosen_colour == swatch.colour;
        swatches = ui::Element(std::move(swatches).child(
            ui::div()
                .id_as("pin-text-color" + std::to_string(swatch.colour))
                .w(ui::Length::px(22))
                .h(ui::Length::px(compact ? 24.0f : 28.0f))
                .shrink(0)
                .flex_row()
                .items(ui::Align::center)
                .justify(ui::Justify::center)
                .cursor(ui::CursorKind::pointing_hand)
                .tooltip_text(std::string(settings::pick_ui_text(swatch.zh, swatch.en)))
                .on_click([send, colour = swatch.colour](const ui::MouseUpEvent&, ui::EventContext& cx) {
                    cx.stop_propagation();
                    send(PinAction::with_colour(PinCode::SetMarkColor, colour));
                })
                .child(ui::div()
                           .size(14, 14)
                           .rounded(ui::Corners::all(7))
                           .bg(ui::rgb(swatch.colour))
                           .border(ui::Edges::all(2))
                           .border_color(ui::rgb(chosen ? palette.text : palette.border)))));
    }
    auto bar = ui::div()
                   .id_as("pin-selected-text-tools")
                   .absolute()
                   .left(static_cast<float>(placement.left))
                   .top(static_cast<float>(placement.top))
                   .w(ui::Length::px(static_cast<float>(placement.width)))
                   .h(ui::Length::px(static_cast<float>(placement.height)))
                   .p(4)
                   .items(ui::Align::center)
                   .justify(ui::Justify::center)
                   .gap(compact ? 4.0f : 2.0f)
                   .rounded(ui::Corners::all(8))
                   .border(ui::Edges::all(1))
                   .border_color(ui::rgb(palette.border))
                   .bg(ui::rgb(palette.background))
                   .shadow(ui::BoxShadow{ui::rgba(0x0000002E), {0, 4}, 12, 0})
                   .text_color(ui::rgb(palette.text))
                   .font_size(14)
                   .font_weight(ui::FontWeight::semibold)
                   .cursor(ui::CursorKind::arrow)
                   // Presses and the wheel over the bar stay with it.
                   .on(ui::EventType::mouse_down,
                       [](const ui::InputEvent& event, ui::EventContext& cx) {
                           const auto* press = std::get_if<ui::MouseDownEvent>(&event);
                           // Only the left button is held back; presses of other buttons still
                           // travel on to the elements around the bar.
                           if (press && press->button == ui::MouseButton::left) cx.stop_propagation();
                       })
                   .on(ui::EventType::scroll_wheel, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
    // Two stacked rows need no separator between them; in the single row it stands between the
    // marks and the swatches and is part of the 286 width.
    if (compact) {
        return std::move(bar).flex_col().child(std::move(first_row)).child(std::move(swatches));
    }
    return std::move(bar).flex_row().child(std::move(first_row)).child(separator(palette)).child(std::move(swatches));
}

} // namespace brivanta::pin_window
