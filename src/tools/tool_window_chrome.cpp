/*
 * Builds the parts of the tool windows' look from a palette and the caller's texts, holding no
 * state between calls. Small private helpers give choice groups and steppers a common frame, and
 * larger builders are composed from smaller ones: the signed stepper is a label row holding a
 * stepper, which holds two step buttons. Each builder returns an element by value, which the
 * caller may extend with further children. Clicks travel the other way, through handlers copied
 * into the enabled buttons, and the caller must rebuild the elements to show a new value.
 */
#include "tools/tool_window_chrome.hpp"

#include <fmt/format.h>

#include "toolbar/theme.hpp"

namespace brivanta::tools {

namespace {

// Base length for gaps, paddings and corner radii, written as multiples: 1.25 gives 20, 0.5 gives
// 8 and 0.375 gives 6.
constexpr float kRem = 16;
constexpr float kDisabledOpacity = 0.45F;

ui::Element choice_button(std::string id, std::string label, bool chosen, bool enabled, const ToolWindowPalette& p) {
    auto button = ui::div().id_as(std::move(id)).shrink(0).padding(ui::Edges::xy(10, 4)).rounded(ui::Corners::all(0.375F * kRem))
                      .font_size(13).text_color(ui::rgb(p.text))
                      .child(ui::div().no_wrap(false).child(ui::text(std::move(label))));
    // Each builder call consumes the element and returns it, so the result has to be assigned back
    // or the styling is lost.
    if (chosen) button = std::move(button).bg(ui::rgb(p.selected_background)).font_weight(ui::FontWeight::semibold);
    // Returns before the hover colour and hand cursor are set, so a disabled button gives no sign
    // of being clickable. The chosen background is already applied and stays visible, only faded.
    if (!enabled) return std::move(button).opacity(kDisabledOpacity);
    return std::move(button).hover_bg(ui::rgb(p.hover)).cursor(ui::CursorKind::pointing_hand);
}

// Choice groups pass true for wrap, so that many or long labels continue on a further line; a
// stepper passes false to keep its buttons beside the value.
ui::Element panel_frame(const ToolWindowPalette& p, bool wrap) {
    auto frame = ui::div().flex_row().shrink(0).items(ui::Align::center).gap(2).p(3).rounded(ui::Corners::all(0.5F * kRem))
                     .border(ui::Edges::all(1)).border_color(ui::rgb(p.border)).bg(ui::rgb(p.subtle_background));
    return wrap ? std::move(frame).flex_wrap() : std::move(frame);
}

}  // namespace

// The values are positional and follow the field order of ToolWindowPalette, so the ninth,
// 0x374351 in the light set, is the text colour. All fields have the same type: a field inserted
// or moved in the struct shifts the colours without a compile error unless both lists change with
// it.
ToolWindowPalette tool_window_palette(bool light) {
    if (light) {
        return {0xF3F6F9, 0xFFFFFF, 0xFFFFFF, 0xE3E8ED, 0xEEF2F5, 0xE9EEF2, 0xFFFFFF,
                0xFAFCFE, 0x374351, 0x667482, 0xDCE3E9, 0xEAF0F3, 0x126D4E, 0xC62828};
    }
    return {0x171B21, 0x20262E, 0x37404B, 0x2F3741, 0x191D23, 0x1F252C, 0x0D1F18,
            0x1D222A, 0xD9E2E9, 0x8997A6, 0x3D4651, 0x303A45, 0x40CE9D, 0xFF737F};
}

ToolWindowPalette fill_tool_window_palette(ui::App& app) { return tool_window_palette(theme::theme_is_light(app)); }

ui::Element build_tool_window_root(const ToolWindowPalette& p) {
    return ui::div().w(ui::Length::full()).h(ui::Length::full()).flex_col().bg(ui::rgb(p.window_background))
        .text_color(ui::rgb(p.text)).font_family("Microsoft YaHei UI").font_size(14);
}

// The width stays at 312 because shrinking is off, and content taller than the window scrolls
// inside the sidebar.
ui::Element build_tool_sidebar(std::string id, const ToolWindowPalette& p) {
    return ui::div().id_as(std::move(id)).w(ui::Length::px(312)).h(ui::Length::full()).shrink(0).overflow_y_scroll().flex_col()
        .gap(1.25F * kRem).p(1.25F * kRem).border(ui::Edges{0, 1, 0, 0}).border_color(ui::rgb(p.border)).bg(ui::rgb(p.panel));
}

// Sets no width, height or growth, so the caller decides how much room the stage takes.
ui::Element build_tool_preview_stage(const ToolWindowPalette& p) {
    return ui::div().flex_col().items(ui::Align::center).justify(ui::Justify::center).overflow_hidden()
        .rounded(ui::Corners::all(0.5F * kRem)).border(ui::Edges::all(1)).border_color(ui::rgb(p.border)).bg(ui::rgb(p.subtle_background));
}

ui::Element build_tool_placeholder(toolbar::ToolbarIcon icon, std::string text, const ToolWindowPalette& p) {
    return ui::div().flex_col().items(ui::Align::center).gap(0.75F * kRem).padding(ui::Edges::xy(1.5F * kRem, 0))
        .child(toolbar::toolbar_icon(icon, p.faint, toolbar::embedded_icons(), 44))
        .child(ui::div().font_size(13).text_color(ui::rgb(p.secondary_text)).child(ui::text(std::move(text))));
}

ui::Element build_tool_numbered_row(std::string id, std::size_t number, ui::Element leading, std::string title,
                                    std::optional<std::string> subtitle, const ToolWindowPalette& p) {
    // The zero minimum width lets this column become narrower than its text; without it a long
    // title would push the row wider instead of being cut. The number and this column differ on
    // purpose: the number never shrinks.
    ui::Element text = ui::div().flex_col().grow(1).shrink(1).min_w(ui::Length::px(0))
                           .child(ui::div().font_size(13).child(ui::text(std::move(title)).no_wrap()));
    // An absent subtitle adds no second line, so the title alone is centred in the row. An empty
    // string is still present and adds a line.
    if (subtitle) {
        text = std::move(text).child(
            ui::div().font_size(11).text_color(ui::rgb(p.secondary_text)).child(ui::text(std::move(*subtitle)).no_wrap()));
    }
    return ui::div().id_as(std::move(id)).flex_row().items(ui::Align::center).gap(0.5F * kRem).min_h(ui::Length::px(40))
        .padding(ui::Edges::xy(0.5F * kRem, 0)).rounded(ui::Corners::all(0.375F * kRem)).hover_bg(ui::rgb(p.row_hover))
        .child(ui::div().min_w(ui::Length::px(22)).shrink(0).font_size(12).text_color(ui::rgb(p.secondary_text))
                   .child(ui::text(std::to_string(number))))
        .child(std::move(leading))
        .child(std::move(text));
}

// Labels share a minimum width of 64, so the controls of stacked rows line up as long as no label
// is wider. The control itself is added by the caller as the next child.
ui::Element build_tool_label_row(std::string label, const ToolWindowPalette& p) {
    return ui::div().flex_row().items(ui::Align::center).gap(0.75F * kRem).min_h(ui::Length::px(36)).child(
        ui::div().min_w(ui::Length::px(64)).shrink(0).no_wrap(false).font_size(13).text_color(ui::rgb(p.secondary_text))
            .child(ui::text(std::move(label))));
}

ui::Element build_tool_title_text(std::string text, const ToolWindowPalette& p) {
    return ui::div().font_size(12).font_weight(ui::FontWeight::semibold).text_color(ui::rgb(p.secondary_text)).child(ui::text(std::move(text)));
}

// Returns a column with the title as its first child; the group's controls are appended to it and
// stack below with a gap of 8.
ui::Element build_tool_group_title(std::string title, const ToolWindowPalette& p) {
    return ui::div().flex_col().gap(0.5F * kRem).child(build_tool_title_text(std::move(title), p));
}

ui::Element build_tool_hint_text(std::string text, const ToolWindowPalette& p) {
    return ui::div().font_size(12).line_height(18).text_color(ui::rgb(p.secondary_text)).child(ui::text(std::move(text)));
}

ui::Element build_tool_caption_row(const ToolWindowPalette& p) {
    return ui::div().shrink(0).h(ui::Length::px(36)).flex_row().items(ui::Align::center).gap(0.5F * kRem).font_size(12)
        .text_color(ui::rgb(p.secondary_text));
}

ui::Element build_tool_status_bar(std::string message, ToolStatusKind kind, std::vector<ui::Element> actions,
                                  const ToolWindowPalette& p) {
    // Working and Done share the accent colour, so only the message tells them apart. Error
    // colours both the dot and the message.
    const std::uint32_t dot = kind == ToolStatusKind::Idle ? p.faint : kind == ToolStatusKind::Error ? p.danger : p.accent;
    return ui::div().shrink(0).flex_row().items(ui::Align::center).gap(0.75F * kRem).padding(ui::Edges::xy(1.25F * kRem, 0.75F * kRem))
        .border(ui::Edges{1, 0, 0, 0}).border_color(ui::rgb(p.border)).bg(ui::rgb(p.panel))
        .child(ui::div().grow(1).min_w(ui::Length::px(0)).flex_row().items(ui::Align::center).gap(0.5F * kRem)
                   .child(ui::div().size(7, 7).shrink(0).rounded(ui::Corners::all(3.5F)).bg(ui::rgb(dot)))
                   .child(ui::div().min_w(ui::Length::px(0)).no_wrap().font_size(12)
                              .text_color(ui::rgb(kind == ToolStatusKind::Error ? p.danger : p.secondary_text)).child(ui::text(std::move(message)))))
        .child(ui::div().shrink(0).flex_row().gap(0.5F * kRem).children_from(std::move(actions)));
}

// Element ids are the prefix plus the index, such as "format0" and "format1" for "format", so two
// groups in one window need different prefixes. With no selection, or one past the last label, no
// button is drawn chosen.
ui::Element build_tool_choice_group(const std::string& prefix, const std::vector<std::string>& labels,
                                    std::optional<std::size_t> selected, bool enabled, const ToolWindowPalette& p,
                                    ToolChoiceHandler on_select) {
    auto frame = panel_frame(p, true);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto button = choice_button(prefix + std::to_string(i), labels[i], selected == i, enabled, p);
        if (enabled) {
            // The handler is captured by copy because the click comes after this function has
            // returned. Clicking the chosen button calls it too, and an empty handler would throw
            // on the click.
            button = std::move(button).on_click([on_select, i](const ui::MouseUpEvent&, ui::EventContext& cx) { on_select(i, cx); });
        }
        frame = std::move(frame).child(std::move(button));
    }
    return frame;
}

