/*
 * Holds the fixed table of application commands and answers lookups on it. Finding a command's id,
 * name, group or description goes through command_info, which indexes the table by the
 * enumerator's value; only the way back from an id scans the rows. Display texts are picked from
 * their Chinese and English forms on each call rather than stored.
 */
#include "settings/app_command.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

using enum AppCommand;
using enum CommandGroup;

// Row n must describe the command with value n, since command_info does not look at the command
// field. Swapping two rows would silently swap the commands' ids and texts. A new command needs an
// enumerator, a higher kCommandCount and a row here; with too few rows the array still compiles
// and its tail is filled with empty entries.
constexpr std::array<CommandInfo, kCommandCount> kCommands{{
    {capture_region, "capture.region", "截图", "Capture", capture, "开始框选截图。", "Start a region capture."},
    {pin_clipboard, "pin.clipboard", "剪贴板贴图", "Clipboard pin", pins_and_groups,
     "把剪贴板图片或纯文本贴到屏幕上；两者都有时用图片。", "Pin the clipboard image or text; an image takes priority."},
    {capture_current_screen, "capture.current_screen", "当前屏幕截图", "Capture current screen", capture,
     "截取鼠标所在屏幕并进入编辑。", "Capture the screen under the pointer and edit it."},
    {capture_all_screens, "capture.all_screens", "所有屏幕截图", "Capture all screens", capture,
     "截取全部屏幕并进入编辑。", "Capture all screens and edit them."},
    {pin_group_toggle_visibility, "pin.group.toggle_visibility", "显示／隐藏当前分组贴图", "Show / hide current group",
     pins_and_groups, "本组有贴图显示时全部隐藏，否则全部显示；不恢复已关闭贴图。",
     "Hide open pins in this group, or show them when all are hidden."},
    {pin_restore, "pin.restore", "恢复最近关闭的贴图", "Restore last closed pin", pins_and_groups,
     "恢复最近关闭的贴图。", "Reopen the most recently closed pin."},
    {pin_workspace, "pin.workspace", "管理贴图", "Manage pins", pins_and_groups, "打开贴图管理页面。",
     "Open the pin management page."},
    {pin_file, "pin.file", "打开图片贴图", "Pin image file", pins_and_groups, "选择一张本地图片并贴到屏幕上。",
     "Choose a local image to pin on screen."},
    {pin_restore_interaction, "pin.restore_interaction", "恢复贴图交互", "Restore pin interaction", pins_and_groups,
     "显示贴图并关闭鼠标穿透，恢复鼠标操作。", "Show pins and turn off click-through to restore mouse control."},
    {app_gallery, "app.gallery", "打开图库", "Open gallery", application, "打开图库，浏览已有截图和媒体。",
     "Open the gallery to browse captures and media."},
    {app_settings, "app.settings", "打开设置", "Open settings", application, "打开应用设置。",
     "Open application settings."},
    {pin_group_next, "pin.group.next", "下一个贴图分组", "Next pin group", pins_and_groups,
     "按分组顺序循环切换到下一组。", "Cycle to the next pin group."},
    {pin_group_previous, "pin.group.previous", "上一个贴图分组", "Previous pin group", pins_and_groups,
     "按分组顺序循环切换到上一组。", "Cycle to the previous pin group."},
}};

}  // namespace

const std::array<CommandInfo, kCommandCount>& all_commands() { return kCommands; }

// There is no range check, so the value must be one of the enumerators, 0 to 12.
const CommandInfo& command_info(AppCommand command) { return kCommands[static_cast<std::size_t>(command)]; }

std::string_view command_id(AppCommand command) { return command_info(command).id; }

// Returns the row's own command field, not its index. An id that differs only in case, such as
// "Capture.Region", finds nothing.
std::optional<AppCommand> find_command_by_id(std::string_view id) {
    for (const auto& info : kCommands) {
        if (info.id == id) return info.command;
    }
    return std::nullopt;
}

std::string_view command_display_name(AppCommand command) {
    const auto& info = command_info(command);
    return settings::pick_ui_text(info.name_zh, info.name_en);
}

std::string_view command_group_name(AppCommand command) {
    switch (command_info(command).group) {
        case capture: return settings::pick_ui_text("截图", "Capture");
        case application: return settings::pick_ui_text("应用", "Application");
        // Leaves the switch for the shared return below, which gives the function a result on
        // every path.
        case pins_and_groups: break;
    }
    return settings::pick_ui_text("贴图与分组", "Pins and groups");
}

std::string_view command_description(AppCommand command) {
    const auto& info = command_info(command);
    return settings::pick_ui_text(info.description_zh, info.description_en);
}

}  // namespace brivanta::settings
