/*
 * Builds the help panel from two lists made in different ways. The toolbar list asks the toolbar
 * module for each button's label and key hint and shows each answer as a row. The command list is
 * first written as one plain text and then cut into rows at its line breaks, so formatter and
 * splitter must agree that an empty line stands for a gap. The renderer settles one key mode from
 * the view and uses it for the tool line and the toolbar rows alike.
 */
#include "capture_window/capture_help.hpp"

#include <algorithm>

#include "capture_view/capture_help_context.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_config.hpp"
#include "toolbar/ui_kit.hpp"

namespace brivanta::capture_window {

namespace {

using annotation::Tool;

constexpr std::size_t kPairsPerLine = 4;

// The secondary text of the overlay.
ui::Rgba secondary_colour(bool light) { return ui::rgb(light ? 0x667482 : 0x8997A6); }

// The separator goes in only once the output holds text, so empty parts at the front leave none
// behind: an empty part, "a" and "b" give "a / b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out.append(separator);
        out.append(part);
    }
    return out;
}

// Each line opens with its break instead of closing with one, so an entry without heading, rows or
// gestures adds nothing and the text's last line is not followed by an empty row.
void append_entry(std::string& out, const toolbar::ShortcutHelpEntry& entry) {
    if (entry.heading) out.append("\n").append(*entry.heading).append(settings::pick_ui_text("：", ":"));
    for (const auto& row : entry.rows) out.append("\n").append(joined(row.keys, " / ")).append("  ").append(row.description);
    for (std::size_t start = 0; start < entry.gestures.size(); start += kPairsPerLine) {
        // Without the cap the last round would index past the vector: for 6 gestures the second
        // round starts at 4 and ends at 6, not 8.
        const auto end = std::min(start + kPairsPerLine, entry.gestures.size());
        std::vector<std::string> pairs;
        for (auto i = start; i < end; ++i) pairs.push_back(entry.gestures[i].first + " " + entry.gestures[i].second);
        out.append("\n").append(joined(pairs, " / "));
    }
}

ui::Element text_row(std::string text) { return ui::div().child(ui::text(std::move(text))); }

ui::Element heading(std::string text) {
    return ui::div().font_weight(ui::FontWeight::semibold).child(ui::text(std::move(text)));
}

}  // namespace

std::string format_shortcut_help_text(std::string_view version, const std::vector<toolbar::ShortcutHelpSection>& sections) {
    std::string out = "Lumetra ";
    out.append(version);
    for (const auto& section : sections) {
        out.append("\n\n").append(section.title);
        for (const auto& entry : section.entries) append_entry(out, entry);
        if (section.note) out.append("\n").append(*section.note);
    }
    return out;
}

std::string build_shortcut_help_text(std::string_view version, const std::string& capture_label,
                                     const std::string& pin_label) {
    return format_shortcut_help_text(version, toolbar::shortcut_help_sections(capture_label, pin_label));
}

