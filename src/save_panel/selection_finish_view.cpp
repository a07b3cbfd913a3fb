/*
 * Draws the popup that sets the finish of a selection: preset buttons, parameter and colour rows,
 * and a footer with the export size. Each render takes one snapshot of the host into a
 * FinishRailState and builds the rows from it, while clicks go back to the host through weak
 * pointers. finish_popup_sections lists the same rows as heights, so the two must change together
 * or the computed popup height no longer fits the content. Element centres are recorded under
 * their ids in a map obtained from the host.
 */
#include "save_panel/selection_finish_view.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include <fmt/format.h>

#include "save_panel/finish_widgets.hpp"
#include "selection_finish/rendering.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

using selection_finish::SelectionFinishPreset;

constexpr float kRem = 16;
// 0.375 × 16 = 6 pixels, the corner radius shared by the buttons and boxes of the popup.
constexpr float kRadius = 0.375f * kRem;
// The preset without effects. It has no parameter rows and no reset button, so both the drawing
// and the height calculation compare against it.
constexpr std::uint8_t kRaw = 0;

struct PresetButton {
    std::uint8_t preset;
    const char* id;
};
// The preset number also indexes the host's finish_looks(), so that list needs an entry for each
// number here. The id names the element and is the key under which its centre is recorded.
constexpr std::array<PresetButton, 5> kPresetButtons{{{0, "finish-look-raw"},
                                                       {1, "finish-look-round"},
                                                       {2, "finish-look-card"},
                                                       {3, "finish-look-stroke"},
                                                       {4, "finish-look-window"}}};

struct Swatch {
    const char* id;
    std::uint32_t argb;
};
// Colours are ARGB with full alpha. A swatch is marked as current only when all 32 bits match, so
// the same red, green and blue with another alpha marks none of them.
constexpr std::array<Swatch, 4> kShadowSwatches{{{"finish-shadow-black", 0xFF000000},
                                                 {"finish-shadow-white", 0xFFFFFFFF},
                                                 {"finish-shadow-blue", 0xFF4291FF},
                                                 {"finish-shadow-red", 0xFFFF5368}}};
constexpr std::array<Swatch, 4> kBorderSwatches{{{"finish-border-white", 0xFFFFFFFF},
                                                 {"finish-border-black", 0xFF000000},
                                                 {"finish-border-blue", 0xFF4291FF},
                                                 {"finish-border-red", 0xFFFF5368}}};

std::string label_of(std::uint8_t preset) { return std::string(selection_finish::selection_finish_preset_label(preset)); }
std::string pick(const char* zh, const char* en) { return std::string(settings::pick_ui_text(zh, en)); }

// Works on a copy, so the host's own style keeps its values and only the drawing sees the clamped
// ones.
SelectionFinishStyle clamped(SelectionFinishStyle style) {
    return selection_finish::copy_clamped_selection_finish_style(style);
}

// Taken once per render, so the rows of one frame agree with each other. Event handlers run later
// and must ask the host again instead of relying on this snapshot.
FinishRailState rail_state(const FinishRailHost& host) {
    return {host.finish_preset(), clamped(host.finish_style()), host.single_style(), host.finish_editable(),
            host.finish_parameters_shown()};
}

// Draws a preset's look as a small 15 × 10 picture centred on a 24 × 18 backdrop, both multiplied
// by the swatch scale. At the large scale of 1.8 that is 27 × 18 on 43.2 × 32.4. The backdrop
// follows the theme.
ui::Element preset_swatch(const SelectionFinishStyle& look, bool large, bool light) {
    const auto swatch = finish_swatch_look(look, large);
    const float s = swatch.scale;
    auto image = ui::div().size(15 * s, 10 * s).bg(ui::rgb(0x7AA0C8));
    // The result of the call is dropped here and below: the code relies on the builder changing
    // the element in place, so image stays usable until it is handed over as a child.
    if (swatch.corner_radius) std::move(image).rounded(ui::Corners::all(*swatch.corner_radius));
    if (swatch.shadow) std::move(image).shadow(*swatch.shadow);
    if (swatch.border_width > 0) {
        std::move(image).border(ui::Edges::all(swatch.border_width)).border_color(argb_color(swatch.border_color));
    }
    return ui::div()
        .size(24 * s, 18 * s)
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .rounded(ui::Corners::all(4 * s))
        .bg(light ? ui::rgb(0xEEF2F5) : ui::rgb(0x262C35))
        .child(std::move(image));
}

