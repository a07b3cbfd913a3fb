/*
 * Builds the element trees for the drawing toolbar and its style popup from the values passed in,
 * and keeps no state of its own. Each button carries a string id that is both its element id and
 * what a click reports. The tool and command ids are the ones markup_tool_of and markup_command_of
 * translate back, while swatch, width and opacity ids end in the index of the chosen option.
 * Selection and availability are worked out afresh on each call, so a change shows once the tree
 * is built again.
 */
#include "recording_window/recording_markup_bar.hpp"

#include <cmath>

#include <fmt/format.h>

#include "annotation/tool.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::recording_window {
namespace {

using Click = std::function<void(std::string)>;

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }
const theme::ThemePalette& palette() { return theme::palette_for(false); }

// A disabled element comes back untouched, with neither the hand cursor nor a handler, which is
// why it reports nothing. The handler holds its own copies of `on_click` and `id`, because it runs
// after the call that lent them has returned.
ui::Element clickable(ui::Element element, std::string id, const Click& on_click, bool enabled) {
    if (!enabled) return element;
    return std::move(element)
        .cursor(ui::CursorKind::pointing_hand)
        .on_click([on_click, id = std::move(id)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // Once reported, the click is stopped here so that elements around the button do not
            // act on it as well.
            on_click(id);
            cx.stop_propagation();
        });
}

// A 30-pixel button: disabled ones are faded and do not light up under the pointer.
ui::Element icon_button(const std::string& id, ui::Element content, std::string tooltip, bool enabled, bool selected,
                        const Click& on_click) {
    const auto& p = palette();
    auto button = ui::div()
                      .id_as(ui::ElementId(id))
                      .w(ui::Length::px(30))
                      .h(ui::Length::px(30))
                      .rounded(ui::Corners::all(6))
                      .flex_row()
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .opacity(enabled ? 1.0f : 0.35f)
                      .tooltip_text(std::move(tooltip))
                      .child(std::move(content));
    // The two states are independent: a disabled button can still carry the selected background,
    // but only an enabled one gets the hover colour.
    if (selected) button = std::move(button).bg(ui::rgb(p.selected));
    if (enabled) button = std::move(button).hover_bg(ui::rgb(p.hover));
    return clickable(std::move(button), id, on_click, enabled);
}

// Only selection changes the icon's colour; the fading of a disabled button comes from
// icon_button's opacity.
ui::Element icon(toolbar::ToolbarIcon which, bool selected) {
    const auto& p = palette();
    return toolbar::toolbar_icon(which, selected ? p.accent : p.text_primary, toolbar::embedded_icons(), 16);
}

ui::Element separator() { return ui::div().w(ui::Length::px(1)).h(ui::Length::px(18)).margin({0, 3, 0, 3}).bg(ui::rgb(palette().border)); }

// The opacity applies to the inner disc alone, so the ring stays at full strength around a
// translucent colour. A radius of half the size makes both round: size 20 gives radius 10.
ui::Element dot(std::uint32_t colour, float size, float opacity, float border, std::uint32_t border_colour) {
    return ui::div()
        .w(ui::Length::px(size))
        .h(ui::Length::px(size))
        .rounded(ui::Corners::all(size / 2))
        .border(ui::Edges::all(border))
        .border_color(ui::rgb(border_colour))
        .child(ui::div().w(ui::Length::full()).h(ui::Length::full()).rounded(ui::Corners::all(size / 2)).bg(ui::rgb(colour)).opacity(opacity));
}

}  // namespace