std::vector<std::optional<std::string>> help_text_rows(std::string_view text) {
    std::vector<std::optional<std::string>> rows;
    std::size_t start = 0;
    // The loop ends on the piece that has no break after it, so the tail counts even when it is
    // empty: "a" and a break give one row and one spacer, and an empty text gives a single spacer.
    // After a final break start equals the text's size, which substr still accepts.
    while (true) {
        const auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // This comes before the empty test, so a line holding nothing but a carriage return
        // becomes a spacer too.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) {
            rows.emplace_back(std::nullopt);
        } else {
            rows.emplace_back(std::string(line));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return rows;
}

std::string help_tool_label(Tool tool, toolbar::KeyMode mode, const toolbar::ToolbarConfig& config) {
    return toolbar::label_with_key_hint(toolbar::toolbar_entry_label(tool).label, toolbar::tool_key_hint(tool, mode, config));
}

std::vector<std::string> help_toolbar_rows(Tool current, const toolbar::ToolbarConfig& config,
                                           const toolbar::RememberedGroupTools& remembered, toolbar::KeyMode mode) {
    std::vector<std::string> rows;
    for (const auto slot : toolbar::toolbar_buttons_for_tools(config)) {
        if (!slot.is_group) {
            rows.push_back(help_tool_label(slot.tool(), mode, config));
            continue;
        }
        // The member is settled first because the label and the tooltip must both be taken for the
        // same tool. The last argument is true only in the key mode of a plain desktop capture.
        const auto shown = toolbar::shown_group_tool(slot.group(), current, remembered, mode == toolbar::KeyMode::ScreenCapture);
        rows.push_back(toolbar::group_button_tooltip(toolbar::toolbar_entry_label(shown).label, slot.group(), shown, mode, config));
    }
    return rows;
}

ui::Element render_capture_help(const capture_view::CaptureView& view, CaptureHelpInput input) {
    const auto& palette = theme::palette_for(view.switches.light_appearance());
    const auto secondary = secondary_colour(view.switches.light_appearance());
    // The plain capture of the desktop: no pin host and no image session in this window.
    const auto mode = capture_view::is_plain_desktop_capture(view) ? toolbar::KeyMode::ScreenCapture : toolbar::KeyMode::ImageEditor;
    const auto& r = input.rect;
    const core::RectF rect{r.origin.x, r.origin.y, r.size.width, r.size.height};

    // The callback moves into the click handler, so nothing below may use input.close. The handler
    // calls it untested; the caller has to supply one.
    auto close = toolbar::dialog_button("capture-help-close", std::string(settings::pick_ui_text("关闭", "Close")), false, palette)
                     .grow(0)
                     .padding(ui::Edges::xy(12, 0))
                     .on_click([close = std::move(input.close)](const ui::MouseUpEvent&, ui::EventContext&) { close(); });
    auto header = ui::div()
                      .flex_row()
                      .items(ui::Align::center)
                      .gap(8)
                      .child(ui::div()
                                 .grow(1)
                                 .font_size(14)
                                 .font_weight(ui::FontWeight::semibold)
                                 .child(ui::text(std::string(settings::pick_ui_text("截图快捷键", "Capture shortcuts")))))
                      .child(std::move(close));
    const auto tool_line = std::string(settings::pick_ui_text("当前工具：", "Current tool: ")) +
                           help_tool_label(view.editing.editor().tool, mode, input.config);
    auto state_line = ui::div().text_color(secondary).child(
        ui::text(settings::pick_ui_text_pair(capture_view::capture_help_state_line(view))));

    auto toolbar_section = ui::div().flex_col().gap(3).child(heading(std::string(settings::pick_ui_text("当前工具栏", "Current toolbar"))));
    // child() is called on the moved element, so its result must be assigned back before the next
    // row can be added. The returned vector lives for the whole loop, which lets each row be moved
    // out of it.
    for (auto& row : help_toolbar_rows(view.editing.editor().tool, input.config, input.remembered, mode))
        toolbar_section = ui::Element(std::move(toolbar_section).child(text_row(std::move(row))));
    auto commands = ui::div()
                        .flex_col()
                        .gap(3)
                        .margin(ui::Edges{8, 0, 0, 0})
                        .child(heading(std::string(settings::pick_ui_text("命令与工作流", "Commands and workflows"))));
    for (auto& row : help_text_rows(build_shortcut_help_text(kHelpVersion, input.capture_label, input.pin_label))) {
        // A spacer becomes an empty box of fixed height instead of a text row.
        commands = ui::Element(std::move(commands).child(row ? text_row(std::move(*row)) : ui::div().h(ui::Length::px(6))));
    }
    // grow(1) takes the height the other parts leave over, and the minimum of 0 lets the box
    // shrink below its content; without it a flex item keeps its content's height and has nothing
    // to scroll.
    auto scroll = ui::div()
                      .id_as("capture-help-scroll")
                      .flex_col()
                      .grow(1)
                      .min_h(ui::Length::px(0))
                      .overflow_y_scroll()
                      .child(std::move(toolbar_section))
                      .child(std::move(commands));
    auto footer = ui::div().font_size(11).text_color(secondary).child(
        ui::text(std::string(settings::pick_ui_text("Esc / F1 关闭帮助，返回截图；不会执行输出。",
                                                    "Esc / F1 closes help and returns to capture without output."))));
    return toolbar::popup_frame("capture-help", rect, palette)
        .p(12)
        .gap(8)
        .font_size(12)
        .text_color(ui::rgb(palette.text_primary))
        .child(std::move(header))
        .child(ui::text(tool_line))
        .child(std::move(state_line))
        .child(std::move(scroll))
        .child(std::move(footer));
}

}  // namespace brivanta::capture_window
