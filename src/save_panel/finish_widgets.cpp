/*
 * Builds the styled elements of the finish rail from a palette and a selected flag. Both widgets
 * are stateless: selection shows only through colours, so the caller rebuilds them when the choice
 * changes.
 */
#include "save_panel/finish_widgets.hpp"

#include <utility>

namespace brivanta::save_panel {
namespace {

// Pixels per rem, used to turn a relative corner radius into pixels.
constexpr float kRem = 16;

}  // namespace

ui::Rgba argb_color(std::uint32_t argb) {
    // The casts keep the low eight bits of each shift, and alpha moves from first to last place:
    // 0x80FF4000 becomes 255, 64, 0, 128.
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb),
            static_cast<std::uint8_t>(argb >> 24)};
}

ui::Element finish_option_button(const std::string& id, std::string label, bool selected, const PanelPalette& palette) {
    // An unselected button keeps a border of the same width in this colour, so selecting it does
    // not shift its label.
    constexpr ui::Rgba kTransparent{0, 0, 0, 0};
    return ui::div()
        .id_as(id)
        .flex_row()
        .h(ui::Length::px(28))
        .padding(ui::Edges::xy(10, 0))
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .shrink(0)
        .rounded(ui::Corners::all(0.375f * kRem))
        .border(ui::Edges::all(1))
        .border_color(selected ? palette.border : kTransparent)
        .bg(selected ? palette.window_background : kTransparent)
        .text_color(selected ? palette.text : palette.muted)
        .font_size(12)
        .cursor(ui::CursorKind::pointing_hand)
        .tab_stop(0)
        .hover_bg(palette.hover_background)
        .child(ui::text(std::move(label)).no_wrap());
}

ui::Element finish_color_swatch(const std::string& id, std::uint32_t argb, bool selected, const PanelPalette& palette) {
    // Half of the 26 pixel side, which makes the square a circle; the inner layers reuse it.
    const auto circle = ui::Corners::all(13);
    // Absolute placement with zero offsets stretches the colour over the well, whose background
    // shows through when alpha is below 255.
    auto colour = ui::div().absolute().top(0).left(0).right(0).bottom(0).rounded(circle).bg(argb_color(argb));
    auto well = ui::div()
                    .grow(1)
                    .rounded(circle)
                    .border(ui::Edges::all(1))
                    .border_color(palette.muted)
                    .bg(palette.hover_background)
                    .child(std::move(colour));
    return ui::div()
        .id_as(id)
        .flex_col()
        .size(26, 26)
        .shrink(0)
        .p(1)
        .rounded(circle)
        .border(ui::Edges::all(2))
        .border_color(selected ? palette.accent : palette.border)
        .bg(palette.window_background)
        .cursor(ui::CursorKind::pointing_hand)
        .tab_stop(0)
        .child(std::move(well));
}

}  // namespace brivanta::save_panel