ui::Element render_markup_bar(const MarkupBarInput& in, const Click& on_click) {
    const auto& p = palette();
    struct ToolButton {
        MarkupTool tool;
        const char* id;
        toolbar::ToolbarIcon icon;
        std::string tooltip;
    };
    const auto named = [](annotation::Tool tool) {
        return std::string(settings::pick_ui_text_pair(annotation::tool_display_name(static_cast<std::uint8_t>(tool))));
    };
    // The array order is the order on screen. The ids must stay equal to those in markup_tool_of,
    // or a click on the button no longer selects its tool.
    const ToolButton tools[] = {
        {MarkupTool::edit, "ann-select", toolbar::icon::kEdit, pick("编辑 · 选中后可移动、删除", "Edit · select to move or delete")},
        {MarkupTool::rectangle, "ann-rect", toolbar::tool_icon_id(annotation::Tool::Rectangle), named(annotation::Tool::Rectangle)},
        {MarkupTool::arrow, "ann-arrow", toolbar::tool_icon_id(annotation::Tool::Arrow), named(annotation::Tool::Arrow)},
        {MarkupTool::pen, "ann-pen", toolbar::tool_icon_id(annotation::Tool::Pen), named(annotation::Tool::Pen)},
        {MarkupTool::highlighter, "ann-highlight", toolbar::tool_icon_id(annotation::Tool::Highlighter),
         named(annotation::Tool::Highlighter)},
    };
    struct CommandButton {
        MarkupCommand command;
        const char* id;
        toolbar::ToolbarIcon icon;
        std::string tooltip;
    };
    // These ids must likewise match the list in markup_command_of; the tooltips name the keyboard
    // shortcuts as plain text and bind nothing.
    const CommandButton commands[] = {
        {MarkupCommand::undo, "ann-undo", toolbar::icon::kUndo, pick("撤销 · Ctrl+Z", "Undo · Ctrl+Z")},
        {MarkupCommand::redo, "ann-redo", toolbar::icon::kRedo, pick("重做 · Ctrl+Y", "Redo · Ctrl+Y")},
        {MarkupCommand::delete_selected, "ann-delete", toolbar::tool_icon_id(annotation::Tool::Eraser),
         pick("删除选中 · Delete", "Delete selected · Delete")},
        {MarkupCommand::clear, "ann-clear", toolbar::icon::kEraser, pick("清空 · Shift+Delete", "Clear · Shift+Delete")},
    };
    // The fixed width adds up from the contents: 11 buttons of 30 are 330, three separators of 7
    // with their margins are 21, 14 gaps of 2 are 28, and the side padding is 12, together 391.
    // One more button needs 32 more.
    auto bar = ui::div()
                   .id_as(ui::ElementId("recording-markup-bar"))
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(2)
                   .w(ui::Length::px(391))
                   .h(ui::Length::px(40))
                   .padding({0, 6, 0, 6})
                   .rounded(ui::Corners::all(8))
                   .border(ui::Edges::all(1))
                   .border_color(ui::rgb(p.border))
                   .bg(ui::rgb(p.surface))
                   .text_color(ui::rgb(p.text_primary));
    // Each step moves the bar through the builder call and must assign the result back, or the bar
    // is left moved from. Tools are enabled at all times; only the highlight depends on the input.
    for (const auto& t : tools) {
        const bool selected = t.tool == in.tool;
        bar = std::move(bar).child(icon_button(t.id, icon(t.icon, selected), t.tooltip, true, selected, on_click));
    }
    // Unavailable, the swatch shows the first colour at full strength on a faded button.
    const bool styled = in.style.has_value();
    const std::uint32_t swatch = styled ? in.style->style.colour : kMarkupSwatches[0];
    const float strength = styled ? markup_swatch_opacity(in.style->style.opacity) : 1.0f;
    // The style button is enabled only while there is a style to change, and looks selected while
    // its popup is open.
    bar = std::move(bar)
              .child(separator())
              .child(icon_button("ann-style", dot(swatch, 16, strength, 1, p.border), pick("颜色和粗细", "Color and width"),
                                 styled, in.style_popup_open, on_click))
              .child(separator());
    for (const auto& c : commands) {
        // The flags are indexed by the command's enum value, not by the position in the array
        // above, so the buttons can be reordered freely. A fifth command would need a longer flag
        // array.
        const bool enabled = in.commands[static_cast<std::size_t>(c.command)];
        bar = std::move(bar).child(icon_button(c.id, icon(c.icon, false), c.tooltip, enabled, false, on_click));
    }
    // Done can be pressed at any time. The growing empty child at the end takes up spare width,
    // and it accounts for one of the 14 gaps.
    return std::move(bar)
        .child(separator())
        .child(icon_button("ann-done", icon(toolbar::icon::kConfirm, false), pick("完成标注 · Esc", "Done · Esc"), true, false,
                           on_click))
        .child(ui::div().grow(1));
}

