/*
 * Builds the pin toolbar's button list from a snapshot of the pin's state and carries out a click
 * on one of those buttons. Building touches nothing outside the list: active marks, badges and
 * enabled flags all come from the view passed in. A click goes through the host, and what the
 * button's command is decides whether a pending fill must be finished and the picker closed first.
 * After a command that ran through, the host is asked to replace the toolbar.
 */
#include "pin_window/chrome/pin_toolbar.hpp"

#include <algorithm>

#include "pin_window/chrome/pin_tool_picker.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;


std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

// The picker's item of a tool: one table names the tools for both windows.
const PickerItem* picker_item(Tool tool) {
    // A linear search over the picker's tables. The pointer refers to static data and stays valid;
    // null means that no section lists the tool.
    for (const PickerSection& section : pin_tool_picker_sections()) {
        for (const PickerItem& item : section.items) {
            if (item.code == static_cast<std::uint8_t>(tool)) return &item;
        }
    }
    return nullptr;
}

PinToolbarButton action_button(std::string id, std::string label, std::string icon, PinCode action) {
    PinToolbarButton button;
    button.id = std::move(id);
    button.label = std::move(label);
    button.icon = std::move(icon);
    button.command = PinToolbarButton::Command::pin_action;
    button.action = action;
    return button;
}

}  // namespace

std::vector<Tool> default_pin_toolbar_tools() {
    // The order matters: build_pin_toolbar_buttons numbers the tools by position, so these get the
    // badges 1 to 7.
    return {Tool::Rectangle, Tool::Arrow, Tool::Pen, Tool::Text, Tool::Ellipse, Tool::Mosaic, Tool::PixelEraser};
}

std::vector<PinToolbarButton> build_pin_toolbar_buttons(const PinToolbarView& view) {
    std::vector<PinToolbarButton> buttons;
    PinToolbarButton move;
    move.id = "move";
    move.label = pick("拖动贴图", "Drag pin");
    move.icon = "icons/grip.svg";
    move.command = PinToolbarButton::Command::drag;
    // Active exactly while the pin is not annotating, so it and the tool buttons are never marked
    // together.
    move.active = !view.annotation_mode;
    buttons.push_back(move);

    PinToolbarButton select;
    select.id = "select";
    select.label = pick("编辑对象", "Edit objects");
    select.icon = "tool:edit";
    select.command = PinToolbarButton::Command::tool;
    select.tool = Tool::Edit;
    select.active = view.annotation_mode && view.current_tool == static_cast<std::uint8_t>(Tool::Edit);
    select.badge = "0";
    buttons.push_back(select);

    for (std::size_t k = 0; k < view.tools.size(); ++k) {
        const Tool tool = view.tools[k];
        const PickerItem* item = picker_item(tool);
        PinToolbarButton button;
        // The id also forms the icon name below, so the pen gets "tool:pen"; a tool missing from
        // the picker falls back to "tool".
        button.id = item ? std::string(item->id) : std::string("tool");
        button.label = pick(annotation::tool_display_name(static_cast<std::uint8_t>(tool)).zh,
                            annotation::tool_display_name(static_cast<std::uint8_t>(tool)).en);
        button.icon = "tool:" + button.id;
        button.command = PinToolbarButton::Command::tool;
        button.tool = tool;
        button.active = view.annotation_mode && view.current_tool == static_cast<std::uint8_t>(tool);
        // Only the first nine tools get a digit: index 8 shows "9", and a tenth tool has no badge.
        // "0" is taken by the select button.
        if (k < 9) button.badge = std::to_string(k + 1);
        buttons.push_back(std::move(button));
    }

    // Tells whether the current tool has a button of its own in the configured list.
    const bool listed = std::any_of(view.tools.begin(), view.tools.end(), [&](Tool tool) {
        return static_cast<std::uint8_t>(tool) == view.current_tool;
    });
    PinToolbarButton more;
    more.id = "more-tools";
    more.label = pick("更多绘制工具", "More drawing tools");
    more.icon = "icons/more.svg";
    more.command = PinToolbarButton::Command::more_tools;
    // Stands in for a current tool without its own button. With the default tools, choosing Star
    // marks this button, while Arrow marks its own. Edit is excluded because the select button
    // shows it.
    more.active = view.picker_open || (view.annotation_mode && view.current_tool != static_cast<std::uint8_t>(Tool::Edit) &&
                                       view.current_tool != kNoTool && !listed);
    buttons.push_back(more);

    PinToolbarButton undo =
        action_button("undo", pick("撤销 · Ctrl+Z", "Undo · Ctrl+Z"), "icons/undo.svg", PinCode::UndoAdjustment);
    undo.separator_before = true;
    undo.enabled = view.history_enabled;
    buttons.push_back(undo);
    PinToolbarButton redo =
        action_button("redo", pick("重做 · Ctrl+Y", "Redo · Ctrl+Y"), "icons/redo.svg", PinCode::RedoAdjustment);
    redo.enabled = view.history_enabled;
    buttons.push_back(redo);
    PinToolbarButton copy = action_button("copy", pick("复制 · Ctrl+C", "Copy · Ctrl+C"), "icons/copy.svg", PinCode::Copy);
    copy.separator_before = true;
    buttons.push_back(copy);
    buttons.push_back(action_button("save", pick("保存 · Ctrl+S", "Save · Ctrl+S"), "icons/save.svg", PinCode::Save));
    buttons.push_back(action_button("done", pick("完成标注 · 空格 / Esc", "Finish annotating · Space / Esc"),
                                    "icons/confirm.svg", PinCode::Chrome));
    return buttons;
}

