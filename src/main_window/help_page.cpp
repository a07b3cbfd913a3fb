/*
 * Builds the help page from a fixed table of shortcuts. `render_help_page` picks one or two
 * columns from the window's width, and `help_column_sizes` shares each section's rows among them.
 * `shortcut_row` then draws each row, with `split_key_combo` cutting a combination into single key
 * caps.
 */
#include "main_window/help_page.hpp"

#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::main_window {
namespace {

// `alternatives` holds combinations that do the same thing, each written with "+" between its
// keys.
struct HelpEntry {
    std::vector<std::string> alternatives;
    const char* zh;
    const char* en;
};

struct HelpSection {
    const char* zh;
    const char* en;
    std::vector<HelpEntry> entries;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Both languages are stored, and the choice is made at each render.
const std::vector<HelpSection>& help_sections() {
    static const std::vector<HelpSection> sections = {
        {"历史", "History",
         {{{"Space"}, "快速查看", "Quick look"},
          {{"Delete"}, "删除（10 秒内可撤销）", "Delete (undo within 10 seconds)"},
          {{"Ctrl+Z"}, "撤销删除", "Undo the deletion"},
          {{"Left", "Right"}, "上一项 / 下一项", "Previous / next item"},
          {{"Home", "End"}, "第一项 / 最后一项", "First / last item"},
          {{"F5"}, "刷新", "Refresh"}}},
        {"贴图", "Pins",
         {{{"Ctrl+Click"}, "多选", "Select several"},
          {{"Esc"}, "关闭快速查看", "Close the quick look"}}},
    };
    return sections;
}

ui::Element key_cap(const std::string& name, const theme::ThemePalette& palette) {
    return ui::div().padding(ui::Edges::xy(6, 2)).rounded(ui::Corners::all(4)).border(ui::Edges::all(1))
        .border_color(ui::rgb(palette.border)).bg(ui::rgb(palette.control)).font_size(12).child(ui::text(name));
}

ui::Element shortcut_row(const HelpEntry& entry, const theme::ThemePalette& palette) {
    auto keys = ui::div().flex_row().gap(4).items(ui::Align::center).w(ui::Length::px(168));
    // A slash stands between alternatives, but not between the keys of one combination: "Ctrl+Z"
    // becomes two caps side by side, while Left and Right are parted by "/".
    for (std::size_t a = 0; a < entry.alternatives.size(); ++a) {
        if (a > 0) keys = std::move(keys).child(ui::div().font_size(12).text_color(ui::rgb(palette.text_muted)).child(ui::text("/")));
        for (const auto& key : split_key_combo(entry.alternatives[a])) keys = std::move(keys).child(key_cap(key, palette));
    }
    return ui::div().flex_row().items(ui::Align::center).min_h(ui::Length::px(36)).child(std::move(keys)).child(
        ui::div().font_size(13).line_height(18).child(ui::text(std::string(settings::pick_ui_text(entry.zh, entry.en)))));
}

}  // namespace

// Cuts at every "+": for "Ctrl+Z" it is found at 4, giving "Ctrl", and the search goes on from 5,
// giving "Z". Text without a "+" comes back whole, and an empty text gives one empty key.
std::vector<std::string> split_key_combo(std::string_view combination) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (true) {
        const auto plus = combination.find('+', start);
        keys.emplace_back(combination.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos) return keys;
        start = plus + 1;
    }
}

std::vector<std::size_t> help_column_sizes(std::size_t rows, std::size_t columns) {
    // Zero columns count as one, which also keeps the division below from dividing by zero.
    std::vector<std::size_t> sizes(std::max<std::size_t>(columns, 1), 0);
    if (rows == 0) return sizes;
    // Rounded up, so the earlier columns fill first: 5 rows in 2 columns give 3 and 2, and 4 rows
    // in 3 columns give 2, 2 and 0. The sizes always add up to `rows`.
    const std::size_t per_column = (rows + sizes.size() - 1) / sizes.size();
    for (std::size_t c = 0, left = rows; c < sizes.size() && left > 0; ++c) {
        sizes[c] = std::min(per_column, left);
        left -= sizes[c];
    }
    return sizes;
}

ui::Element render_help_page(ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    // Two columns from a viewport width of 848 upwards.
    const std::size_t columns = window.viewport_size().width - 148 >= 700 ? 2 : 1;
    auto page = ui::div().id_as("main-page-help-content").flex_col().gap(16).padding(ui::Edges::xy(16, 12)).grow(1)
                    .overflow_y_scroll()
                    .child(ui::div().font_size(18).font_weight(ui::FontWeight::semibold).child(
                        ui::text(std::string(settings::pick_ui_text("帮助", "Help")))));
    for (const auto& section : help_sections()) {
        auto row = ui::div().flex_row().gap(16);
        // Runs on across the columns, so the entries read down the first column and then down the
        // second. It stays within the section because the sizes add up to its number of entries.
        std::size_t next = 0;
        for (const auto size : help_column_sizes(section.entries.size(), columns)) {
            // Growing from a basis of 0 gives the columns equal widths whatever their text.
            auto column = ui::div().flex_col().grow(1).basis(ui::Length::px(0));
            for (std::size_t r = 0; r < size; ++r) column = std::move(column).child(shortcut_row(section.entries[next++], palette));
            row = std::move(row).child(std::move(column));
        }
        page = std::move(page).child(ui::div().flex_col().gap(6)
                                         .child(ui::div().font_size(12).font_weight(ui::FontWeight::semibold)
                                                    .text_color(ui::rgb(palette.text_muted))
                                                    .child(ui::text(std::string(settings::pick_ui_text(section.zh, section.en)))))
                                         .child(std::move(row)));
    }
    return page;
}

}  // namespace brivanta::main_window
