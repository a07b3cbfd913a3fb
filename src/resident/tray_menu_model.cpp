/*
 * Builds the tray menu as a tree of entries from the settings and the quick actions, and words the
 * tooltip; drawing is left to the caller. A single table ties menu ids to commands: item uses it
 * to find the shortcut shown after the tab in a label, and menu_command turns an id back into its
 * command. build_tray_menu assembles the entries top to bottom with the small helpers, which fill
 * in MenuEntry by position. No state is kept between calls, so changed settings or another
 * language appear only in a menu built afterwards.
 */
#include "resident/tray_menu_model.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "settings/command_binding.hpp"
#include "settings/trigger_binding.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

using settings::AppCommand;
using settings::pick_ui_text;

// Ids without a row here (3, 4, 14 and those from 256 up) stand for no command, so menu_command
// gives nullopt for them and item adds no shortcut. The size is written out and must match the
// rows: too large a number would leave a zero-filled row that matches id 0, the id of separators
// and submenus.
constexpr std::array<std::pair<std::uint32_t, AppCommand>, 13> kMenuCommands{{
    {1, AppCommand::capture_region},
    {2, AppCommand::capture_current_screen},
    {5, AppCommand::capture_all_screens},
    {6, AppCommand::app_gallery},
    {7, AppCommand::app_settings},
    {8, AppCommand::pin_clipboard},
    {9, AppCommand::pin_file},
    {10, AppCommand::pin_restore},
    {13, AppCommand::pin_restore_interaction},
    {16, AppCommand::pin_workspace},
    {18, AppCommand::pin_group_toggle_visibility},
    {19, AppCommand::pin_group_next},
    {20, AppCommand::pin_group_previous},
}};

// The six values follow the field order of MenuEntry (kind, id, label, bold, children, icon), here
// and in the other helpers, so a field moved or inserted in the struct has to be carried through
// all of them.
MenuEntry separator() { return {MenuEntry::Kind::separator, 0, {}, false, {}, {}}; }

// A table id's label gains "\t" and its binding unless it carries a tab already.
MenuEntry item(const settings::Settings& settings, std::uint32_t id, std::string label) {
    // The tab test keeps a shortcut from appearing twice: ids 1 and 8 arrive with theirs already
    // in the label. Id 9 arrives as plain text and gains a tab and its binding, or stays plain
    // when the command has no binding.
    if (const auto command = menu_command(id); command && label.find('\t') == std::string::npos) {
        if (const auto binding = settings::command_binding(settings, *command)) {
            label += "\t" + settings::format_trigger_text(*binding);
        }
    }
    return {MenuEntry::Kind::item, id, std::move(label), false, {}, {}};
}

MenuEntry submenu(std::string label, std::vector<MenuEntry> children) {
    return {MenuEntry::Kind::submenu, 0, std::move(label), false, std::move(children), {}};
}

MenuEntry with_icon(MenuEntry entry, std::string icon) {
    entry.icon = std::move(icon);
    return entry;
}

}  // namespace

std::optional<AppCommand> menu_command(std::uint32_t id) {
    // The first matching row wins, so ids must stay unique in the table.
    for (const auto& [menu_id, command] : kMenuCommands) {
        if (menu_id == id) return command;
    }
    return std::nullopt;
}