void handle_pin_toolbar_click(PinToolbarHost& host, const PinToolbarButton& button) {
    using Command = PinToolbarButton::Command;
    // A disabled button still reaches this function, so the click is dropped here before it has
    // any effect.
    if (!button.enabled) return;
    // Undo and redo are handled before the fill step, so they run without completing a pending
    // local fill, and the toolbar is not replaced.
    if (button.command == Command::pin_action &&
        (button.action == PinCode::UndoAdjustment || button.action == PinCode::RedoAdjustment)) {
        host.close_picker();
        host.run_pin_action(PinAction::of(button.action));
        return;
    }
    // The button toggles the picker. Without an annotation view there is nothing to open it on,
    // and the click does nothing.
    if (button.command == Command::more_tools) {
        if (host.picker_open()) {
            host.close_picker();
        } else if (host.has_annotation_view()) {
            // The property menu is closed before the picker opens, so the two do not stand open
            // together.
            host.close_property_menu();
            if (core::Result<void> opened = host.open_picker(); !opened) host.set_status(opened.error().message());
        }
        return;
    }
    // A fill that cannot be finished stops the click here, with the picker and the mode unchanged.
    if (core::Result<void> filled = host.complete_local_fill(); !filled) {
        host.set_status(filled.error().message());
        return;
    }
    host.close_picker();
    switch (button.command) {
    case Command::pin_action: host.run_pin_action(PinAction::of(button.action)); break;
    case Command::drag:
        // A failure is only reported; the toolbar is still replaced below.
        if (core::Result<void> off = host.apply_annotation_mode(false); !off) host.set_status(off.error().message());
        break;
    case Command::tool: {
        if (core::Result<void> on = host.apply_annotation_mode(true); !on) {
            host.set_status(on.error().message());
            return;
        }
        // Tested after the mode switch, so on a busy or locked pin the click still turns
        // annotation mode on but leaves the tool as it was.
        if (host.busy_or_locked()) return;
        // Asked again now that the mode is on; a failure at this point keeps the previous tool.
        if (core::Result<void> filled = host.complete_local_fill(); !filled) {
            host.set_status(filled.error().message());
            return;
        }
        // Taken just before the selection, so only a change made by select_tool counts. A revision
        // going from 7 to 8 clears the redo snapshots; an unchanged 7 keeps them.
        const std::uint64_t revision = host.document_revision();
        host.select_tool(button.tool);
        // A tool change that touched the document makes the redo snapshots stale.
        if (host.document_revision() != revision) host.clear_redo_snapshots();
        break;
    }
    // Already answered above; the case keeps the switch complete over the commands.
    case Command::more_tools: break;
    }
    // Reached by each command that breaks out of the switch; the early returns skip it.
    host.replace_toolbar();
}

}  // namespace brivanta::pin_window
