/*
 * Builds the styled elements that toolbars, menus, tooltips and dialogs are put together from.
 * Each builder starts from a box with fixed measures, picks palette colours by the state passed
 * in, adds its children and returns the element by value. State arrives as booleans or as a word
 * of button_flag bits, and each builder decides which bit wins when several are set. Nothing is
 * remembered between calls, so a change of state shows once the caller builds the element again.
 */
#include "toolbar/ui_kit.hpp"

#include <array>
#include <cmath>

namespace brivanta::toolbar {
namespace {

using namespace button_flag;

// For palette words without an alpha byte. The palette's danger_soft and swatch_outline carry
// alpha and go through rgba_word instead.
ui::Rgba rgb_word(std::uint32_t word) { return ui::rgb(word); }

// Black at alpha 0x1A, which is 26 of 255 or about 10 %, moved down by y with no sideways offset.
ui::BoxShadow shadow(float y, float blur, float spread) { return {ui::rgba(0x0000001A), {0, y}, blur, spread}; }

// Two layers, the lower and wider one first. The negative spreads pull each layer in, so that it
// shows mostly below the element.
ui::Element medium_shadow(ui::Element e) {
    return std::move(e).shadow(shadow(4, 6, -1)).shadow(shadow(2, 4, -2));
}

// Expects a mask of one bit; with several bits it would be true as soon as one of them is set.
bool has(std::uint32_t flags, std::uint32_t bit) { return (flags & bit) != 0; }

ui::Element icon_at(ToolbarIcon icon, std::uint32_t rgb, const IconSource& icons, float size) {
    return toolbar_icon(icon, rgb, icons, size);
}

}  // namespace

ui::Rgba rgba_word(std::uint32_t word) { return ui::rgba(word); }

// The handler owns its copy of the function. The check happens at click time, because calling an
// empty std::function throws.
ui::ClickHandler click_runs(std::function<void()> f) {
    return [f = std::move(f)](const ui::MouseUpEvent&, ui::EventContext&) {
        if (f) f();
    };
}

ui::Element tooltip_text_chip(std::string_view text, const ThemePalette& palette) {
    // Without a separator split is npos, so the first child takes the whole text and the muted
    // second child is left out.
    const auto split = text.find(" · ");
    auto chip = ui::div()
                    .flex_row()
                    .items(ui::Align::center)
                    .gap(6)
                    .padding(ui::Edges::xy(8, 5))
                    .rounded(ui::Corners::all(6))
                    .bg(rgb_word(palette.surface))
                    .border(ui::Edges::all(1))
                    .border_color(rgb_word(palette.border))
                    .font_size(12)
                    .text_color(rgb_word(palette.text_primary))
                    .child(ui::text(std::string(text.substr(0, split))).no_wrap(false));
    if (split != std::string_view::npos)
        chip = ui::Element(std::move(chip).child(
            ui::text(std::string(text.substr(split + 3))).no_wrap(false).text_color(rgb_word(palette.text_muted))));
    return medium_shadow(std::move(chip));
}

// The title row spreads its children, which puts the shortcut at the far end from the title. The
// description goes on a line of its own below, and an absent shortcut or description adds no
// child, so it leaves no gap.
ui::Element tooltip_card(const RichTooltip& tip, const ThemePalette& palette) {
    auto first = ui::div().flex_row().items(ui::Align::center).justify(ui::Justify::space_between).gap(10).child(
        ui::text(tip.title));
    if (tip.shortcut)
        first = ui::Element(std::move(first).child(ui::text(*tip.shortcut).font_size(11).text_color(rgb_word(palette.tooltip_muted))));
    auto card = ui::div()
                    .flex_col()
                    .gap(3)
                    .max_w(ui::Length::px(260))
                    .padding(ui::Edges::xy(8, 5))
                    .rounded(ui::Corners::all(6))
                    .bg(rgb_word(palette.tooltip_background))
                    .font_size(12)
                    .line_height(16)
                    .text_color(rgb_word(palette.tooltip_text))
                    .child(std::move(first));
    if (tip.description)
        card = ui::Element(std::move(card).child(
            ui::text(*tip.description).font_size(11.5f).text_color(rgb_word(palette.tooltip_muted))));
    return medium_shadow(std::move(card));
}

ui::Element section_header_label(std::string text, const ThemePalette& palette) {
    return ui::div()
        .h(ui::Length::px(24))
        .padding({0, 8, 4, 8})
        .items(ui::Align::end)
        .font_size(11)
        .font_weight(ui::FontWeight::medium)
        .text_color(rgb_word(palette.text_muted))
        .child(ui::text(std::move(text)));
}

// The upright line between items in a row, with both measures fixed. menu_divider is the lying
// counterpart and sets only its height, leaving the width to the layout.
ui::Element toolbar_separator(const ThemePalette& palette) {
    return ui::div().size(1, 18).margin({0, 4, 0, 4}).bg(rgb_word(palette.border));
}

ui::Element menu_divider(const ThemePalette& palette) {
    return ui::div().h(ui::Length::px(1)).margin({3, 6, 3, 6}).bg(rgb_word(palette.border));
}

// The knob is placed by hand inside the 28 by 16 track. Off, it spans 2 to 14; on, it spans 14 to
// 26, so 2 pixels stay free at either end as well as above and below. A change to one size needs
// the offsets changed with it.
ui::Element toggle_switch(bool on, const ThemePalette& palette) {
    return ui::div()
        .size(28, 16)
        .rounded(ui::Corners::all(8))
        .bg(rgb_word(on ? palette.accent : palette.control_hover))
        .child(ui::div()
                   .absolute()
                   .top(2)
                   .left(on ? 14 : 2)
                   .size(12, 12)
                   .rounded(ui::Corners::all(6))
                   .bg(ui::rgb(0xFFFFFF))
                   .shadow(shadow(1, 3, 0))
                   .shadow(shadow(1, 2, -1)));
}

// Children go in as icon, label, trailing element. The label's box grows, which pushes the
// trailing element to the end of the row, and its zero minimum width lets a long label give way.
ui::Element menu_row(std::string_view id, const ThemePalette& palette, std::string label,
                     std::optional<ui::Element> leading_icon, std::optional<ui::Element> trailing, bool selected,
                     bool enabled) {
    auto row = ui::div()
                   .id_as(std::string(id))
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(8)
                   .h(ui::Length::px(28))
                   .min_w(ui::Length::px(0))
                   .padding(ui::Edges::xy(8, 0))
                   .rounded(ui::Corners::all(6))
                   .font_size(12)
                   .text_color(rgb_word(selected ? palette.accent : palette.text_primary));
    if (selected) row = ui::Element(std::move(row).bg(rgb_word(palette.selected)));
    // A selected row hovers in its own fill, so pointing at it does not make it look unselected. A
    // disabled row gets neither hover fill nor hand cursor; whether a click is attached is up to
    // the caller.
    if (enabled)
        row = ui::Element(std::move(row).hover_bg(rgb_word(selected ? palette.selected : palette.hover)).cursor(ui::CursorKind::pointing_hand));
    else
        row = ui::Element(std::move(row).opacity(0.38f));
    if (leading_icon) row = ui::Element(std::move(row).child(std::move(*leading_icon)));
    row = ui::Element(std::move(row).child(ui::div().grow(1).min_w(ui::Length::px(0)).child(ui::text(std::move(label)).no_wrap())));
    if (trailing) row = ui::Element(std::move(row).child(std::move(*trailing)));
    return row;
}

// Disabled outranks danger, and danger outranks active. With kDanger and kActive set, the row has
// danger text, the soft danger hover and no check mark. Adding kDisabled clears danger, so the
// same row shows accent text and the check mark, dimmed to 35 %.
ui::Element popup_menu_row(std::string_view id, std::string label, std::optional<ui::Element> leading,
                           std::optional<ui::Element> trailing, std::uint32_t flags, const ThemePalette& palette,
                           const IconSource& icons) {
    const bool disabled = has(flags, kDisabled);
    const bool danger = has(flags, kDanger) && !disabled;
    const bool active = has(flags, kActive);
    auto row = ui::div()
                   .id_as(std::string(id))
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(6)
                   .h(ui::Length::px(32))
                   .w(ui::Length::full())
                   .padding({0, 8, 0, 4})
                   .rounded(ui::Corners::all(6))
                   .text_color(rgb_word(danger ? palette.danger : active ? palette.accent : palette.text_primary));
    if (disabled)
        row = ui::Element(std::move(row).opacity(0.35f));
    else
        row = ui::Element(std::move(row).hover_bg(danger ? rgba_word(palette.danger_soft) : rgb_word(palette.hover)).cursor(ui::CursorKind::pointing_hand));
    // The slot is added even when there is no leading element, so labels line up across rows with
    // and without an icon.
    auto slot = ui::div().w(ui::Length::px(30)).justify(ui::Justify::center).items(ui::Align::center);
    if (leading) slot = ui::Element(std::move(slot).child(std::move(*leading)));
    row = ui::Element(std::move(row).child(std::move(slot)).child(
        ui::div().grow(1).min_w(ui::Length::px(0)).child(ui::text(std::move(label)).no_wrap())));
    if (trailing) row = ui::Element(std::move(row).child(std::move(*trailing)));
    // Added after the trailing element, so the check mark stands last in the row.
    if (active && !danger) row = ui::Element(std::move(row).child(icon_at(icon::kCheck, palette.accent, icons, 16)));
    return row;
}

// Danger changes only the hover fill here; the icon itself stays in the accent or the primary text
// colour.
ui::Element toolbar_icon_button(std::string_view id, ToolbarIcon icon, std::uint32_t flags, const ThemePalette& palette,
                                const IconSource& icons) {
    const bool disabled = has(flags, kDisabled);
    const bool active = has(flags, kActive);
    const bool danger = has(flags, kDanger) && !disabled;
    auto button = ui::div()
                      .id_as(std::string(id))
                      .group_name(std::string(id))
                      .size(28, 28)
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .rounded(ui::Corners::all(6));
    // Active wins over open when both are set. An open button wears the hover fill, so it keeps
    // looking pressed after the pointer has moved away to its popup.
    if (active)
        button = ui::Element(std::move(button).bg(rgb_word(palette.selected)));
    else if (has(flags, kOpen))
        button = ui::Element(std::move(button).bg(rgb_word(palette.hover)));
    if (disabled)
        button = ui::Element(std::move(button).opacity(0.35f));
    else {
        button = ui::Element(std::move(button).cursor(ui::CursorKind::pointing_hand));
        // An active button gets no hover fill, which would cover the fill that marks it as active.
        // It still gets the hand cursor.
        if (!active) button = ui::Element(std::move(button).hover_bg(danger ? rgba_word(palette.danger_soft) : rgb_word(palette.hover)));
    }
    return std::move(button).child(icon_at(icon, active ? palette.accent : palette.text_primary, icons, 16));
}

// The measures fit option_button: 24 pixels of button and 2 of padding on both sides make a strip
// 28 high, and the outer radius of 8 less the padding of 2 gives the buttons' radius of 6.
ui::Element option_strip(std::vector<ui::Element> children, const ThemePalette& palette) {
    return ui::div()
        .flex_row()
        .items(ui::Align::center)
        .gap(2)
        .p(2)
        .rounded(ui::Corners::all(8))
        .bg(rgb_word(palette.control))
        .children_from(std::move(children));
}

// Reads only the active and disabled bits; open and danger have no effect.
ui::Element option_button(std::string_view id, ToolbarIcon icon, std::uint32_t flags, const ThemePalette& palette,
                          const IconSource& icons) {
    const bool active = has(flags, kActive);
    auto button = ui::div()
                      .id_as(std::string(id))
                      .group_name(std::string(id))
                      .h(ui::Length::px(24))
                      .min_w(ui::Length::px(26))
                      .padding(ui::Edges::xy(5, 0))
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .rounded(ui::Corners::all(6));
    if (active) button = ui::Element(std::move(button).bg(rgb_word(palette.selected)));
    if (has(flags, kDisabled))
        button = ui::Element(std::move(button).opacity(0.3f));
    else if (!active)
        button = ui::Element(std::move(button).hover_bg(rgb_word(palette.control_hover)).cursor(ui::CursorKind::pointing_hand));
    return std::move(button).child(icon_at(icon, active ? palette.accent : palette.text_muted, icons, 16));
}

// The 1-pixel border is there in both states and merely turns transparent when selected, so
// choosing a pill does not change its border width. The semibold label can still make it wider.
ui::Element choice_pill(std::string_view id, std::string text, bool selected, bool enabled, const ThemePalette& palette) {
    auto pill = ui::div()
                    .id_as(std::string(id))
                    .h(ui::Length::px(28))
                    .padding(ui::Edges::xy(10, 0))
                    .items(ui::Align::center)
                    .justify(ui::Justify::center)
                    .rounded(ui::Corners::all(6))
                    .border(ui::Edges::all(1));
    if (selected)
        pill = std::move(pill)
                   .bg(rgb_word(palette.accent))
                   .border_color(ui::Rgba{0, 0, 0, 0})
                   .text_color(rgb_word(palette.on_accent))
                   .font_weight(ui::FontWeight::semibold);
    else
        pill = ui::Element(std::move(pill).border_color(rgb_word(palette.border)));
    // Leaves before hover and cursor are set. The selected colours are already in place, so a
    // disabled choice still shows whether it is the chosen one.
    if (!enabled) return std::move(pill).opacity(0.4f).child(ui::text(std::move(text)).no_wrap());
    return std::move(pill)
        .hover_bg(rgb_word(selected ? palette.accent_hover : palette.hover))
        .cursor(ui::CursorKind::pointing_hand)
        .child(ui::text(std::move(text)).no_wrap());
}

// Radii are half the sizes, 9 of 18 and 13 of 26, which makes both shapes round. The ring box
// leaves 4 pixels on each side of the dot, and the ring's own 1.5-pixel line comes out of those.
ui::Element color_dot(std::uint32_t rgb, bool selected, const ThemePalette& palette) {
    auto dot = ui::div()
                   .size(18, 18)
                   .rounded(ui::Corners::all(9))
                   .bg(ui::rgb(rgb))
                   .border(ui::Edges::all(1))
                   .border_color(rgba_word(palette.swatch_outline));
    // The result is 18 pixels wide here but 26 with the ring, so a caller that needs a steady
    // layout must give it a box of fixed size, as swatch_button does.
    if (!selected) return dot;
    return ui::div()
        .size(26, 26)
        .rounded(ui::Corners::all(13))
        .border(ui::Edges::all(1.5f))
        .border_color(rgb_word(palette.swatch_ring))
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .child(std::move(dot));
}

// The minimum width equals the height, so a label of one or two characters still gets a chip at
// least as wide as it is high.
ui::Element preset_chip(std::string_view id, std::string label, bool selected, bool enabled, const ThemePalette& palette) {
    auto chip = ui::div()
                    .id_as(std::string(id))
                    .h(ui::Length::px(28))
                    .padding(ui::Edges::xy(4, 0))
                    .min_w(ui::Length::px(28))
                    .items(ui::Align::center)
                    .justify(ui::Justify::center)
                    .rounded(ui::Corners::all(6))
                    .bg(rgb_word(selected ? palette.selected : palette.control))
                    .text_color(rgb_word(selected ? palette.accent : palette.text_primary))
                    .child(ui::text(std::move(label)).no_wrap());
    // The early return keeps hover and cursor off a disabled chip, while the selected colours
    // chosen above remain.
    if (!enabled) return std::move(chip).opacity(0.4f);
    if (!selected) chip = ui::Element(std::move(chip).hover_bg(rgb_word(palette.control_hover)));
    return std::move(chip).cursor(ui::CursorKind::pointing_hand);
}

// Buttons put side by side in one row share its spare width, since each grows by the same factor.
// There is no disabled look, so a caller has to handle that state itself.
ui::Element dialog_button(std::string_view id, std::string label, bool primary, const ThemePalette& palette) {
    return ui::div()
        .id_as(std::string(id))
        .h(ui::Length::px(26))
        .grow(1)
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .rounded(ui::Corners::all(6))
        .bg(rgb_word(primary ? palette.accent : palette.control))
        .hover_bg(rgb_word(primary ? palette.accent_hover : palette.control_hover))
        .text_color(rgb_word(primary ? palette.on_accent : palette.text_primary))
        .font_weight(primary ? ui::FontWeight::semibold : ui::FontWeight::normal)
        .cursor(ui::CursorKind::pointing_hand)
        .child(ui::text(std::move(label)).no_wrap());
}

// The minimum height equals the line height, so a line with no message keeps its place and the
// layout around it does not jump when one appears.
ui::Element message_line(std::string text, bool error, const ThemePalette& palette) {
    return ui::div()
        .min_h(ui::Length::px(14))
        .font_size(11.5f)
        .line_height(14)
        .text_color(rgb_word(error ? palette.danger : palette.text_muted))
        .child(ui::text(std::move(text)));
}

// The box stays 26 by 28 whether or not the dot has its ring, so selecting a colour does not shift
// its neighbours. The ring marks the selected one, which therefore gets no hover fill.
ui::Element swatch_button(std::string_view id, std::uint32_t rgb, bool selected, const ThemePalette& palette) {
    auto button = ui::div()
                      .id_as(std::string(id))
                      .size(26, 28)
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .rounded(ui::Corners::all(6))
                      .cursor(ui::CursorKind::pointing_hand);
    if (!selected) button = ui::Element(std::move(button).hover_bg(rgb_word(palette.hover)));
    return std::move(button).child(color_dot(rgb, selected, palette));
}

// Blends between neighbouring stops, seven wedges to each of the six spans; the first stop is
// repeated at the end to close the circle. For i = 10, 6t is 1.43, so k = 1 and f = 3/7 between
// 0xFFD34D and 0x39C996: red 255 to 57 gives 170, green 211 to 201 gives 207, blue 77 to 150 gives
// 108, together 0xAACF6C. The index must not be negative.
std::uint32_t color_wheel_wedge_colour(int i) {
    constexpr std::array<std::uint32_t, 7> kStops{0xFF4B5C, 0xFFD34D, 0x39C996, 0x2BB8C8, 0x5796FF, 0xBC8BFF, 0xFF4B5C};
    const double t = static_cast<double>(i) / 42;
    // Wedges 0 to 41 stay at 5 or below by themselves. The cap matters for i = 42, where 6t is 6
    // and k + 1 would run past the last stop; capped, f becomes 1 and the result is the closing
    // stop.
    const int k = std::min(static_cast<int>(std::floor(6 * t)), 5);
    const double f = 6 * t - k;
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        // Channels are blended as doubles because b - a is negative where a channel falls, which
        // would wrap in unsigned arithmetic. Rounding to nearest keeps each result within 0 to 255
        // for f between 0 and 1.
        const double a = (kStops[static_cast<std::size_t>(k)] >> shift) & 0xFF;
        const double b = (kStops[static_cast<std::size_t>(k) + 1] >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * f)) << shift;
    }
    return out;
}