// Any index other than 0 draws "+". No click is attached here, so the button does nothing until
// the caller adds one.
ui::Element build_tool_step_button(const std::string& prefix, int index, bool enabled, const ToolWindowPalette& p) {
    auto button = ui::div().id_as(prefix + std::to_string(index)).size(28, 28).shrink(0).flex_row().items(ui::Align::center)
                      .justify(ui::Justify::center).rounded(ui::Corners::all(0.375F * kRem)).font_size(15)
                      .child(ui::text(index == 0 ? "\u2212" : "+"));
    if (!enabled) return std::move(button).text_color(ui::rgb(p.faint));
    return std::move(button).text_color(ui::rgb(p.text)).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(p.hover));
}

ui::Element build_tool_stepper(const std::string& id, std::string value, bool minus_enabled, bool plus_enabled,
                               const ToolWindowPalette& p, ToolStepHandler on_step) {
    // The outer lambda may capture by reference since it runs only within this call; the click
    // handler outlives the call and therefore copies on_step and index.
    const auto step = [&](int index, bool enabled) {
        auto button = build_tool_step_button(id, index, enabled, p);
        if (!enabled) return button;
        return std::move(button).on_click([on_step, index](const ui::MouseUpEvent&, ui::EventContext& cx) { on_step(index == 0 ? -1 : 1, cx); });
    };
    return panel_frame(p, false)
        .child(step(0, minus_enabled))
        .child(ui::div().min_w(ui::Length::px(56)).padding(ui::Edges::xy(0.5F * kRem, 0)).flex_row().justify(ui::Justify::center)
                   .font_size(13).font_weight(ui::FontWeight::semibold).child(ui::text(std::move(value))))
        .child(step(1, plus_enabled));
}

std::string signed_step_text(std::int16_t value) { return fmt::format("{:+}", value); }

ui::Element build_tool_signed_stepper(const std::string& id, std::string label, std::int16_t value, bool enabled,
                                      const ToolWindowPalette& p, ToolStepHandler on_step) {
    // The bounds leave room for one more step of 1: at 99 "+" still works and leads to 100, where
    // it goes off while "−" stays on. The value is not clamped here, so 120 would be shown as
    // "+120" with "+" disabled.
    return build_tool_label_row(std::move(label), p)
        .child(build_tool_stepper(id, signed_step_text(value), enabled && value >= -99, enabled && value <= 99, p, std::move(on_step)));
}

}  // namespace brivanta::tools