// A label box of the parameter and colour rows.
ui::Element row_label(std::string text, const PanelPalette& palette, float size) {
    // The fixed width with no shrinking makes the controls of different rows start at the same x,
    // however long the label is.
    return ui::div()
        .w(ui::Length::px(44))
        .h(ui::Length::px(28))
        .shrink(0)
        .items(ui::Align::center)
        .font_size(size)
        .text_color(palette.muted)
        .child(ui::text(std::move(text)).no_wrap());
}

// One label with its inline control. The control starts from a zero basis and grows, so it gets
// the width left after the 44 pixel label and the 8 pixel gap, and the zero minimum lets it become
// narrower than its content.
ui::Element parameter_row(const std::shared_ptr<FinishRailHost>& host, FinishParameterKind kind, std::string label,
                          const PanelPalette& palette, const FinishRailState& state, ui::Window& window) {
    InlineControlProps props;
    props.host = host;
    props.points = host->element_points();
    props.palette = palette;
    props.style = state.style;
    props.kind = kind;
    // Passed on to the control so that it can follow the editable state of this frame.
    props.enabled = state.editable;
    return ui::div()
        .flex_row()
        .shrink(0)
        .items(ui::Align::start)
        .gap(8)
        .child(row_label(std::move(label), palette, 11.5f))
        .child(ui::div()
                   .grow(1)
                   .shrink(1)
                   .basis(ui::Length::px(0))
                   .min_w(ui::Length::px(0))
                   .child(inline_control_element(props, host->text_fields(), window)));
}

// Part 0 edits the shadow colour and any other part the border colour. The part chooses the
// current colour, the swatch list and the ids, and goes back to the host with the click.
ui::Element color_row(const std::shared_ptr<FinishRailHost>& host, int part, const PanelPalette& palette,
                      const FinishRailState& state) {
    const std::uint32_t current = part == 0 ? state.style.shadow_color : state.style.border_color;
    const auto& swatches = part == 0 ? kShadowSwatches : kBorderSwatches;
    const auto points = host->element_points();
    // Handlers capture the host weakly: they live in the element tree and must not keep the host
    // alive. A click that comes after the host is gone does nothing.
    std::weak_ptr<FinishRailHost> weak = host;
    auto row = ui::div().flex_row().shrink(0).items(ui::Align::center).gap(6).child(
        row_label(pick("颜色", "Color"), palette, 11));
    for (const auto& swatch : swatches) {
        auto element = finish_color_swatch(swatch.id, swatch.argb, swatch.argb == current, palette)
                           .on_click([weak, part, argb = swatch.argb](const ui::MouseUpEvent&, ui::EventContext&) {
                               // Editability is asked again at the click, because it may have
                               // changed since the row was drawn.
                               if (auto h = weak.lock(); h && h->finish_editable()) h->set_finish_color(part, argb);
                           });
        std::move(row).child(record_element_center(std::move(element), swatch.id, points));
    }
    // The custom button shows the current colour even when that is one of the fixed swatches, and
    // its id differs by part so that the two rows can be told apart.
    const char* custom_id = part == 0 ? "finish-shadow-custom" : "finish-border-custom";
    auto custom = ui::div()
                      .id_as(custom_id)
                      .flex_row()
                      .items(ui::Align::center)
                      .gap(5)
                      .h(ui::Length::px(28))
                      .padding(ui::Edges::xy(7, 0))
                      .rounded(ui::Corners::all(kRadius))
                      .border(ui::Edges::all(1))
                      .border_color(palette.border)
                      .font_size(10)
                      .cursor(ui::CursorKind::pointing_hand)
                      .hover_bg(palette.hover_background)
                      .child(ui::div().size(10, 10).rounded(ui::Corners::all(0.25f * kRem)).bg(argb_color(current)))
                      .child(ui::text(finish_custom_color_text(current)).no_wrap())
                      .on_click([weak, part, current](const ui::MouseUpEvent&, ui::EventContext& context) {
                          if (auto h = weak.lock(); h && h->finish_editable())
                              h->open_finish_color_dialog(part == 0 ? 4 : 3, current, context.window());
                      });
    return std::move(row).child(record_element_center(std::move(custom), custom_id, points));
}

