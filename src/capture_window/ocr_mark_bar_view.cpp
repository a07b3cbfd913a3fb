/*
 * Places and builds the floating bar for the text selected on the text layer. place_ocr_mark_bar
 * tests the view's state and looks for a free spot near the selection's bounds;
 * render_ocr_mark_bar starts with that call and builds nothing when it gives none. Both steps
 * depend on selection_quads: without quads the bar is anchored to the whole recognised area and
 * the mark buttons are faded and carry no command, while copy and translate stay usable. A click
 * leaves as one packed number holding the command and its payload, and the code keeps no state
 * between calls.
 */
#include "capture_window/ocr_mark_bar_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "ocr/find/find_bar_state.hpp"
#include "ocr/find/find_match_quads.hpp"
#include "ocr/panel/floating_panel_placement.hpp"
#include "toolbar/mark_style_swatch.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::OcrTextCommand;

// Paired by index with kColourIds, so the two arrays must keep the same order. The value itself,
// not its index, is sent as the command's payload and compared with the state's mark colour.
constexpr std::array<std::uint32_t, 4> kMarkColours{0xFFD54F, 0xFF4B5C, 0x378DE5, 0x30B884};
constexpr std::array<std::string_view, 4> kColourIds{"ocr-yellow", "ocr-red", "ocr-blue", "ocr-green"};

// The element id, which also serves as the anchor name, and the tooltip in both languages.
struct StyleButton {
    std::string_view id, zh, en;
};
// The order is a contract: the index is cast to ocr::TextMarkKind, passed to the swatch and sent
// as the payload of ApplyMark. Moving an entry without the enum would make a button apply another
// button's mark.
constexpr std::array<StyleButton, 4> kStyles{{{"ocr-highlight", "高亮 · H", "Highlight · H"},
                                              {"ocr-underline", "下划线 · U", "Underline · U"},
                                              {"ocr-wave", "波浪线 · W", "Wavy line · W"},
                                              {"ocr-strike", "删除线 · D", "Strikethrough · D"}}};

// The selected graphemes' quads (area pixels); none without glyph positions.
std::optional<std::vector<ocr::OcrQuad>> selection_quads(const capture_view::CaptureOcrState& s) {
    const auto& range = s.selection.range();
    // The range is half open, so start equal to end means that nothing is selected.
    if (!s.shown.layer || !range || range->start >= range->end) return std::nullopt;
    const auto& area = s.shown.recognised_area;
    // The selection is passed as a single find match to reuse the search's glyph geometry. It is a
    // named local because the span below only points at it.
    const ocr::FindMatch match{range->start, range->end};
    auto quads = ocr::find_match_quads(*s.shown.layer, std::span(&match, 1),
                                       {0, 0, static_cast<float>(area.width), static_cast<float>(area.height)},
                                       ocr::kMarkAllGraphemeBudget);
    // An empty list counts as no positions. Callers can then test the optional alone, and
    // selected_text_rect never folds over zero quads, which would leave its extreme start values
    // in the result.
    if (!quads || quads->empty()) return std::nullopt;
    return std::move(*quads);
}

// The selection's bounds in window points: its glyphs', else the recognised area's.
core::RectF selected_text_rect(const capture_view::CaptureView& view) {
    // Needs a recognition result; place_ocr_mark_bar has tested for one before it calls this.
    const auto& s = *view.recognised.ocr();
    const auto& area = s.shown.recognised_area;
    // A scale of zero or less is read as 1, so the divisions below stay finite.
    const float scale = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0F;
    // The edges are relative to the recognised area and start as the whole area, which is the
    // result when there are no quads.
    float left = 0, top = 0, right = static_cast<float>(area.width), bottom = static_cast<float>(area.height);
    if (const auto quads = selection_quads(s)) {
        // Starting from inverted extremes lets the first corner set all four edges. Every corner
        // is folded in, so a slanted quad still gives an upright box around it.
        left = top = std::numeric_limits<float>::max();
        right = bottom = std::numeric_limits<float>::lowest();
        for (const auto& quad : *quads) {
            for (const auto& p : quad) {
                left = std::min(left, p.x);
                top = std::min(top, p.y);
                right = std::max(right, p.x);
                bottom = std::max(bottom, p.y);
            }
        }
    }
    // The area's origin is added before dividing, because the edges are relative to it. With
    // area.x 200, left 40, right 140 and scale 2, x is 120 and the width 50.
    return {(static_cast<float>(area.x) + left) / scale, (static_cast<float>(area.y) + top) / scale,
            (right - left) / scale, (bottom - top) / scale};
}

