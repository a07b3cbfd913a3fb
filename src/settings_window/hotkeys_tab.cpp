#include "settings_window/hotkeys_tab.hpp"

#include <vector>

#include "settings/command_binding.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/hotkey_field.hpp"

namespace brivanta::settings_window {
namespace {

using settings::AppCommand;
using settings::pick_ui_text;

bool is_default_binding(const settings::Settings& edited, AppCommand command) {
    const auto binding = settings::command_binding(edited, command);
    const auto fallback = settings::default_command_hotkey(command);
    if (!fallback) return !binding;
    const auto* plain = binding ? std::get_if<settings::Hotkey>(&*binding) : nullptr;
    return plain && *plain == *fallback;
}

std::string reset_tooltip(AppCommand command) {
    if (command == AppCommand::capture_region) return std::string(pick_ui_text("恢复默认 Ctrl+1", "Reset to Ctrl+1"));
    if (command == AppCommand::pin_clipboard) return std::string(pick_ui_text("恢复默认 Ctrl+2", "Reset to Ctrl+2"));
    return std::string(pick_ui_text("恢复默认（未设置）", "Reset (not set)"));
}

ui::Element hotkey_row(const HotkeyPage& page, AppCommand command, const WidgetContext& widgets,
                       const HotkeysTabActions& actions) {
    const auto& palette = widgets.palette;
    const auto& info = settings::command_info(command);
    const bool recorded = page.recording() == command;
    const auto binding = settings::command_binding(page.edited(), command);

    auto line = [&]() -> ui::Element {
        if (page.row_error() && page.row_error()->command == command)
            return ui::text(settings::pick_ui_text_pair(page.row_error()->text)).font_size(12)
                .text_color(ui::rgb(palette.danger));
        if (recorded)
            return ui::text(std::string(pick_ui_text("按下新组合并全部松开；可用鼠标按键、滚轮。Esc 取消，Backspace 停用。",
                                                     "Press the new combination and release; mouse buttons and the wheel "
                                                     "work. Esc cancels, Backspace disables.")))
                .font_size(12).text_color(ui::rgb(palette.accent));
        return muted_text(std::string(pick_ui_text(info.description_zh, info.description_en)), widgets);
    }();
    auto left = ui::div().flex_col().gap(2).grow(1).min_w(ui::Length::px(0))
                    .child(tight(ui::text(std::string(pick_ui_text(info.name_zh, info.name_en)))).font_size(14))
                    .child(tight(std::move(line)));

    auto field = hotkey_field(binding ? settings::trigger_text_parts(*binding) : std::vector<std::string>{}, recorded, 200,
                              std::string(pick_ui_text("未设置", "Not set")), widgets);
    auto row = ui::div().flex_row().items(ui::Align::center).gap(12).min_h(ui::Length::px(60))
                   .padding(ui::Edges::xy(12, 8)).child(std::move(left))
                   .child(control(std::move(field), hotkey_control_id(command, "record"), widgets,
                                  [record = actions.record, command](ui::Window& window) { record(command, window); }));
    if (!recorded && binding) {
        row = std::move(row).child(square_button(hotkey_control_id(command, "clear"), "×",
                                                std::string(pick_ui_text("清除（停用此快捷键）", "Clear (disable this hotkey)")),
                                                widgets,
                                                [clear = actions.clear, command](ui::Window& window) { clear(command, window); }));
    }
    if (is_default_binding(page.edited(), command)) {
        row = std::move(row).child(ui::div().size(28, 28));
    } else {
        row = std::move(row).child(square_button(hotkey_control_id(command, "reset"), "↺", reset_tooltip(command), widgets,
                                                [reset = actions.reset, command](ui::Window& window) { reset(command, window); }));
    }
    return row;
}

}  // namespace

std::string hotkey_control_id(AppCommand command, std::string_view what) {
    if (command == AppCommand::capture_region) return "hotkey-" + std::string(what);
    if (command == AppCommand::pin_clipboard) return "pin-hotkey-" + std::string(what);
    return "hotkey-" + std::string(settings::command_id(command)) + "-" + std::string(what);
}

ui::Element hotkeys_tab(const HotkeyPage& page, const WidgetContext& widgets, const HotkeysTabActions& actions,
                        ui::Element quick_actions) {
    // The tab is taller than the window, and a scroll area of its own: the window's lays its
    // content out in a row, whose height is the window's.
    auto tab = tight(ui::div()).id_as("settings-hotkeys-list").overflow_y_scroll().flex_col().gap(24)
                   .max_w(ui::Length::px(760))
                   .child(muted_text(std::string(pick_ui_text("点击快捷键框后按下组合键即保存；Esc 取消，Backspace 停用。",
                                                              "Click a box and press a combination to save it; Esc "
                                                              "cancels, Backspace disables.")),
                                     widgets));
    // Sections in the order their categories first occur, commands in index order within each.
    std::vector<std::string_view> groups;
    for (const auto& info : settings::all_commands()) {
        const auto group = settings::command_group_name(info.command);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    for (const auto group : groups) {
        std::vector<ui::Element> rows;
        for (const auto& info : settings::all_commands()) {
            if (settings::command_group_name(info.command) == group)
                rows.push_back(hotkey_row(page, info.command, widgets, actions));
        }
        tab = std::move(tab).child(section(std::string(group), std::move(rows), widgets).shrink(0));
    }
    return std::move(tab).child(std::move(quick_actions).shrink(0));
}

}  // namespace brivanta::settings_window