ui::Element side_row(const std::shared_ptr<FinishRailHost>& host, const PanelPalette& palette,
                     const FinishRailState& state) {
    std::weak_ptr<FinishRailHost> weak = host;
    // Builds one of the two side buttons. The style holds the side as a number, 1 for inside and 0
    // for outside, so the flag is converted before the comparison.
    auto option = [&](const char* id, const char* zh, const char* en, bool inside) {
        auto button = finish_option_button(id, pick(zh, en), state.style.border_inside == (inside ? 1 : 0), palette)
                          .on_click([weak, inside](const ui::MouseUpEvent&, ui::EventContext&) {
                              if (auto h = weak.lock()) h->set_finish_border_side(inside);
                          });
        // Overrides the height that the shared option button comes with. With the 2 pixels of
        // padding above and below, the track is 26 high and fits the 28 pixel row that
        // finish_popup_sections counts.
        button.style.height = ui::Length::px(22);
        return record_element_center(std::move(button), id, host->element_points());
    };
    return ui::div()
        .flex_row()
        .shrink(0)
        .items(ui::Align::center)
        .gap(8)
        .child(row_label(pick("位置", "Side"), palette, 11.5f))
        .child(ui::div()
                   .flex_row()
                   .shrink(0)
                   .gap(2)
                   .p(2)
                   .rounded(ui::Corners::all(kRadius))
                   .bg(palette.hover_background)
                   .child(option("finish-border-outside", "外侧", "Outside", false))
                   .child(option("finish-border-inside", "内侧", "Inside", true)));
}

// The row of preset buttons. Each has a zero basis and the same growth, so they share the width
// equally whatever the length of their labels.
ui::Element preset_row(const std::shared_ptr<FinishRailHost>& host, const PanelPalette& palette,
                       const FinishRailState& state, bool light) {
    const auto looks = host->finish_looks();
    std::weak_ptr<FinishRailHost> weak = host;
    auto row = ui::div().flex_row().shrink(0).gap(4);
    for (const auto& button : kPresetButtons) {
        const bool current = button.preset == state.preset;
        auto element = ui::div()
                           .id_as(button.id)
                           .flex_col()
                           .grow(1)
                           .basis(ui::Length::px(0))
                           .min_w(ui::Length::px(0))
                           .h(ui::Length::px(64))
                           .items(ui::Align::center)
                           .justify(ui::Justify::center)
                           .gap(4)
                           .rounded(ui::Corners::all(kRadius))
                           .font_size(11.5f)
                           .text_color(current ? palette.accent : palette.muted)
                           .child(preset_swatch(looks[button.preset], true, light))
                           .child(ui::text(label_of(button.preset)).no_wrap())
                           .on_hover([weak, preset = button.preset](bool hovered, ui::Window&) {
                               // Both entering and leaving are reported, with the preset they
                               // belong to, so the host can tell which button a leave refers to.
                               if (auto h = weak.lock()) h->set_finish_hover_preset(preset, hovered);
                           })
                           .on_click([weak, preset = button.preset](const ui::MouseUpEvent&, ui::EventContext&) {
                               if (auto h = weak.lock(); h && h->finish_editable()) h->select_finish_preset(preset);
                           })
                           .on(ui::EventType::scroll_wheel, [weak](const ui::InputEvent& event, ui::EventContext& context) {
                               // The wheel steps through the presets. Propagation is stopped even
                               // if the host is gone, since the row sits in a scroll area that
                               // would otherwise scroll on the same event.
                               if (auto h = weak.lock()) h->step_finish_preset_by_wheel(std::get<ui::ScrollWheelEvent>(event));
                               context.stop_propagation();
                           });
        if (current) std::move(element).bg(palette.accent_background).border(ui::Edges::all(1)).border_color(palette.accent);
        // When editing is off the buttons fade and lose the pointer and hover look, the current
        // one included. The click handler makes its own check, so this part is only appearance.
        if (!state.editable) std::move(element).opacity(0.4f);
        else if (!current) std::move(element).cursor(ui::CursorKind::pointing_hand).hover_bg(palette.hover_background);
        std::move(row).child(record_element_center(std::move(element), button.id, host->element_points()));
    }
    return row;
}

}  // namespace

