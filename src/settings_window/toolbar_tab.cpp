#include "settings_window/toolbar_tab.hpp"

#include <vector>

#include "annotation/tool.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

std::string slot_label(toolbar::ToolbarSlot slot) {
    if (slot.is_group) return settings::pick_ui_text_pair(toolbar::tool_group_info(slot.group()).label);
    return settings::pick_ui_text_pair(annotation::tool_display_name(slot.value));
}

std::string member_labels(toolbar::ToolbarSlot slot) {
    std::string joined;
    for (const auto tool : toolbar::tool_group_info(slot.group()).members) {
        if (!joined.empty()) joined += pick_ui_text("、", ", ");
        joined += settings::pick_ui_text_pair(annotation::tool_display_name(static_cast<std::uint8_t>(tool)));
    }
    return joined;
}

}  // namespace

std::string toolbar_slot_key(toolbar::ToolbarSlot slot) {
    if (slot.is_group) return std::string(toolbar::tool_group_info(slot.group()).element_id);
    return std::string(toolbar::tool_name(slot.tool()));
}

ui::Element toolbar_tab(toolbar::ToolbarSettings& model, const WidgetContext& widgets, const ControlAction& changed) {
    const auto& palette = widgets.palette;
    const bool grouped = model.config().grouped;
    std::vector<ui::Element> layout;
    layout.push_back(setting_row(
        std::string(pick_ui_text("排列方式", "Layout")),
        std::string(grouped ? pick_ui_text("形状、线条、标记、文字、打码、橡皮擦各占一个按钮，悬停展开；再按同一数字键在组内轮换。",
                                           "Shapes, lines, markup, text, redaction and erasers each take one button that "
                                           "opens on hover; press its number again to cycle.")
                            : pick_ui_text("每个工具单独占一个按钮。", "Every tool gets its own button.")),
        segmented({{"toolbar-grouped-on", std::string(pick_ui_text("同类合并", "Grouped")), grouped},
                   {"toolbar-grouped-off", std::string(pick_ui_text("逐个显示", "Separate")), !grouped}},
                  widgets,
                  [&model, changed](const std::string& id, ui::Window& window) {
                      model.set_grouped_and_save(id == "toolbar-grouped-on");
                      changed(window);
                  }),
        widgets));
    layout.push_back(setting_row(std::string(pick_ui_text("恢复默认", "Restore defaults")),
                                 std::string(pick_ui_text("按类别合并，恢复默认的工具和顺序。",
                                                          "Grouped, with the default tools in their default order.")),
                                 action_button("toolbar-reset", std::string(pick_ui_text("恢复默认", "Restore")), false,
                                               widgets,
                                               [&model, changed](ui::Window& window) {
                                                   model.restore_default_toolbar();
                                                   changed(window);
                                               }),
                                 widgets));

    const auto buttons = toolbar::toolbar_buttons_for_tools(model.config());
    std::vector<ui::Element> rows;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto slot = buttons[i];
        const auto key = toolbar_slot_key(slot);
        auto badge = tight(ui::div()).flex_row().items(ui::Align::center).justify(ui::Justify::center).size(22, 22)
                         .rounded(ui::Corners::all(11)).font_size(12).font_weight(ui::FontWeight::semibold);
        if (i <= 8) badge = std::move(badge).bg(ui::rgb(palette.hover)).child(ui::text(std::to_string(i + 1)));
        auto text = tight(ui::div()).flex_col().grow(1).child(tight(ui::text(slot_label(slot))).font_size(14));
        if (slot.is_group) text = std::move(text).child(muted_text(member_labels(slot), widgets));
        auto remove = ui::div().flex_row().items(ui::Align::center).justify(ui::Justify::center).size(28, 28)
                          .rounded(ui::Corners::all(6)).hover_bg(ui::rgb(palette.hover))
                          .text_color(ui::rgb(palette.text_muted)).child(ui::text("×"));
        rows.push_back(tight(ui::div()).id_as("toolbar-slot-" + key).flex_row().items(ui::Align::center).gap(12)
                           .h(ui::Length::px(52)).padding(ui::Edges::xy(12, 0)).child(std::move(badge)).child(std::move(text))
                           .child(control(std::move(remove), "toolbar-remove-" + key, widgets,
                                          [&model, slot, changed](ui::Window& window) {
                                              model.remove_slot_and_save(slot);
                                              changed(window);
                                          })));
    }
    if (rows.empty()) {
        rows.push_back(muted_text(std::string(pick_ui_text(
                                      "主栏上没有绘制工具，全部收在“更多工具”菜单中。从下方添加。",
                                      "No drawing tools on the toolbar; all of them are in the \"More tools\" menu. Add some below.")),
                                  widgets, 13).padding(ui::Edges::xy(16, 12)));
    }

    auto tab = tight(ui::div()).flex_col().gap(24).max_w(ui::Length::px(760))
                   .child(section(std::string(pick_ui_text("预览", "Preview")), std::move(layout), widgets))
                   .child(section(std::string(pick_ui_text("主栏按钮（", "Toolbar buttons (")) + std::to_string(buttons.size()) +
                                      std::string(pick_ui_text("）", ")")),
                                  std::move(rows), widgets));
    const auto available = toolbar::available_toolbar_slots(model.config());
    if (!available.empty()) {
        auto chips = tight(ui::div()).flex_row().flex_wrap().gap(8).p(12);
        for (const auto slot : available) {
            auto chip = ui::div().flex_row().items(ui::Align::center).h(ui::Length::px(32)).padding(ui::Edges::xy(10, 0))
                            .rounded(ui::Corners::all(6)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                            .bg(ui::rgb(palette.surface)).hover_bg(ui::rgb(palette.hover)).font_size(13)
                            .child(ui::text(slot_label(slot)).no_wrap(false));
            chips = std::move(chips).child(control(std::move(chip), "toolbar-add-" + toolbar_slot_key(slot), widgets,
                                                   [&model, slot, changed](ui::Window& window) {
                                                       model.add_slot_and_save(slot);
                                                       changed(window);
                                                   }));
        }
        std::vector<ui::Element> palette_rows;
        palette_rows.push_back(std::move(chips));
        tab = std::move(tab).child(section(std::string(pick_ui_text("可添加（", "Available (")) + std::to_string(available.size()) +
                                               std::string(pick_ui_text("）", ")")),
                                           std::move(palette_rows), widgets));
    }
    return tab;
}

}  // namespace brivanta::settings_window
