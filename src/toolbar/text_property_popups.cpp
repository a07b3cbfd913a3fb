/*
 * Builds the popups for a text annotation's font, format, and outline or background as element
 * trees, from a state passed in on each call. Nothing is kept between calls: the click handlers
 * carry copies of the style and callbacks they need. Most clicks go through `style_change`, which
 * edits a copy of the style and hands it to `apply_style`. Numbers and custom colours are not
 * edited here; their buttons lead to other popups or to the colour picker.
 */
#include "toolbar/text_property_popups.hpp"

#include <cmath>
#include <string>

#include "annotation/text/format.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/property_buttons.hpp"
#include "toolbar/ui_kit.hpp"

namespace brivanta::toolbar {

namespace {

using annotation::AnnotationStyle;
using settings::pick_ui_text;

// Given to each row of the font list, whatever height the row's own typeface would ask for.
constexpr float kFontRowHeight = 32;

// A copy of the working style with one change, handed on only when it differs.
std::function<void()> style_change(const PropertyPopupState& state, const PropertyPopupEvents& events,
                                   std::function<void(AnnotationStyle&)> change) {
    // The closure holds copies because it runs on a later click, when `state` and `events` may be
    // gone. It starts from the style as it was when the popup was built, so the popup has to be
    // rebuilt after a change for the next click to add to it.
    return [apply = events.row.apply_style, style = state.row.style, change = std::move(change)] {
        auto next = style;
        change(next);
        if (apply && !annotation::annotation_style_equals(next, style)) apply(next);
    };
}

PropertyButtonContext button_context(const PropertyPopupState& state, const PropertyPopupEvents& events,
                                     const ThemePalette& palette) {
    return {palette, state.row.popup, state.row.registry, events.row.run, events.row.wheel, events.row.icons};
}

ui::Element labelled_row(std::string label, ui::Element control, const ThemePalette& palette) {
    return ui::div()
        .flex_row()
        .items(ui::Align::center)
        .justify(ui::Justify::space_between)
        .gap(8)
        .child(ui::text(std::move(label)).no_wrap().text_color(ui::rgb(palette.text_muted)))
        .child(std::move(control));
}

}  // namespace

// The order matters: `text_decoration_custom_active` reads entries 2 and 3 by position and expects
// white and 0x161B22 in the first two places of both sets. The ids also serve as the swatches'
// anchor names.
std::array<TextDecorationColor, 4> text_decoration_colors(TextDecoration decoration) {
    if (decoration == TextDecoration::Outline)
        return {{{"outline-white", 0xFFFFFF}, {"outline-black", 0x161B22}, {"outline-red", 0xFF4B5C},
                 {"outline-yellow", 0xFFD34D}}};
    return {{{"background-white", 0xFFFFFF}, {"background-black", 0x161B22}, {"background-yellow", 0xFFD34D},
             {"background-blue", 0x5796FF}}};
}

// True when no preset of this decoration has the colour. 0xFF4B5C is an outline preset, so it
// gives false for Outline and true for the background. White and 0x161B22 are written out here, so
// a change to either in the preset table must be repeated in this test.
bool text_decoration_custom_active(TextDecoration decoration, std::uint32_t colour) {
    const auto presets = text_decoration_colors(decoration);
    return colour != 0x161B22 && colour != 0xFFFFFF && colour != presets[2].colour && colour != presets[3].colour;
}

bool font_is_previewable(std::string_view family) { return annotation::is_scalable_font_family(family); }

ui::Element font_family_popup(const PropertyPopupState& state, const PropertyPopupEvents& events) {
    const auto& palette = theme::palette_for(state.row.light);
    const auto families = state.font_families;
    // Compared with row positions below, while a click stores what `find_font_family_index`
    // returns; the check mark fits only if `font_families` has the same order as those indexes.
    const auto chosen = state.row.style.text.font.index;
    // The list calls this for a range of rows, so it captures copies, the palette included, rather
    // than references to this function's arguments. The second bound trims a range that runs past
    // the end: 8 to 12 with 10 families gives rows 8 and 9.
    auto rows = [families, chosen, palette, state, events](std::size_t begin, std::size_t end) {
        std::vector<ui::Element> out;
        for (std::size_t i = begin; i < end && i < families.size(); ++i) {
            const auto& name = families[i];
            const bool active = i == chosen;
            auto row = popup_menu_row("font-choice-" + std::to_string(i), name, std::nullopt,
                                      active ? std::optional(toolbar_icon(icon::kCheck, palette.accent, events.row.icons, 16))
                                             : std::nullopt,
                                      active ? button_flag::kActive : 0, palette, events.row.icons)
                           .on_click(click_runs([name, apply = style_change(state, events, [name](AnnotationStyle& s) {
                                                     // Looked up by name at the click; a name that is not
                                                     // found falls back to index 0.
                                                     s.text.font.index = annotation::find_font_family_index(name).value_or(0);
                                                 }),
                                                 run = events.row.run] {
                               // Choosing the font already in use applies nothing, yet the popup
                               // action below still runs.
                               apply();
                               if (run) run(toggle_popup_action(PopupKind::None));
                           }));
            // A family that is not scalable keeps the popup's own typeface for its row.
            if (font_is_previewable(name)) row = ui::Element(std::move(row).font_family(name));
            // The self-test scenarios find these two rows by their selectors.
            const std::string_view selector = name == "Consolas"                   ? "font-consolas"
                                              : name == text::kDefaultFontFamily ? "font-yahei"
                                                                                  : "";
            // The hook runs at paint time, after this loop has ended. The captured `selector` view
            // stays valid because it points at a string literal or at the default family's row
            // name constant, and the registry is captured by value.
            if (!selector.empty() && state.row.registry)
                row.paint_hooks.push_back([registry = state.row.registry, selector](const ui::Bounds& b, ui::Window&) {
                    record_element_centre(*registry, selector, b);
                });
            out.push_back(std::move(row).h(ui::Length::px(kFontRowHeight)));
        }
        return out;
    };
    // The column takes the full height so that the list, with `grow(1)`, can fill what the heading
    // leaves.
    return ui::div()
        .flex_col()
        .gap(4)
        .h(ui::Length::full())
        .child(ui::text(std::string(pick_ui_text("系统字体", "System font"))).text_color(ui::rgb(palette.text_muted)))
        .child(ui::uniform_list("font-choices", families.size(), std::move(rows)).grow(1));
}

ui::Element text_format_popup(const PropertyPopupState& state, const PropertyPopupEvents& events) {
    const auto& palette = theme::palette_for(state.row.light);
    const auto c = button_context(state, events, palette);
    const auto& text = state.row.style.text;
    using annotation::TextAlignment;
    // The member pointer lets one helper serve italic, underline and strikethrough, which switch
    // independently of each other.
    const auto flip = [&](bool annotation::TextStyle::*field) {
        return style_change(state, events, [field](AnnotationStyle& s) { s.text.*field = !(s.text.*field); });
    };
    // Sets a value instead of flipping one, so a click on the current alignment leaves the style
    // equal and `style_change` drops it.
    const auto align = [&](TextAlignment a) {
        return style_change(state, events, [a](AnnotationStyle& s) { s.text.alignment = a; });
    };
    std::vector<PopupPanelRow> styles{
        {"italic", std::string(pick_ui_text("斜体", "Italic")), std::nullopt, icon::kItalic, text.italic,
         flip(&annotation::TextStyle::italic)},
        {"underline", std::string(pick_ui_text("下划线", "Underline")), std::nullopt, icon::kUnderline, text.underline,
         flip(&annotation::TextStyle::underline)},
        {"strike", std::string(pick_ui_text("删除线", "Strikethrough")), std::nullopt, icon::kStrike, text.strike,
         flip(&annotation::TextStyle::strike)},
    };
    // The three active flags compare against one alignment value, so at most one button is lit.
    std::vector<PopupPanelRow> alignments{
        {"align-left", std::string(pick_ui_text("左对齐", "Align left")), std::nullopt, icon::kAlignLeft,
         text.alignment == TextAlignment::Left, align(TextAlignment::Left)},
        {"align-center", std::string(pick_ui_text("居中", "Center")), std::nullopt, icon::kAlignCenter,
         text.alignment == TextAlignment::Center, align(TextAlignment::Center)},
        {"align-right", std::string(pick_ui_text("右对齐", "Align right")), std::nullopt, icon::kAlignRight,
         text.alignment == TextAlignment::Right, align(TextAlignment::Right)},
    };
    return ui::div()
        .flex_col()
        .gap(8)
        .child(labelled_row(std::string(pick_ui_text("字形", "Style")), toolbar_popup_panel(c, std::move(styles)), palette))
        .child(labelled_row(std::string(pick_ui_text("对齐", "Align")), toolbar_popup_panel(c, std::move(alignments)), palette))
        .child(ui::text(std::string(pick_ui_text("对齐只影响多行文字。", "Alignment affects multi-line text.")))
                   .text_color(ui::rgb(palette.text_muted)));
}

// One body serves both decorations: `outline` picks the fields, ids and labels, and the click
// handlers capture it to write to the same side they were drawn from.
ui::Element text_decoration_popup(TextDecoration decoration, const PropertyPopupState& state,
                                  const PropertyPopupEvents& events) {
    const auto& palette = theme::palette_for(state.row.light);
    const auto c = button_context(state, events, palette);
    const auto& text = state.row.style.text;
    const bool outline = decoration == TextDecoration::Outline;
    const bool on = outline ? text.outline : text.background;
    const auto colour = outline ? text.outline_color : text.background_color;
    const std::string_view switch_id = outline ? "text-outline-switch" : "text-background-switch";
    auto toggle = popup_menu_row(switch_id, std::string(outline ? pick_ui_text("描边", "Outline") : pick_ui_text("底色", "Background")),
                                 toggle_switch(on, palette), std::nullopt, 0, palette, events.row.icons)
                      .on_click(click_runs(style_change(state, events, [outline](AnnotationStyle& s) {
                          // Only the flag changes; the colour stays stored and is back when the
                          // decoration is switched on again.
                          auto& flag = outline ? s.text.outline : s.text.background;
                          flag = !flag;
                      })));
    auto swatches = ui::div().flex_row().items(ui::Align::center);
    for (const auto& preset : text_decoration_colors(decoration)) {
        const auto value = preset.colour;
        // The highlight follows the stored colour alone, so a swatch is marked even while the
        // decoration is off.
        auto swatch = swatch_button(preset.id, value, colour == value, palette)
                          .on_click(click_runs(style_change(state, events, [outline, value](AnnotationStyle& s) {
                              if (outline) {
                                  s.text.outline_color = value;
                                  // Picking a colour also switches the outline on. With the
                                  // outline off and 0x161B22 stored, a click on the black swatch
                                  // therefore still changes the style.
                                  s.text.outline = true;
                              } else {
                                  s.text.background_color = value;
                                  s.text.background = true;
                              }
                          })));
        // The builder call consumes `swatches`, so its result must be stored back before the next
        // round.
        swatches = ui::Element(std::move(swatches).child(anchored(std::move(swatch), preset.id, state.row.registry)));
    }
    const std::string_view custom_id = outline ? "outline-custom" : "background-custom";
    const auto custom_tip = std::string(pick_ui_text("自定义颜色", "Custom color"));
    // Painted in the current colour, but marked active only when that colour is none of the
    // presets, so it and a preset are not lit together.
    auto custom = swatch_button(custom_id, colour, text_decoration_custom_active(decoration, colour), palette)
                      .tooltip_with([custom_tip, palette](ui::Window&) { return tooltip_text_chip(custom_tip, palette); })
                      .on_click(click_runs([open = events.open_color_picker, outline, colour] {
                          // Passes the current colour along with the target; the decoration's flag
                          // is not touched here.
                          if (open) open(outline ? ColorTarget::TextOutline : ColorTarget::TextBackground, colour);
                      }));
    swatches = ui::Element(std::move(swatches).child(anchored(std::move(custom), custom_id, state.row.registry)));
    auto column = ui::div()
                      .flex_col()
                      .gap(6)
                      .child(anchored(std::move(toggle), switch_id, state.row.registry))
                      .child(labelled_row(std::string(pick_ui_text("颜色", "Color")), std::move(swatches), palette));
    // Measured from sample labels, not from the current value, so that the buttons keep their
    // width as the number changes.
    const float number_width = measure_label_width({"99", "9.5"});
    // Captures `column` by reference and appends to it, so the calls below fix the order of the
    // rows.
    const auto value_row = [&](std::string label, ui::Element button) {
        column = ui::Element(std::move(column).child(labelled_row(std::move(label), std::move(button), palette)));
    };
    if (outline) {
        value_row(std::string(pick_ui_text("粗细", "Width")),
                  property_value_button(c, "text-outline-width", {"文字描边宽度", "Text outline width"},
                                        {text.outline_width, icon::kRadius}, format_property_number(text.outline_width),
                                        number_width, PopupKind::TextOutline));
    } else {
        // The stored fraction is shown as a rounded percentage: 0.346 becomes 34.6 and then "35%",
        // where a plain cast would give 34. The width comes from "100%", which has one digit more
        // than the two-digit values.
        value_row(std::string(pick_ui_text("不透明度", "Opacity")),
                  property_value_button(c, "text-background-alpha", {"文字背景不透明度", "Text background opacity"},
                                        {std::nullopt, icon::kOpacity},
                                        std::to_string(static_cast<int>(std::lround(text.background_opacity * 100))) + "%",
                                        measure_label_width({"100%"}), PopupKind::TextBackgroundAlpha));
        value_row(std::string(pick_ui_text("圆角", "Radius")),
                  property_value_button(c, "text-background-radius", {"文字背景圆角", "Text background radius"},
                                        {std::nullopt, icon::kRadius}, format_property_number(text.background_radius),
                                        number_width, PopupKind::TextBackgroundRadius));
    }
    return column;
}

}  // namespace brivanta::toolbar