std::vector<float> finish_popup_sections(const FinishRailState& state) {
    std::vector<float> sections;
    if (!state.single_style) sections.push_back(64);
    if (state.parameters_shown) {
        if (!state.single_style) sections.insert(sections.end(), {1, 20});
        if (state.preset != kRaw) {
            sections.insert(sections.end(), {36, 36});
            if (state.style.shadow) sections.insert(sections.end(), {36, 28});
            sections.push_back(36);
            if (state.style.border) sections.insert(sections.end(), {28, 28});
        } else {
            sections.push_back(40);
        }
    }
    // The notice comes last and adds 32, plus the gap of 6 before it, to the popup's height.
    if (!state.editable) sections.push_back(32);
    return sections;
}

float finish_popup_content_height(const FinishRailState& state) {
    const auto sections = finish_popup_sections(state);
    // One gap of 6 between neighbouring sections, the gap of the scroll area. The list can be
    // empty, for a single style with its parameters hidden, and then size() − 1 would wrap round
    // to a huge number.
    const float gaps = sections.empty() ? 0.0f : 6.0f * static_cast<float>(sections.size() - 1);
    // 36 is the header, 20 the scroll area's padding of 8 and 12, and 45 the footer with its
    // button: 28, twice 8 and a 1 pixel border. With all presets, parameters, shadow and border
    // shown, the ten sections sum to 313, the gaps add 54 and the constants 117, which makes 484.
    return std::accumulate(sections.begin(), sections.end(), 0.0f) + gaps + 36 + 20 + 45 + 16;
}

// The size comes from the planned output, which can differ from the selection's. If no plan can be
// made, the given width and height are shown unchanged.
std::string finish_export_size_text(SelectionFinishStyle effective, std::uint32_t width, std::uint32_t height) {
    if (auto plan = selection_finish::plan_selection_finish_output(effective, width, height)) {
        return fmt::format("{} × {}", plan->output_width, plan->output_height);
    }
    return fmt::format("{} × {}", width, height);
}

std::string finish_adjust_line(std::uint8_t preset) {
    const std::string label = label_of(preset);
    return settings::ui_language_is_english() ? "Adjust " + label : "调整“" + label + "”";
}

std::string rail_hint_text(std::uint8_t preset) {
    const std::string label = label_of(preset);
    return settings::ui_language_is_english() ? "Restore " + label + " to its default look"
                                              : "把“" + label + "”恢复为出厂外观";
}

// The mask drops the alpha and the format pads to six digits: 0xFF4291FF becomes #4291FF and
// 0xFF00000A becomes #00000A.
std::string finish_custom_color_text(std::uint32_t argb) { return fmt::format("#{:06X}", argb & 0xFFFFFFu); }

