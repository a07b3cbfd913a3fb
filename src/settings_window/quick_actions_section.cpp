/*
 * Builds two pieces of the Hotkeys tab: the list of quick actions, and the row that picks what
 * finishing a capture does. The first only reads the list and sends clicks to the caller's
 * callbacks, each with the id of its action. The second changes the list itself and then calls
 * `changed`. Both draw from the list's in-memory rows, so a change shows once the caller renders
 * again.
 */
#include "settings_window/quick_actions_section.hpp"

#include <functional>
#include <string>

#include "settings/hotkey.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/hotkey_field.hpp"

namespace brivanta::settings_window {

using settings::pick_ui_text;

// Lays out one row per action, then the Add button with its hint, then the edit card if there is
// one. The click handlers keep copies of the callbacks and ids, so `actions` and the rows may go
// away once the elements are built.
ui::Element quick_actions_section(const QuickActionsList& list, const std::optional<std::string>& recording,
                                  const WidgetContext& widgets, const QuickActionRowActions& actions,
                                  std::optional<ui::Element> card) {
    const auto& palette = widgets.palette;
    std::vector<ui::Element> rows;
    for (const auto& action : list.actions()) {
        // Copied because a click can replace the list's vector, which would leave a reference to
        // the action dangling in the handlers.
        const std::string id = action.id;
        // Binds this row's id to a callback that takes an id and a window, giving the click
        // handler that takes only a window.
        const auto with_id = [id](const std::function<void(const std::string&, ui::Window&)>& run) {
            return [id, run](ui::Window& window) { run(id, window); };
        };
        auto tray = ui::div().padding(ui::Edges::xy(10, 4)).rounded(ui::Corners::all(5)).font_size(12)
                        .child(ui::text(std::string(pick_ui_text("托盘", "Tray"))));
        // Filled with the accent colour when the action is in the tray, outlined when it isn't.
        if (action.tray) tray = std::move(tray).bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent));
        else tray = std::move(tray).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                        .hover_bg(ui::rgb(palette.hover));
        // Decides only the wording of the last button, Reset or Delete; both use the same
        // callback, and the list works out which applies.
        const bool built_in = settings::default_quick_action(id).has_value();
        // An empty `recording` equals no id, so no row is drawn as recording then.
        const bool recorded = recording == id;
        // Without a hotkey the field gets an empty list of keys, and stays clickable so that one
        // can be recorded.
        const auto keys = action.hotkey ? settings::hotkey_text_parts(*action.hotkey) : std::vector<std::string>{};
        auto trailing =
            tight(ui::div()).flex_row().items(ui::Align::center).gap(8)
                .child(control(switch_track(action.enabled, widgets), "quick-enabled-" + id, widgets,
                               [id, toggle = actions.toggle](ui::Window& window) {
                                   toggle(id, QuickActionsList::Flag::enabled, window);
                               }))
                .child(control(hotkey_field(keys, recorded, 136, std::string(), widgets).w(ui::Length::px(136)),
                               "quick-hotkey-" + id, widgets, with_id(actions.record)));
        // Clearing is offered only when there is a hotkey to clear, and is hidden while a new one
        // is being recorded for this row.
        if (action.hotkey && !recorded) {
            trailing = std::move(trailing).child(action_button("quick-hotkey-clear-" + id,
                                                               std::string(pick_ui_text("清除快捷键", "Clear hotkey")), false,
                                                               widgets, with_id(actions.clear_hotkey)));
        }
        // Appended after the optional clear button, so the tray chip, Edit and Reset or Delete
        // keep their order at the end of the row whether or not it is there.
        trailing = std::move(trailing)
                       .child(control(std::move(tray), "quick-tray-" + id, widgets,
                                      [id, toggle = actions.toggle](ui::Window& window) {
                                          toggle(id, QuickActionsList::Flag::tray, window);
                                      }))
                       .child(action_button("quick-edit-" + id, std::string(pick_ui_text("编辑", "Edit")), false, widgets,
                                            [id, edit = actions.edit](ui::Window& window) { edit(id, window); }))
                       .child(action_button("quick-reset-" + id,
                                            std::string(built_in ? pick_ui_text("恢复", "Reset") : pick_ui_text("删除", "Delete")),
                                            false, widgets, with_id(actions.reset_or_delete)));
        rows.push_back(setting_row(settings::find_quick_action_template(action.id, action.name),
                                   settings::format_quick_action_summary(action.recipe), std::move(trailing), widgets));
    }
    // The section and the card don't shrink, so a short window can't squeeze them. Add calls the
    // same callback as Edit but with no id, which stands for a new action.
    auto column = ui::div().flex_col().gap(8)
        .child(section(std::string(pick_ui_text("快捷动作", "Quick actions")), std::move(rows), widgets).shrink(0))
        .child(tight(ui::div()).flex_row().items(ui::Align::center).gap(12)
                   .child(action_button("quick-add", std::string(pick_ui_text("添加快捷动作", "Add quick action")), false, widgets,
                                        [edit = actions.edit](ui::Window& window) { edit(std::nullopt, window); }))
                   .child(muted_text(std::string(pick_ui_text("未绑定热键的动作也可从托盘运行；编辑后点击应用保存。",
                                                              "Unbound actions can run from the tray; click Apply after editing.")),
                                     widgets)));
    if (card) column = std::move(column).child(std::move(*card).shrink(0));
    return column;
}

// The handler keeps a reference to the list, which must outlive the returned element, and its own
// copy of `changed`.
ui::Element finish_action_row(QuickActionsList& list, const WidgetContext& widgets, const ControlAction& changed) {
    struct Template {
        std::string_view id, zh, en;
    };
    // The ids must be those of built-in actions: for an unknown one the chip is never selected and
    // a click changes nothing.
    constexpr Template kTemplates[] = {
        {"copy", "复制图片", "Copy image"}, {"pin", "贴图", "Pin"},
        {"quick-save", "快速保存", "Quick save"}, {"copy-pin", "复制并贴图", "Copy & pin"}};
    std::vector<Segment> segments;
    // Each chip is tested by itself, so none is selected when the capture action has steps that
    // match none of the four.
    for (const auto& entry : kTemplates)
        segments.push_back({"quick-finish-" + std::string(entry.id), std::string(pick_ui_text(entry.zh, entry.en)),
                            list.finish_action_is(entry.id)});
    return setting_row(std::string(pick_ui_text("Enter／双击／✓", "Enter / double-click / ✓")),
                       std::string(pick_ui_text("Ctrl+C 始终复制图片。", "Ctrl+C always copies the image.")),
                       segmented(std::move(segments), widgets,
                                 [&list, changed](const std::string& id, ui::Window& window) {
                                     // Cuts off the 13-character prefix, so
                                     // "quick-finish-copy-pin" gives "copy-pin". The view points
                                     // into `id` and is used only during this call.
                                     list.set_finish_action(std::string_view(id).substr(std::string_view("quick-finish-").size()));
                                     // Runs after a refused save too, giving the caller the chance
                                     // to show the reason from the list's status.
                                     changed(window);
                                 }),
                       widgets);
}

}  // namespace brivanta::settings_window