// Only the look and the id: the button does nothing until the caller wraps it in command().
ui::Element tool_button(const theme::ThemePalette& p, std::string_view id) {
    return ui::div()
        .id_as(std::string(id))
        .size(30, 28)
        .shrink(0)
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .rounded(ui::Corners::all(kOcrPanelRadius))
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(p.hover));
}

// The code sits in the low 8 bits and the payload starts at bit 8, so a code of 256 or more would
// run into the payload. Style 2 adds 2 << 8 = 512 to its code, and a 24-bit colour fills bits 8 to
// 31. The final false means that no command of the bar asks to close afterwards.
ui::Element command(const OcrPanelEvents& events, ui::Element element, OcrTextCommand code, std::uint64_t payload = 0) {
    return ocr_panel_clickable(events, std::move(element),
                               capture_view::OcrPanelCommand{static_cast<std::uint64_t>(code) | (payload << 8), false});
}

ui::Element separator(const theme::ThemePalette& p) {
    return ui::div().size(1, 18).shrink(0).margin({0, 4, 0, 4}).bg(ui::rgb(p.border));
}

// The style's sample: its letter in the button's ink, marked the way the style marks, in `colour`.
ui::Element style_sample(std::size_t style, std::uint32_t colour) {
    return toolbar::mark_style_swatch(static_cast<std::uint8_t>(style), colour)
        .font_size(14)
        .font_weight(ui::FontWeight::semibold);
}

// The sizes add up to kOcrMarkBarWidth: padding 8, border 2, two buttons 60, two separators with
// margins 18, four styles 120, four swatches 88 and eleven gaps 22 make 318. Adding a control or
// changing a size means changing that constant too, since placement relies on it.
ui::Element mark_tools(const capture_view::CaptureView& view, bool marks, const theme::ThemePalette& p,
                       const OcrPanelEvents& events) {
    const auto& s = *view.recognised.ocr();
    auto row = ui::div()
                   .p(4)
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(2)
                   .rounded(ui::Corners::all(8))
                   .bg(ui::rgb(p.surface))
                   .border(ui::Edges::all(1))
                   .border_color(ui::rgb(p.border))
                   .text_color(ui::rgb(p.text_primary))
                   .cursor(ui::CursorKind::arrow)
                   .shadow({ui::rgba(0x0000001A), {0, 4}, 6, -1})
                   .shadow({ui::rgba(0x0000001A), {0, 2}, 4, -2})
                   .on(ui::EventType::mouse_down, [pressed = events.pressed](const ui::InputEvent&, ui::EventContext& c) {
                       // The callback may be empty. Propagation stops either way, so a press on
                       // the bar's padding is not passed on to the handlers around it.
                       if (pressed) pressed();
                       c.stop_propagation();
                   })
                   .child(command(events,
                                  tool_button(p, "ocr-mark-copy")
                                      .tooltip_text(ocr_panel_text("复制所选 · Ctrl+C", "Copy selected · Ctrl+C"))
                                      .child(ocr_panel_icon("icons/copy.svg", p.text_primary, 16)),
                                  OcrTextCommand::CopySelection))
                   .child(command(events,
                                  tool_button(p, "ocr-mark-translate")
                                      .tooltip_text(ocr_panel_text("翻译所选 · 结果在面板“译文”页",
                                                                   "Translate selection · shown in the Translation tab"))
                                      .child(ocr_panel_icon("icons/translate.svg", p.text_primary, 16)),
                                  OcrTextCommand::Translate))
                   .child(separator(p));
    for (std::size_t k = 0; k < kStyles.size(); ++k) {
        const auto kind = static_cast<ocr::TextMarkKind>(k);
        // Resolved for each kind from the editor's working colour and the chosen mark colour, so
        // the sample shows what that kind resolves to.
        const auto colour = ocr::find_mark_colour(kind, view.editing.editor().working_style.color, s.mark_colour);
        auto button = tool_button(p, kStyles[k].id).child(style_sample(k, colour));
        if (!marks) {
            // The faded button keeps its size and its place, so the bar's width holds, but it is
            // given no command; the tooltip tells why.
            row = std::move(row).child(std::move(button).opacity(0.4F).tooltip_text(
                ocr_panel_text("标记需要完整文字定位和可用输入；复制不需要文字定位",
                               "Needs full text positions and ready input; copy needs no positions")));
            continue;
        }
        row = std::move(row).child(ocr_panel_anchored(
            events,
            command(events, std::move(button).tooltip_text(ocr_panel_text(kStyles[k].zh, kStyles[k].en)),
                    OcrTextCommand::ApplyMark, k),
            kStyles[k].id));
    }
    row = std::move(row).child(separator(p));
    for (std::size_t c = 0; c < kMarkColours.size(); ++c) {
        // Compared by value: a mark colour that is none of the four leaves every swatch unringed.
        // The others get a border in the surface colour, so choosing one does not change its size.
        const bool chosen = s.mark_colour == kMarkColours[c];
        auto swatch = ui::div()
                          .id_as(std::string(kColourIds[c]))
                          .size(22, 28)
                          .shrink(0)
                          .items(ui::Align::center)
                          .justify(ui::Justify::center)
                          .cursor(ui::CursorKind::pointing_hand)
                          .tooltip_text(ocr_panel_text("标记色", "Mark color"))
                          .child(ui::div()
                                     .size(14, 14)
                                     .rounded(ui::Corners::all(7))
                                     .bg(ui::rgb(kMarkColours[c]))
                                     .border(ui::Edges::all(2))
                                     .border_color(ui::rgb(chosen ? p.text_primary : p.surface)));
        row = std::move(row).child(ocr_panel_anchored(
            events, command(events, std::move(swatch), OcrTextCommand::ChooseMarkColor, kMarkColours[c]), kColourIds[c]));
    }
    return row;
}

}  // namespace

