#include "toolbar/capture_actions_menu.hpp"

#include <algorithm>
#include <array>

#include "settings/ui_language.hpp"

namespace brivanta::toolbar {
namespace {

struct Row {
    CaptureAction action;
    std::string_view id, zh, en;
    std::string_view shortcut;  // empty: none
    ToolbarIcon icon;
};

ActionMenuEntry entry_of(const Row& row) {
    ActionMenuEntry entry{row.action, row.id, std::string(settings::pick_ui_text(row.zh, row.en)), std::nullopt,
                          std::nullopt, row.icon};
    if (!row.shortcut.empty()) entry.shortcut = std::string(row.shortcut);
    return entry;
}

bool removed(std::optional<CaptureCommand> command, bool pin_edit, bool edited_image) {
    using enum CaptureCommand;
    constexpr std::array kNotWhileEditing{SelectCurrentScreen, Refresh, ToggleMagnifier, ToggleMousePointer,
                                          LongCapture,         Record,  LiveWindowPin,   ControlText,
                                          StartSmartMosaic};
    if (pin_edit && command == LiveWindowPin) return true;
    return edited_image && command &&
           std::find(kNotWhileEditing.begin(), kNotWhileEditing.end(), *command) != kNotWhileEditing.end();
}

}  // namespace

std::vector<ActionMenuSection> capture_action_menu(bool pin_edit, bool edited_image) {
    const bool plain = !pin_edit && !edited_image;
    const std::string_view scope_shortcut = plain ? "Alt+A" : "";
    const std::string_view all_shortcut = plain ? "Ctrl+Shift+A" : "";
    const Row area[] = {
        {capture_action(CaptureCommand::SelectCurrentScreen), "monitor", "当前屏", "Current screen", scope_shortcut, icon::kMonitor},
        {capture_action(CaptureCommand::SelectAll), "all", edited_image ? "完整图片" : "全部屏", edited_image ? "Whole image" : "All screens", all_shortcut,
         icon::kMonitors},
        {capture_action(CaptureCommand::Reselect), "reselect", "重选范围", "Reselect area", "", icon::kReselect},
        {capture_action(CaptureCommand::Refresh), "refresh", "刷新截图", "Refresh", "F5", icon::kRefresh},
        {capture_action(CaptureCommand::ToolbarFollow), "toolbar-follow", "工具栏跟随选区", "Follow selection", "", icon::kToolbar},
        {toggle_popup_action(PopupKind::Finish), "selection-finish", "选区外观", "Selection style", "", icon::kSliders},
        {capture_action(CaptureCommand::QuickSave), "quick-save", "快速保存", "Quick save", "Ctrl+Shift+S", icon::kSave},
    };
    const Row capture[] = {
        {capture_action(CaptureCommand::Record), "record", "录屏", "Record", "G", icon::kVideo},
        {capture_action(CaptureCommand::LongCapture), "long-capture", "长截图", "Long capture", "L", icon::kLongCapture},
        {capture_action(CaptureCommand::LiveWindowPin), "window-pin", "实时窗口贴图", "Live window pin", "Shift+T", icon::kPin},
        {capture_action(CaptureCommand::TranslateImage), "translate-image", "图片翻译", "Translate image", "Y", icon::kTranslate},
        {capture_action(CaptureCommand::ScanQr), "qr", "二维码识别", "Scan QR code", "", icon::kQr},
        {capture_action(CaptureCommand::StartSmartMosaic), "smart-mosaic", "智能马赛克", "Smart mosaic", "", icon::kSmartMosaic},
        {capture_action(CaptureCommand::ControlText), "control_text", "控件文字", "Control text", "Shift+C", icon::kText},
    };
    const Row view[] = {
        {capture_action(CaptureCommand::ToggleMagnifier), "magnifier", "放大镜", "Magnifier", "", icon::kSearch},
        {capture_action(CaptureCommand::ToggleGuides), "guides", "辅助线", "Guides", "", icon::kGuides},
        {capture_action(CaptureCommand::ToggleMousePointer), "cursor", "鼠标指针", "Mouse pointer", "", icon::kEdit},
        {capture_action(CaptureCommand::CycleTheme), "theme", "主题", "Theme", "", icon::kTheme},
        {capture_action(CaptureCommand::ToggleHelp), "capture-help", "快捷键帮助", "Shortcut help", "Shift+F1", icon::kKeyboard},
        {capture_action(CaptureCommand::OpenHistory), "history", "历史记录", "History", "", icon::kHistory},
        {capture_action(CaptureCommand::OpenSettings), "settings", "设置", "Settings", "", icon::kSettings},
    };
    std::vector<ActionMenuSection> sections;
    const auto add = [&](std::string_view zh, std::string_view en, std::span<const Row> rows) {
        ActionMenuSection section{std::string(settings::pick_ui_text(zh, en)), {}};
        for (const auto& row : rows) {
            if (removed(action_command(row.action), pin_edit, edited_image)) continue;
            auto entry = entry_of(row);
            if (row.id == "refresh")
                entry.tooltip = std::string(settings::pick_ui_text("刷新截图 · F5 · 保留选区和标注",
                                                                   "Refresh · F5 · keeps selection and annotations"));
            section.entries.push_back(std::move(entry));
        }
        if (!section.entries.empty()) sections.push_back(std::move(section));
    };
    add("范围与输出", "Area and output", area);
    add("采集与识别", "Capture and recognize", capture);
    add("显示与设置", "View and settings", view);
    return sections;
}

}  // namespace brivanta::toolbar