// Reduces a full-size look to what a tiny swatch can show. Lengths are scaled down and held
// between limits so that an effect neither vanishes nor swallows the picture; an effect that is
// off leaves its field unset.
FinishSwatchLook finish_swatch_look(const SelectionFinishStyle& look, bool large) {
    FinishSwatchLook swatch;
    const float s = large ? 1.8f : 1.0f;
    swatch.scale = s;
    // At scale 1 a radius of 12 gives 3, a radius of 40 would give 10 and is cut to 5, and a
    // radius of 0 with corners on still gives 1.5.
    if (look.corner) swatch.corner_radius = std::min(5 * s, std::max(1.5f * s, look.corner_radius * 0.25f * s));
    if ((look.shadow_color >> 24) != 0 && look.shadow_blur > 0 && look.shadow && look.shadow_opacity > 0) {
        ui::Rgba colour = argb_color(look.shadow_color);
        // The opacity replaces the colour's own alpha and is raised by 0.3 so the shadow shows at
        // this size: 0.35 becomes 0.65, or 166 of 255. The limit of 0.95 gives 242.
        colour.a = static_cast<std::uint8_t>(std::lround(std::min(look.shadow_opacity + 0.3f, 0.95f) * 255.0f));
        // At scale 1 a blur of 20 gives 3.6; the limits are 2 and 5 and grow with the scale, to
        // 3.6 and 9 for a large swatch.
        swatch.shadow = ui::BoxShadow{colour, {0, 1.2f * s}, std::min(5 * s, std::max(2 * s, look.shadow_blur * 0.18f * s)), 0};
    }
    if ((look.border_color >> 24) != 0 && look.border_thickness > 0 && look.border) {
        // The border is not scaled like the other lengths: it is 2 pixels for a large swatch of a
        // thickness of 3 or more, and 1 otherwise.
        swatch.border_width = large && look.border_thickness >= 3 ? 2.0f : 1.0f;
        swatch.border_color = look.border_color;
    }
    return swatch;
}

// The top and bottom points lie 2 pixels inside the left corners, so they still fall within the
// area. For bounds from 0, 0 to 400, 300 they are 2, 2 and 2, 298.
ElementPoints finish_popup_scroll_points(const ui::Bounds& b) {
    return {{"finish-popup-scroll", b.center()},
            {"finish-popup-scroll-top", {b.left() + 2, b.top() + 2}},
            {"finish-popup-scroll-bottom", {b.left() + 2, b.bottom() - 2}}};
}