std::optional<core::PointF> place_ocr_mark_bar(const capture_view::CaptureView& view,
                                               std::span<const core::RectF> obstacles) {
    // The null test must come first, as selected_layer_text dereferences the result. The test for
    // screens protects the size() - 1 below, which would wrap round on an empty list.
    if (!view.recognised.ocr() || !capture_view::ocr_layer_takes_input(view) || capture_view::ocr_layer_dragging(view) ||
        !capture_view::selected_layer_text(*view.recognised.ocr()) || view.frozen.screens().empty())
        return std::nullopt;
    const float s = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0F;
    const auto& screen = view.frozen.screens()[std::min(view.frozen.screen_index(), view.frozen.screens().size() - 1)];
    // The screen in window points, inset by 8 on each side. A 1920 × 1080 screen at the origin
    // with scale 2 gives 8, 8, 944, 524.
    const ocr::PanelRect bounds{static_cast<float>(screen.x) / s + 8, static_cast<float>(screen.y) / s + 8,
                                static_cast<float>(screen.width) / s - 16, static_cast<float>(screen.height) / s - 16};
    const auto anchor = selected_text_rect(view);
    std::vector<ocr::PanelRect> blocked;
    for (const auto& r : obstacles) blocked.push_back({r.x, r.y, r.width, r.height});
    // The anchor is at least 1 × 1, so a selection without width or height still gives a rectangle
    // to stand beside. The selection's left edge is passed as the wanted left edge of the bar.
    const auto at = ocr::place_floating_panel(bounds, {anchor.x, anchor.y, std::max(anchor.width, 1.0F), std::max(anchor.height, 1.0F)},
                                              kOcrMarkBarWidth, kOcrMarkBarHeight, anchor.x, false, blocked);
    if (!at) return std::nullopt;
    return core::PointF{at->x, at->y};
}

std::optional<ui::Element> render_ocr_mark_bar(const capture_view::CaptureView& view,
                                               std::span<const core::RectF> obstacles,
                                               const theme::ThemePalette& p, const OcrPanelEvents& events) {
    // Asking the same function as any caller who needs only the place keeps the two answers equal
    // for the same view and obstacles. A value also proves that the result dereferenced below
    // exists.
    const auto at = place_ocr_mark_bar(view, obstacles);
    if (!at) return std::nullopt;
    const bool marks = selection_quads(*view.recognised.ocr()).has_value();
    return ui::div()
        .id_as("ocr-mark-bar")
        .absolute()
        .left(at->x)
        .top(at->y)
        .w(ui::Length::px(kOcrMarkBarWidth))
        .h(ui::Length::px(kOcrMarkBarHeight))
        .child(mark_tools(view, marks, p, events));
}

}  // namespace brivanta::capture_window