// Returns the rows from top to bottom: swatches, widths, opacities. The list is empty without a
// snapshot, so the code below may rely on a style being there.
std::vector<ui::Element> render_markup_style_rows(const std::optional<MarkupStyleSnapshot>& snapshot, const Click& on_click) {
    if (!snapshot) return {};
    const auto& p = palette();
    const MarkupStyle& style = snapshot->style;
    // The tool in the snapshot decides which option lists apply. For a selected mark that is the
    // tool matching its kind, so a highlighter stroke picked in edit mode still gets the
    // highlighter's lists.
    const bool highlighter = snapshot->tool == MarkupTool::highlighter;
    const auto& width_options = markup_width_options(highlighter);
    const auto& opacity_options = markup_opacity_options(highlighter);
    auto swatches = ui::div().flex_row().gap(4).items(ui::Align::center);
    for (std::size_t i = 0; i < kMarkupSwatches.size(); ++i) {
        // The colours are compared exactly; a style whose colour is not among the swatches leaves
        // them all with the plain ring.
        const bool selected = kMarkupSwatches[i] == style.colour;
        const std::string id = fmt::format("ann-swatch-{}", i);
        swatches = std::move(swatches).child(clickable(
            ui::div().id_as(ui::ElementId(id)).child(dot(kMarkupSwatches[i], 20, 1, selected ? 2.0f : 1.0f, selected ? p.accent : p.border)),
            id, on_click, true));
    }
    // The label has a fixed width of 44, so the options of both rows start at the same x whatever
    // the label's length or language.
    const auto labelled = [&](std::string label) {
        return ui::div().flex_row().gap(2).items(ui::Align::center).font_size(11).child(
            ui::div().w(ui::Length::px(44)).text_color(ui::rgb(p.text_muted)).child(ui::text(std::move(label)).no_wrap()));
    };
    // The minimum width lets a percentage widen its button while small dots keep a target 28
    // across. Hover and click are unconditional, because the rows exist only while the style can
    // be changed.
    const auto option = [&](const std::string& id, ui::Element content, bool selected) {
        auto button = ui::div()
                          .id_as(ui::ElementId(id))
                          .min_w(ui::Length::px(28))
                          .h(ui::Length::px(24))
                          .rounded(ui::Corners::all(6))
                          .flex_row()
                          .items(ui::Align::center)
                          .justify(ui::Justify::center)
                          .hover_bg(ui::rgb(p.hover))
                          .child(std::move(content));
        if (selected) button = std::move(button).bg(ui::rgb(p.selected));
        return clickable(std::move(button), id, on_click, true);
    };
    auto widths = labelled(pick("粗细", "Width"));
    // The dot's size is looked up by index and is not the stroke width itself. It is drawn in the
    // current colour at full strength, and the zero border leaves the border colour without
    // effect.
    for (std::size_t i = 0; i < width_options.size(); ++i)
        widths = std::move(widths).child(option(fmt::format("ann-width-{}", i),
                                                dot(style.colour, markup_width_dot_of(i, highlighter), 1, 0, style.colour),
                                                markup_width_selected(style.width, width_options[i])));
    auto opacities = labelled(pick("透明度", "Opacity"));
    // Fractions such as 0.35 have no exact binary form, so the percentage is rounded, not cut off,
    // and reads 35%.
    for (std::size_t i = 0; i < opacity_options.size(); ++i)
        opacities = std::move(opacities).child(
            option(fmt::format("ann-opacity-{}", i),
                   ui::div().padding({0, 4, 0, 4}).child(ui::text(fmt::format("{}%", std::lround(opacity_options[i] * 100))).no_wrap()),
                   markup_opacity_selected(style.opacity, opacity_options[i])));
    // The rows are moved in one by one; a braced list would have to copy them.
    std::vector<ui::Element> out;
    out.push_back(std::move(swatches));
    out.push_back(std::move(widths));
    out.push_back(std::move(opacities));
    return out;
}

}  // namespace brivanta::recording_window
