/*
 * Styles a full-width, single-row box purely from its arguments; it keeps no state, so a change of
 * focus or emptiness shows only once the caller builds the element again.
 */
#include "toolbar/find_query_box.hpp"

namespace brivanta::toolbar {

ui::Element find_query_box(std::string id, bool empty, bool focused, const theme::ThemePalette& p) {
    return ui::div()
        .id_as(std::move(id))
        .w(ui::Length::full())
        .h(ui::Length::px(26))
        .padding(ui::Edges::xy(8, 0))
        .flex_row()
        .items(ui::Align::center)
        .rounded(ui::Corners::all(4))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(focused ? p.accent : p.border))
        .bg(ui::rgb(p.surface))
        .font_size(12)
        .text_color(ui::rgb(empty ? p.text_muted : p.text_primary));
}

}  // namespace brivanta::toolbar
