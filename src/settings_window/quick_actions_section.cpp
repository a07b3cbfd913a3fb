#include "settings_window/quick_actions_section.hpp"

#include <functional>
#include <string>

#include "settings/hotkey.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings_window {

using settings::pick_ui_text;

ui::Element quick_actions_section(QuickActionsList& list, const WidgetContext& widgets, const ControlAction& changed) {
    const auto act = [&list, changed](std::function<void(QuickActionsList&)> action) {
        return [&list, changed, action = std::move(action)](ui::Window& target) {
            action(list);
            changed(target);
        };
    };
    const auto& palette = widgets.palette;
    std::vector<ui::Element> rows;
    for (const auto& action : list.actions()) {
        const std::string id = action.id;
        auto tray = ui::div().padding(ui::Edges::xy(10, 4)).rounded(ui::Corners::all(5)).font_size(12)
                        .child(ui::text(std::string(pick_ui_text("托盘", "Tray"))));
        if (action.tray) tray = std::move(tray).bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent));
        else tray = std::move(tray).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                        .hover_bg(ui::rgb(palette.hover));
        const bool built_in = settings::default_quick_action(id).has_value();
        auto trailing =
            tight(ui::div()).flex_row().items(ui::Align::center).gap(10)
                .child(muted_text(action.hotkey ? settings::format_hotkey_text(*action.hotkey) : std::string(), widgets))
                .child(control(std::move(tray), "quick-tray-" + id, widgets,
                               act([id](QuickActionsList& l) { l.toggle(id, QuickActionsList::Flag::tray); })))
                .child(action_button("quick-reset-" + id,
                                     std::string(built_in ? pick_ui_text("恢复", "Reset") : pick_ui_text("删除", "Delete")),
                                     false, widgets, act([id](QuickActionsList& l) { l.reset_or_delete(id); })))
                .child(control(switch_track(action.enabled, widgets), "quick-enabled-" + id, widgets,
                               act([id](QuickActionsList& l) { l.toggle(id, QuickActionsList::Flag::enabled); })));
        rows.push_back(setting_row(settings::find_quick_action_template(action.id, action.name),
                                   settings::format_quick_action_summary(action.recipe), std::move(trailing), widgets));
    }
    return ui::div().flex_col().gap(8)
        .child(section(std::string(pick_ui_text("快捷动作", "Quick actions")), std::move(rows), widgets).shrink(0))
        .child(muted_text(std::string(pick_ui_text("未绑定热键的动作也可从托盘运行；编辑后点击应用保存。",
                                                   "Unbound actions can run from the tray; click Apply after editing.")),
                          widgets));
}

ui::Element finish_action_row(QuickActionsList& list, const WidgetContext& widgets, const ControlAction& changed) {
    struct Template {
        std::string_view id, zh, en;
    };
    constexpr Template kTemplates[] = {
        {"copy", "复制图片", "Copy image"}, {"pin", "贴图", "Pin"},
        {"quick-save", "快速保存", "Quick save"}, {"copy-pin", "复制并贴图", "Copy & pin"}};
    std::vector<Segment> segments;
    for (const auto& entry : kTemplates)
        segments.push_back({"quick-finish-" + std::string(entry.id), std::string(pick_ui_text(entry.zh, entry.en)),
                            list.finish_action_is(entry.id)});
    return setting_row(std::string(pick_ui_text("Enter／双击／✓", "Enter / double-click / ✓")),
                       std::string(pick_ui_text("Ctrl+C 始终复制图片。", "Ctrl+C always copies the image.")),
                       segmented(std::move(segments), widgets,
                                 [&list, changed](const std::string& id, ui::Window& window) {
                                     list.set_finish_action(std::string_view(id).substr(std::string_view("quick-finish-").size()));
                                     changed(window);
                                 }),
                       widgets);
}

}  // namespace brivanta::settings_window