// Reads the open and disabled bits only. The border is present in both states and just changes
// from transparent to accent when open, so the content does not move as the popup opens.
ui::Element dropdown_trigger(std::string_view id, std::vector<ui::Element> content, std::uint32_t flags,
                             const ThemePalette& palette, const IconSource& icons) {
    auto trigger = ui::div()
                       .id_as(std::string(id))
                       .flex_row()
                       .items(ui::Align::center)
                       .gap(5)
                       .h(ui::Length::px(28))
                       .padding({0, 5, 0, 6})
                       .rounded(ui::Corners::all(6))
                       .bg(rgb_word(palette.control))
                       .border(ui::Edges::all(1))
                       .border_color(has(flags, kOpen) ? rgb_word(palette.accent) : ui::Rgba{0, 0, 0, 0})
                       .children_from(std::move(content));
    if (has(flags, kDisabled))
        trigger = ui::Element(std::move(trigger).opacity(0.35f));
    else
        trigger = ui::Element(std::move(trigger).hover_bg(rgb_word(palette.control_hover)).cursor(ui::CursorKind::pointing_hand));
    // Added after the caller's content, so the chevron stands at the end whatever the trigger
    // shows.
    return std::move(trigger).child(icon_at(icon::kChevron, palette.text_muted, icons, 9).opacity(0.8f));
}

}  // namespace brivanta::toolbar
