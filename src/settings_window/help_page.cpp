/*
 * Turns the sections of shortcut_help_sections into one column of blocks, passing in the labels of
 * the two global commands taken from the stored settings. Within an entry the order is heading,
 * key rows, then gestures, and a section's note goes below its rows. Nothing is kept between
 * calls, so a changed binding shows at the next draw.
 */
#include "settings_window/help_page.hpp"

#include "settings/command_binding.hpp"
#include "toolbar/shortcut_help.hpp"

namespace brivanta::settings_window {

ui::Element help_page(const settings::Settings& stored, const WidgetContext& widgets) {
    const auto sections = toolbar::shortcut_help_sections(
        settings::command_binding_label(stored, settings::AppCommand::capture_region),
        settings::command_binding_label(stored, settings::AppCommand::pin_clipboard));
    auto page = tight(ui::div()).flex_col().gap(24).max_w(ui::Length::px(960));
    // One flat row per shortcut: the catalogue is long, and every level of nesting is measured
    // again by the layout.
    const auto row = [&widgets](const std::string& keys, const std::string& description) {
        // The fixed 220 px key column lines the descriptions up across rows and sections.
        return tight(ui::div()).flex_row().gap(12).padding(ui::Edges::xy(16, 6))
            .child(tight(ui::text(keys)).font_size(13).w(ui::Length::px(220)))
            .child(muted_text(description, widgets, 13).grow(1));
    };
    for (const auto& help : sections) {
        std::vector<ui::Element> rows;
        for (const auto& entry : help.entries) {
            if (entry.heading)
                rows.push_back(tight(ui::text(*entry.heading)).font_size(13).font_weight(ui::FontWeight::semibold)
                                   .padding(ui::Edges{10, 16, 2, 16}));
            for (const auto& shortcut : entry.rows) {
                std::string keys;
                // Alternative keys share one row: "A" and "B" become "A / B". The separator is
                // chosen while keys is still empty for the first one, so none leads the text.
                for (const auto& key : shortcut.keys) keys += (keys.empty() ? "" : " / ") + key;
                rows.push_back(row(keys, shortcut.description));
            }
            for (const auto& gesture : entry.gestures) rows.push_back(row(gesture.first, gesture.second));
        }
        auto block = section(help.title, std::move(rows), widgets);
        if (help.note) block = std::move(block).child(muted_text(*help.note, widgets));
        page = std::move(page).child(std::move(block));
    }
    return page;
}

}  // namespace brivanta::settings_window