// Builds the popup as a column of a fixed header, a body that takes the remaining height and
// scrolls, and a fixed footer. The width and height are those of the selection and serve only the
// export size; the popup itself fills the space it is given.
ui::Element render_selection_finish_popup(const std::shared_ptr<FinishRailHost>& host, std::uint32_t width,
                                          std::uint32_t height, ui::Window& window) {
    const auto state = rail_state(*host);
    const bool light = host->light_theme();
    const auto palette = panel_palette(light);
    const auto points = host->element_points();
    std::weak_ptr<FinishRailHost> weak = host;

    auto header_left = ui::div().flex_row().items(ui::Align::center).gap(8);
    // For a single style the header shows that preset's swatch and name, because the preset row
    // below is left out.
    if (state.single_style) {
        std::move(header_left)
            .child(preset_swatch(host->finish_looks()[state.preset], false, light))
            .child(ui::text(label_of(state.preset)).font_size(13).font_weight(ui::FontWeight::semibold));
        if (state.preset != kRaw) {
            std::move(header_left).child(ui::text(pick("只改这个样式", "This style only")).font_size(11).text_color(palette.muted));
        }
    } else {
        std::move(header_left)
            .child(ui::text(pick("选区外观", "Selection style")).font_size(13).font_weight(ui::FontWeight::semibold))
            .child(ui::text(pick("悬停预览 · 单击应用", "Hover to preview")).font_size(11).text_color(palette.muted));
    }
    auto close = ui::div()
                     .id_as("finish-close")
                     .size(28, 28)
                     .rounded(ui::Corners::all(kRadius))
                     .items(ui::Align::center)
                     .justify(ui::Justify::center)
                     .cursor(ui::CursorKind::pointing_hand)
                     .hover_bg(palette.hover_background)
                     .text_color(palette.muted)
                     .child(ui::text("✕"))
                     .on_click([weak](const ui::MouseUpEvent&, ui::EventContext& context) {
                         if (auto h = weak.lock()) h->close_finish_popup(context.window());
                     });
    auto header = ui::div()
                      .flex_row()
                      .shrink(0)
                      .h(ui::Length::px(36))
                      .items(ui::Align::center)
                      .justify(ui::Justify::space_between)
                      .padding({0, 4, 0, 0.75f * kRem})
                      .child(std::move(header_left))
                      .child(record_element_center(std::move(close), "finish-close", points));

    // The zero basis and minimum height let this area be smaller than its rows. Without them the
    // content would set the height and push the footer out instead of scrolling.
    auto scroll = ui::div()
                      .id_as("finish-popup-scroll")
                      .flex_col()
                      .w(ui::Length::full())
                      .h(ui::Length::full())
                      .grow(1)
                      .basis(ui::Length::px(0))
                      .min_h(ui::Length::px(0))
                      .overflow_y_scroll()
                      .padding({8, 0.75f * kRem, 12, 0.75f * kRem})
                      .gap(6);
    // From here to the notice, rows are added in the order and under the conditions of
    // finish_popup_sections; a row added or resized here needs the same change there.
    if (!state.single_style) std::move(scroll).child(preset_row(host, palette, state, light));
    if (!state.single_style && state.parameters_shown) {
        std::move(scroll)
            .child(ui::div().shrink(0).h(ui::Length::px(1)).bg(palette.border))
            .child(ui::div().shrink(0).h(ui::Length::px(20)).items(ui::Align::center).font_size(11.5f)
                       .font_weight(ui::FontWeight::medium).child(ui::text(finish_adjust_line(state.preset))));
    }
    if (state.parameters_shown && state.preset != kRaw) {
        std::move(scroll)
            .child(parameter_row(host, FinishParameterKind::CornerRadius, pick("圆角", "Corners"), palette, state, window))
            .child(parameter_row(host, FinishParameterKind::ShadowBlur, pick("阴影", "Shadow"), palette, state, window));
        // Opacity and colour appear only while the shadow is on. The blur row above stays in
        // either case, and so does the thickness row for the border.
        if (state.style.shadow) {
            std::move(scroll)
                .child(parameter_row(host, FinishParameterKind::ShadowOpacity, pick("浓度", "Opacity"), palette, state, window))
                .child(color_row(host, 0, palette, state));
        }
        std::move(scroll).child(
            parameter_row(host, FinishParameterKind::BorderThickness, pick("边框", "Border"), palette, state, window));
        if (state.style.border) std::move(scroll).child(side_row(host, palette, state)).child(color_row(host, 1, palette, state));
    } else if (state.parameters_shown) {
        std::move(scroll).child(ui::div().shrink(0).h(ui::Length::px(40)).font_size(11.5f).text_color(palette.muted).child(
            ui::text(pick("原样不加任何效果。要圆角、阴影或边框，先选其它样式，或直接拖选区角上的菱形。",
                          "Plain adds no effects. Pick another style, or drag a corner diamond on the selection."))));
    }
    if (!state.editable) {
        std::move(scroll).child(ui::div().shrink(0).font_size(11).text_color(palette.muted).child(
            ui::text(pick("请先结束当前编辑；套索选区不支持这些效果",
                          "Finish the edit first; lasso selections do not support these effects"))));
    }

    // The footer is outside the scroll area and does not shrink, so the export size stays visible.
    // It is computed from the host's effective style, not from the style in the snapshot that the
    // rows show.
    auto size_row = ui::div()
                        .flex_row()
                        .shrink(0)
                        .items(ui::Align::center)
                        .justify(ui::Justify::space_between)
                        .padding(ui::Edges::xy(0.75f * kRem, 0.5f * kRem))
                        .border({1, 0, 0, 0})
                        .border_color(palette.border)
                        .child(ui::div()
                                   .flex_row()
                                   .items(ui::Align::center)
                                   .gap(6)
                                   .font_size(11.5f)
                                   .child(ui::text(pick("导出尺寸", "Export size")).text_color(palette.muted))
                                   .child(ui::text(finish_export_size_text(host->effective_finish_style(), width, height))
                                              .font_weight(ui::FontWeight::semibold)));
    if (state.preset != kRaw && state.parameters_shown) {
        // Built now and copied into the tooltip's closure together with the palette, since the
        // tooltip is made after this function has returned.
        const std::string hint = rail_hint_text(state.preset);
        auto reset = ui::div()
                         .id_as("finish-reset")
                         .flex_row()
                         .h(ui::Length::px(28))
                         .padding(ui::Edges::xy(0.5f * kRem, 0))
                         .rounded(ui::Corners::all(kRadius))
                         .items(ui::Align::center)
                         .cursor(ui::CursorKind::pointing_hand)
                         .font_size(11)
                         .text_color(palette.muted)
                         .hover_bg(palette.hover_background)
                         .child(ui::text(pick("恢复默认", "Reset")).no_wrap())
                         .tooltip_with([hint, palette](ui::Window&) {
                             return ui::div()
                                 .padding(ui::Edges::xy(0.75f * kRem, 0.5f * kRem))
                                 .rounded(ui::Corners::all(kRadius))
                                 .bg(palette.window_background)
                                 .text_color(palette.text)
                                 .font_size(11)
                                 .shadow({ui::Rgba{0, 0, 0, 26}, {0, 10}, 15, -3})
                                 .shadow({ui::Rgba{0, 0, 0, 26}, {0, 4}, 6, -4})
                                 .child(ui::text(hint));
                         })
                         .on_click([weak](const ui::MouseUpEvent&, ui::EventContext&) {
                             if (auto h = weak.lock(); h && h->finish_editable()) h->reset_finish_preset();
                         });
        std::move(size_row).child(record_element_center(std::move(reset), "finish-reset", points));
    }

    // Clips the scroll area to the space between header and footer.
    auto body = ui::div()
                    .flex_col()
                    .grow(1)
                    .shrink(1)
                    .basis(ui::Length::px(0))
                    .min_h(ui::Length::px(0))
                    .overflow_hidden()
                    .child(std::move(scroll))
                    // The scroll points are taken from the body's bounds, which a covering canvas would have;
                    // a canvas over the body would take the pointer from the controls under it.
                    .on_paint([points](const ui::Bounds& bounds, ui::Window&) {
                        // Bounds are known only at painting, so the points are written then,
                        // replacing those of the previous frame. The closure shares the map and
                        // does not need the host.
                        for (const auto& [id, at] : finish_popup_scroll_points(bounds)) (*points)[id] = at;
                    });
    // The outer frame clips its children to the rounded corners. At painting it records its centre
    // under two keys, its own id and toolbar-popup, so a lookup by either finds the same point.
    auto panel = ui::div()
                     .id_as("finish-popup")
                     .flex_col()
                     .w(ui::Length::full())
                     .h(ui::Length::full())
                     .overflow_hidden()
                     .rounded(ui::Corners::all(8))
                     .border(ui::Edges::all(1))
                     .border_color(palette.border)
                     .bg(palette.window_background)
                     .text_color(palette.text)
                     .child(std::move(header))
                     .child(std::move(body))
                     .child(std::move(size_row))
                     .on_paint([points](const ui::Bounds& bounds, ui::Window&) {
                         (*points)["finish-popup"] = bounds.center();
                         (*points)["toolbar-popup"] = bounds.center();
                     });
    return panel;
}

}  // namespace brivanta::save_panel
