/*
 * Builds the help table as plain data, choosing Chinese or English for each text while it runs.
 * Each section function fills a title, entries and at times a note with the small helpers at the
 * top, and the public function puts the sections in order. The key texts are written out by hand
 * except for the two hotkey labels, passed in by the caller, and the tool letters, looked up by
 * mode. Nothing is kept between calls, so a change of language or binding shows once the table is
 * built again.
 */
#include "toolbar/shortcut_help.hpp"

#include <array>
#include <string_view>

#include "annotation/tool.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/key_hints.hpp"

namespace brivanta::toolbar {

namespace {

// Returns an owned copy, so the table does not depend on how long the picked text lives.
std::string ui(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

// Only the description is translated here. A key cap that has words, such as Left-click, must go
// through ui() at the call, while caps like Ctrl+C are the same in both languages.
ShortcutHelpRow row(std::vector<std::string> keys, std::string_view zh, std::string_view en) {
    return {std::move(keys), ui(zh, en)};
}

// The Edit tool, then the drawing tools in the toolbar palette's order; only those with a letter
// in `mode` are listed.
std::vector<ShortcutGesturePair> tool_letters(KeyMode mode) {
    // The order here is the order shown. A tool left out of this list gets no entry even when it
    // has a letter, so a newly lettered tool has to be added here as well.
    constexpr std::array kLetteredInPaletteOrder{Tool::Edit,     Tool::Text,   Tool::Mosaic, Tool::PixelEraser,
                                                 Tool::Highlighter, Tool::Polyline, Tool::Serial, Tool::Blur,
                                                 Tool::Spotlight, Tool::Eraser, Tool::Lasso};
    std::vector<ShortcutGesturePair> letters;
    for (const auto tool : kLetteredInPaletteOrder) {
        const auto letter = tool_key_letter(mode, tool);
        // One list serves both modes: a tool without a letter in this mode is passed over, so the
        // capture and pin lists can differ in length.
        if (!letter) continue;
        const auto name = annotation::tool_display_name(static_cast<std::uint8_t>(tool));
        letters.push_back({std::string(*letter), settings::pick_ui_text_pair(name)});
    }
    return letters;
}

// The labels go in as they come, one whole binding to one cap, so a label that names two keys is
// still a single cap.
ShortcutHelpSection getting_started(const std::string& capture_label, const std::string& pin_label) {
    ShortcutHelpSection section{ui("开始", "Getting started"), {}, std::nullopt};
    // No heading here, as these two rows stand directly under the section title.
    section.entries.push_back({std::nullopt,
                               {row({capture_label}, "区域截图", "Capture an area"),
                                row({pin_label}, "把剪贴板图片或文字贴到屏幕", "Pin the clipboard image or text")},
                               {}});
    section.entries.push_back({ui("托盘图标", "Tray icon"),
                               {row({ui("左键", "Left-click")}, "区域截图", "Capture an area"),
                                row({ui("右键", "Right-click")}, "贴图、历史记录与设置", "Pins, history and settings")},
                               {}});
    // The English text is made of adjacent literals that the language joins, so the space before
    // the break has to stay: without it the note would read "menuopen".
    section.note = ui("全局快捷键可在“设置 ▸ 快捷键”修改或停用。输入文字、打开参数面板或菜单时，按键先交给它们处理。",
                      "Change or disable global hotkeys in Settings ▸ Hotkeys. While typing or with a panel or menu "
                      "open, keys go there first.");
    return section;
}

// Entries are split by the stage of a capture because a key can change its meaning: R reads the
// hovered text before an area is selected and recognizes text after that.
ShortcutHelpSection capture() {
    ShortcutHelpSection section{ui("截图", "Capture"), {}, std::nullopt};
    section.entries.push_back(
        {ui("框选前", "Before selecting"),
         {row({ui("单击", "Click")}, "采用自动识别的窗口或控件", "Take the detected window or control"),
          row({ui("拖动", "Drag")}, "自定范围", "Select your own area"),
          row({"Alt+A"}, "当前屏幕", "Current screen"),
          row({"Ctrl+Shift+A"}, "全部屏幕", "All screens"),
          row({"R"}, "识别悬停处文字", "Read hovered text"),
          row({"C"}, "复制放大镜处颜色", "Copy the magnifier color"),
          row({ui("方向键", "Arrows"), "WASD"}, "微调指针", "Nudge the pointer"),
          row({"F1"}, "显示／隐藏提示卡", "Show/hide the hint card")},
         {}});
    // Several caps in one row are alternatives for the same action: Enter and ✓ both finish.
    section.entries.push_back(
        {ui("框选后", "After selecting"),
         {row({"Enter", "✓"}, "执行完成动作", "Run the finish action"),
          row({"Ctrl+C"}, "复制", "Copy"),
          row({"Ctrl+S"}, "保存", "Save"),
          row({"Ctrl+Shift+S"}, "快速保存", "Quick save"),
          row({ui("中键", "Middle-click")}, "贴图", "Pin"),
          row({"R"}, "文字识别", "Recognize text"),
          row({"T"}, "识别并翻译", "Recognize and translate"),
          row({"Y"}, "图片翻译", "Translate image"),
          row({"L"}, "长截图", "Long capture"),
          row({"G"}, "录屏", "Record"),
          row({"F5"}, "刷新底图，保留选区和标注", "Refresh the desktop, keep area and annotations")},
         {}});
    section.entries.push_back(
        {ui("通用", "Anytime"),
         {row({ui("空格", "Space")}, "收起／显示工具栏", "Hide/show the toolbar"),
          row({ui("右键", "Right-click")}, "重选", "Reselect"),
          row({"Esc"}, "先退出当前操作，再退出截图", "Leave the current action, then exit"),
          row({"V"}, "编辑对象", "Edit objects"),
          row({"0"}, "在编辑对象与调整选区之间切换", "Switch between objects and the area"),
          row({"Ctrl+A"}, "编辑时全选标注", "Select all annotations"),
          row({"Shift+F1"}, "截图内帮助", "In-capture help")},
         {}});
    // This entry fills gestures and leaves rows empty, the reverse of the entries above.
    section.entries.push_back({ui("绘制工具字母", "Drawing tool letters"), {}, tool_letters(KeyMode::ScreenCapture)});
    return section;
}

// Single letters depend on the drawing bar: the fixed ones such as E and H are listed for a closed
// bar or a locked pin, and the last entry takes the tool letters for an open bar from the PinEdit
// mode.
ShortcutHelpSection pins() {
    ShortcutHelpSection section{ui("贴图", "Pins"), {}, std::nullopt};
    section.entries.push_back(
        {ui("窗口", "Window"),
         {row({ui("拖动", "Drag")}, "移动", "Move"),
          row({ui("滚轮", "Wheel")}, "缩放", "Zoom"),
          row({ui("Shift+滚轮", "Shift+Wheel")}, "精细缩放", "Fine zoom"),
          row({ui("Ctrl+滚轮", "Ctrl+Wheel")}, "调透明度", "Opacity"),
          row({ui("中键", "Middle-click")}, "恢复 100%", "Reset to 100%"),
          row({"Tab"}, "缩略", "Thumbnail"),
          row({ui("双击", "Double-click")}, "关闭贴图", "Close pin"),
          row({ui("空格", "Space")}, "展开／收起绘制栏", "Open/close the drawing bar"),
          row({ui("右键", "Right-click")}, "菜单（列出全部操作）", "Menu with every action"),
          row({"Esc"}, "先取消当前操作，无操作时关闭贴图", "Cancel the current action, or close when idle")},
         {}});
    section.entries.push_back({ui("复制与保存", "Copy and save"),
                               {row({"Ctrl+C"}, "复制图片或所选文字", "Copy image or selected text"),
                                row({"Ctrl+Shift+C"}, "复制全部识别文字", "Copy all recognized text"),
                                row({"Ctrl+S"}, "保存", "Save"),
                                row({"Ctrl+W"}, "关闭", "Close")},
                               {}});
    section.entries.push_back({ui("绘制栏收起或贴图锁定时", "Drawing bar closed or pin locked"),
                               {row({"E"}, "选择文字", "Select text"),
                                row({"H"}, "显示／隐藏标注", "Show/hide annotations"),
                                row({"O"}, "重新识别", "Recognize again"),
                                row({"F2"}, "设置标题", "Set a title"),
                                row({"1\u20138"}, "旋转、翻转与调色", "Rotate, flip and adjust colors")},
                               {}});
    section.entries.push_back(
        {ui("绘制栏展开时按字母选工具", "Drawing bar open: letters pick tools"), {}, tool_letters(KeyMode::PinEdit)});
    section.note = ui("关闭的贴图可从托盘或主界面“贴图”页恢复。", "Restore closed pins from the tray or the Pins page.");
    return section;
}

// The title names L, the key that the capture section lists for the same action, so a change of
// that key has to be made in both places.
ShortcutHelpSection long_capture() {
    ShortcutHelpSection section{ui("长截图（框选后按 L）", "Long capture (L after selecting)"), {}, std::nullopt};
    section.entries.push_back({std::nullopt,
                               {row({ui("滚轮", "Wheel")}, "在目标页面滚动即可拼接", "Scroll the target page to stitch"),
                                row({ui("空格", "Space")}, "暂停／继续", "Pause/resume"),
                                row({"Enter", "✓"}, "复制长图并结束", "Copy and finish"),
                                row({"Ctrl+S"}, "保存", "Save"),
                                row({"Esc"}, "先取消正在进行的拖动，再退出", "Cancel an ongoing drag, then exit")},
                               {}});
    section.note = ui("也可以点“自动滚动”；“裁剪”打开调整窗，删段、裁边后再复制、保存、贴图或标注；采集中拖“移动选区”可沿滚动方向移动。",
                      "Or click Auto-scroll. Crop opens the adjust window to cut sections or trim edges before copying, "
                      "saving, pinning or annotating. While capturing, drag Move area along the scroll direction.");
    return section;
}

// G in the title must agree with the Record row of the capture section.
ShortcutHelpSection recording() {
    ShortcutHelpSection section{ui("录屏（框选后按 G）", "Recording (G after selecting)"), {}, std::nullopt};
    section.entries.push_back({ui("录制中", "While recording"),
                               {row({"F9"}, "开始／停止", "Start/stop"),
                                row({"F10", ui("空格", "Space")}, "暂停／继续", "Pause/resume"),
                                row({"Esc"}, "停止（倒计时中为取消）", "Stop (cancels during countdown)"),
                                row({"Ctrl+Z"}, "撤销屏幕标注", "Undo markup")},
                               {}});
    // Space plays here but pauses in the entry above, so the two stages must stay separate
    // entries.
    section.entries.push_back({ui("停止后预览", "Preview after stopping"),
                               {row({ui("空格", "Space")}, "播放", "Play"),
                                row({"Ctrl+C"}, "复制文件", "Copy the file"),
                                row({"Ctrl+S"}, "另存", "Save as"),
                                row({"Enter"}, "完成", "Finish")},
                               {}});
    section.note = ui("录制中点“标注”可在屏幕上画，Esc 收起标注。预览可转 GIF 或重录；成片在主界面“历史”页。",
                      "While recording, click Markup to draw on screen; Esc closes markup. The preview can convert to "
                      "GIF or record again; recordings are on the History page.");
    return section;
}

ShortcutHelpSection annotations() {
    ShortcutHelpSection section{ui("标注与文字", "Annotations and text"), {}, std::nullopt};
    // The first cap reads 1–9, and a number stands for a position in the toolbar rather than for a
    // fixed tool.
    section.entries.push_back({std::nullopt,
                               {row({"1\u20139"}, "按工具栏顺序选工具，再按回到编辑", "Pick tools in toolbar order; again for Edit"),
                                row({"Ctrl+Z"}, "撤销", "Undo"),
                                row({"Ctrl+Y"}, "重做", "Redo"),
                                row({"Delete"}, "删除", "Delete"),
                                row({"Ctrl+D"}, "复制对象", "Duplicate"),
                                row({ui("Ctrl+单击", "Ctrl+Click")}, "多选", "Multi-select")},
                               {}});
    section.entries.push_back({ui("文字", "Text"),
                               {row({"Enter"}, "完成", "Finish"),
                                row({"Shift+Enter"}, "换行", "New line"),
                                row({"F2"}, "重新编辑", "Edit again")},
                               {}});
    section.note = ui("悬停工具栏按钮可看数字；截图里的工具组按同一键轮换。",
                      "Hover a toolbar button to see its number; in captures the same key cycles a tool group.");
    return section;
}

}  // namespace

// The order in the braces is the order of the returned sections. Only the first section uses the
// labels.
std::vector<ShortcutHelpSection> shortcut_help_sections(const std::string& capture_label, const std::string& pin_label) {
    return {getting_started(capture_label, pin_label), capture(), pins(), long_capture(), recording(), annotations()};
}

}  // namespace brivanta::toolbar