std::vector<MenuEntry> build_tray_menu(const settings::Settings& settings,
                                       const std::vector<settings::QuickAction>& quick_actions) {
    std::vector<MenuEntry> menu;
    // The label is built with its tab, so the shortcut part is what command_binding_label returns
    // and item leaves it alone. Entry 8 below works the same way.
    auto region = item(settings, 1, fmt::format("{}\t{}", pick_ui_text("区域截图", "Capture region"),
                                                settings::command_binding_label(settings, AppCommand::capture_region)));
    // The one bold entry, which marks the default item; the tooltip promises the same capture for
    // a left click.
    region.bold = true;
    region.icon = "region-rect";
    menu.push_back(std::move(region));
    menu.push_back(with_icon(submenu(std::string(pick_ui_text("全屏截图", "Capture full screen")),
                                     {item(settings, 2, std::string(pick_ui_text("当前屏幕", "Current screen"))),
                                      item(settings, 5, std::string(pick_ui_text("所有屏幕", "All screens")))}),
                             "monitor"));
    std::vector<MenuEntry> quick;
    // The limit counts positions in the list, not entries shown: an action at position 64 or later
    // is left out even when earlier ones are hidden.
    for (std::size_t i = 0; i < quick_actions.size() && i < kMenuQuickActionLimit; ++i) {
        const auto& action = quick_actions[i];
        if (!action.enabled || !action.tray) continue;
        std::string label = settings::find_quick_action_template(action.id, action.name);
        if (action.hotkey) label += "\t" + settings::format_hotkey_text(*action.hotkey);
        // The id holds the action's position in the full list, so skipped actions leave gaps: with
        // only positions 0 and 2 shown, the ids are 256 and 258. Subtracting kMenuFirstQuickAction
        // gives back the index, provided the list has not changed since the menu was built.
        quick.push_back({MenuEntry::Kind::item, kMenuFirstQuickAction + static_cast<std::uint32_t>(i), std::move(label), false, {}, {}});
    }
    // With no action to show, the whole submenu is left out instead of opening empty.
    if (!quick.empty()) {
        menu.push_back(with_icon(submenu(std::string(pick_ui_text("快捷动作", "Quick actions")), std::move(quick)),
                                 "sparkle"));
    }
    menu.push_back(separator());
    menu.push_back(with_icon(item(settings, 8, fmt::format("{}\t{}", pick_ui_text("剪贴板贴图", "Pin clipboard"),
                                                           settings::command_binding_label(settings, AppCommand::pin_clipboard))),
                             "copy"));
    // These labels come from the command's display name, so the menu uses the same wording as
    // other users of that name; item still adds the shortcut.
    const auto command_item = [&](std::uint32_t id, AppCommand command) {
        return item(settings, id, std::string(settings::command_display_name(command)));
    };
    // kMenuCloseAllPins has no row in kMenuCommands, so it is the one item here that gets no
    // shortcut from item.
    std::vector<MenuEntry> pins{
        item(settings, 9, std::string(pick_ui_text("打开图片贴图…", "Pin image file…"))),
        item(settings, 10, std::string(pick_ui_text("恢复最近关闭的贴图", "Restore recently closed pin"))),
        separator(),
        command_item(18, AppCommand::pin_group_toggle_visibility),
        command_item(20, AppCommand::pin_group_previous),
        command_item(19, AppCommand::pin_group_next),
        item(settings, 13, std::string(pick_ui_text("恢复贴图交互（关闭鼠标穿透）",
                                                    "Restore pin interaction (turn off click-through)"))),
        item(settings, kMenuCloseAllPins, std::string(pick_ui_text("关闭全部贴图（可恢复）", "Close all pins (restorable)"))),
        separator(),
        item(settings, 16, std::string(pick_ui_text("管理贴图…", "Manage pins…")))};
    menu.push_back(with_icon(submenu(std::string(pick_ui_text("贴图", "Pins")), std::move(pins)), "pin"));
    menu.push_back(separator());
    menu.push_back(with_icon(item(settings, 6, std::string(pick_ui_text("图库", "Library"))), "images"));
    menu.push_back(with_icon(item(settings, 7, std::string(pick_ui_text("设置", "Settings"))), "settings"));
    menu.push_back(with_icon(item(settings, kMenuHelp, std::string(pick_ui_text("帮助与快捷键", "Help & shortcuts"))),
                             "keyboard"));
    menu.push_back(separator());
    menu.push_back(with_icon(item(settings, kMenuExit, std::string(pick_ui_text("退出 ", "Exit ")) + "Lumetra"), "close"));
    return menu;
}

std::string tray_tooltip(const settings::Settings& settings) {
    const auto capture = settings::command_binding_label(settings, AppCommand::capture_region);
    const auto pin = settings::command_binding_label(settings, AppCommand::pin_clipboard);
    // The inner format string is chosen by language at run time, hence fmt::runtime, which gives
    // up the compile-time check. Both language versions may use no more than the two arguments
    // passed, or fmt throws when the tooltip is built.
    return fmt::format("Lumetra · Studio\n{}\n{}",
                       fmt::format(fmt::runtime(pick_ui_text("截图 {} · 贴图 {}", "Capture {} · Pin {}")), capture, pin),
                       pick_ui_text("左键区域截图 · 右键打开菜单", "Left-click to capture · right-click for menu"));
}

}  // namespace brivanta::resident
