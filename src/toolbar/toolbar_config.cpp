/*
 * Edits the toolbar layout, which is stored as a flat tool list plus a grouped flag, while the
 * user works with slots. The free functions fold tools into slots, change the list and leave
 * cleaning to normalize_toolbar_config. ToolbarSettings wraps each change in apply_and_save, so a
 * layout stays in force only once the saver has accepted it.
 */
#include "toolbar/toolbar_config.hpp"

#include <algorithm>
#include <array>

namespace brivanta::toolbar {
namespace {

// The order here is the order in which tools not on the toolbar are offered.
constexpr std::array kPaletteOrder{
    Tool::Rectangle, Tool::Arrow,     Tool::Pen,         Tool::Text,      Tool::Ellipse,    Tool::Mosaic,
    Tool::PixelEraser, Tool::Triangle, Tool::Diamond,    Tool::Star,      Tool::Highlighter, Tool::HighlighterRect,
    Tool::Polyline,  Tool::Serial,    Tool::Watermark,   Tool::Blur,      Tool::MosaicBrush, Tool::BlurBrush,
    Tool::LocalFill, Tool::Spotlight, Tool::Eraser,      Tool::Lasso};

bool any_tool_in_slot(const std::vector<Tool>& tools, ToolbarSlot slot) {
    return std::any_of(tools.begin(), tools.end(), [&](Tool tool) { return slot_contains_tool(slot, tool); });
}

// Gives -1 for a slot that is not in the list, which callers test before using the index.
std::ptrdiff_t index_of(const std::vector<ToolbarSlot>& slots, ToolbarSlot slot) {
    const auto at = std::find(slots.begin(), slots.end(), slot);
    return at == slots.end() ? -1 : at - slots.begin();
}

}  // namespace

ToolbarConfig normalize_toolbar_config(const ToolbarConfig& config) {
    return {normalize_toolbar_tools(config.tools), config.grouped};
}

std::vector<ToolbarSlot> toolbar_buttons_for_tools(const ToolbarConfig& config) {
    return fold_tools_into_groups(config.tools, config.grouped);
}

// Folds the full palette with the same grouped flag as the toolbar, so both sides consist of
// comparable slots, then keeps those the toolbar lacks.
std::vector<ToolbarSlot> available_toolbar_slots(const ToolbarConfig& config) {
    const auto own = toolbar_buttons_for_tools(config);
    std::vector<ToolbarSlot> available;
    for (const auto slot : fold_tools_into_groups({kPaletteOrder.begin(), kPaletteOrder.end()}, config.grouped))
        if (index_of(own, slot) < 0) available.push_back(slot);
    return available;
}

void add_toolbar_slot(ToolbarConfig& config, ToolbarSlot slot) {
    // A slot with any of its tools present counts as present; otherwise only its first tool is
    // appended, not the whole group.
    if (!any_tool_in_slot(config.tools, slot)) config.tools.push_back(slot_first_tool(slot));
}

void remove_toolbar_slot(ToolbarConfig& config, ToolbarSlot slot) {
    // Removing a group slot takes out all of its tools at once.
    std::erase_if(config.tools, [&](Tool tool) { return slot_contains_tool(slot, tool); });
}

void move_toolbar_slot(ToolbarConfig& config, ToolbarSlot dragged, ToolbarSlot target) {
    // Adding first lets a slot be dragged in from the palette. If the target is not on the
    // toolbar, the function returns below and the new tool stays at the end.
    add_toolbar_slot(config, dragged);
    auto slots = toolbar_buttons_for_tools(config);
    const auto from = index_of(slots, dragged);
    const auto to = index_of(slots, target);
    if (from < 0 || to < 0) return;
    slots.erase(slots.begin() + from);
    // The target index dates from before the erase, so the direction matters. In A B C D, dragging
    // A onto C gives B C A D, after the target, while dragging D onto B gives A D B C, before it.
    slots.insert(slots.begin() + std::min<std::ptrdiff_t>(to, static_cast<std::ptrdiff_t>(slots.size())), dragged);
    const auto cleaned = normalize_toolbar_tools(config.tools);
    std::vector<Tool> tools;
    // Rebuilds the flat list slot by slot, so a group moves as a block and its tools keep their
    // order among themselves.
    for (const auto slot : slots)
        for (const auto tool : cleaned)
            if (slot_contains_tool(slot, tool)) tools.push_back(tool);
    config.tools = std::move(tools);
}

ToolbarSettings::ToolbarSettings(ToolbarConfig config, ToolbarSaver saver)
    : config_(normalize_toolbar_config(config)), saver_(std::move(saver)) {}

// Changes config_ in place and restores the copy if saving fails, so memory never keeps a layout
// that the saver refused. Normalizing comes before the save, so the saver receives the cleaned
// list.
void ToolbarSettings::apply_and_save(const std::function<void(ToolbarConfig&)>& change) {
    const auto previous = config_;
    change(config_);
    config_ = normalize_toolbar_config(config_);
    if (auto saved = saver_(config_); !saved) {
        config_ = previous;
        const auto& message = saved.error().message();
        status_ = {"工具栏未保存，保留原配置：" + message.zh, "Toolbar not saved; keeping the previous layout: " + message.en};
        return;
    }
    status_ = {"工具栏已保存。新的截图和重新打开的贴图工具栏使用同一配置。",
               "Toolbar saved. New captures and reopened pin toolbars use the same layout."};
}

void ToolbarSettings::add_slot_and_save(ToolbarSlot slot) {
    apply_and_save([&](ToolbarConfig& c) { add_toolbar_slot(c, slot); });
}

void ToolbarSettings::remove_slot_and_save(ToolbarSlot slot) {
    apply_and_save([&](ToolbarConfig& c) { remove_toolbar_slot(c, slot); });
}

void ToolbarSettings::move_slot_and_save(ToolbarSlot dragged, ToolbarSlot target) {
    // Dropping a slot on itself neither saves nor touches the status text.
    if (dragged == target) return;
    apply_and_save([&](ToolbarConfig& c) { move_toolbar_slot(c, dragged, target); });
}

void ToolbarSettings::set_grouped_and_save(bool grouped) {
    if (config_.grouped == grouped) return;
    apply_and_save([&](ToolbarConfig& c) { c.grouped = grouped; });
}

void ToolbarSettings::reset_toolbar_and_save() {
    apply_and_save([](ToolbarConfig& c) { c = default_toolbar_config(); });
}

void ToolbarSettings::restore_default_toolbar() {
    reset_toolbar_and_save();
    // After a failed save the earlier layout is back in config_; if that differs from the default,
    // the failure message stays.
    if (config_ == default_toolbar_config())
        status_ = {"工具栏已恢复默认：按类别合并，矩形、箭头、画笔、文字、椭圆、马赛克、局部橡皮擦。",
                   "Toolbar restored to defaults: grouped, with rectangle, arrow, pen, text, ellipse, mosaic and "
                   "pixel eraser."};
}

}  // namespace brivanta::toolbar
