/*
 * Builds a text button in two looks that share height, side padding, corners and font size.
 */
#include "main_window/tool_window_kit.hpp"

namespace brivanta::main_window {

ui::Element tool_window_button(std::string label, bool selected, const theme::ThemePalette& palette) {
    auto element = ui::div().flex_row().items(ui::Align::center).h(ui::Length::px(30)).padding(ui::Edges::xy(12, 0))
                       .rounded(ui::Corners::all(6)).font_size(13).cursor(ui::CursorKind::pointing_hand)
                       .child(ui::text(std::move(label)));
    // The selected look returns here without a border or hover colour; the other gets a 1 px
    // border and a hover background.
    if (selected) return std::move(element).bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent));
    return std::move(element).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border)).hover_bg(ui::rgb(palette.hover));
}

}  // namespace brivanta::main_window
