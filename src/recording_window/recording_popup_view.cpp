/*
 * Builds the element tree of the recording window's open popup from a PopupViewInput, keeping no
 * state between calls. render_recording_popup works out width, position and frame, popup_body
 * picks the builder for the kind of popup, and the builders turn row data computed elsewhere into
 * shared pieces such as menu rows, check rows and chips. Clicks travel back through one callback
 * that receives just the element's id string, so the ids are the contract with the code that
 * handles them. The caller must supply the options, quality editor or devices that the chosen
 * popup reads.
 */
#include "recording_window/recording_popup_view.hpp"

#include <array>

#include "recording_window/encoding_feedback.hpp"
#include "recording_window/recording_audio_popup.hpp"
#include "recording_window/recording_device_menu.hpp"
#include "recording_window/recording_markup_bar.hpp"
#include "recording_window/recording_quality_popups.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::recording_window {
namespace {

using Click = std::function<void(std::string)>;

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

const theme::ThemePalette& palette() { return theme::palette_for(false); }

// Gives an element its click behaviour. A disabled one comes back untouched, with no hand cursor
// and no handler, so it does not stop a click from reaching an ancestor either. Dimming is left to
// the caller, which has to use the same enabled value for both.
ui::Element clickable(ui::Element element, const std::string& id, const Click& on_click, bool enabled = true) {
    if (!enabled) return element;
    // The callback and the id are captured by value, because the handler runs long after the
    // references passed in here have ended.
    return std::move(element)
        .cursor(ui::CursorKind::pointing_hand)
        .on_click([on_click, id](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // The id is reported first; stopping propagation then keeps the same click from also
            // triggering a handler on an enclosing element.
            on_click(id);
            cx.stop_propagation();
        });
}

ui::Element muted_note(std::string text, float size = 11) {
    return ui::div().font_size(size).text_color(ui::rgb(palette().text_muted)).child(ui::text(std::move(text)));
}

// A 28-pixel row with its check slot; checked rows take the accent colour.
ui::Element menu_row(const MenuRow& row, const Click& on_click) {
    const auto& p = palette();
    const std::uint32_t colour = row.checked ? p.accent : p.text_primary;
    // The slot is laid out even when the row is unchecked, so labels line up down the list: 6
    // pixels of padding, 14 of slot and 6 of gap put each label 26 pixels from the row's left
    // edge.
    auto slot = ui::div().w(ui::Length::px(14)).h(ui::Length::px(14)).flex_row().items(ui::Align::center);
    // The builder calls consume the moved element and hand it back, so each optional step has to
    // assign its result. The same pattern is used for the conditional parts throughout the
    // builders below.
    if (row.checked) slot = std::move(slot).child(toolbar::toolbar_icon(toolbar::icon::kCheck, colour, toolbar::embedded_icons(), 10));
    auto element = ui::div()
                       .id_as(ui::ElementId(row.id))
                       .flex_row()
                       .items(ui::Align::center)
                       .gap(6)
                       .h(ui::Length::px(28))
                       .padding({0, 8, 0, 6})
                       .rounded(ui::Corners::all(6))
                       .font_size(12)
                       .text_color(ui::rgb(colour))
                       .opacity(row.enabled ? 1.0f : 0.4f)
                       .child(std::move(slot))
                       .child(ui::div().grow(1).child(ui::text(row.label).no_wrap()));
    if (row.submenu) element = std::move(element).child(ui::text("▸"));
    // Hover colour, like the click handler, is tied to enabled, so a disabled row gives no sign of
    // reacting.
    if (row.enabled) element = std::move(element).hover_bg(ui::rgb(p.hover));
    return clickable(std::move(element), row.id, on_click, row.enabled);
}

// A checkbox row: the 14-pixel box filled in the accent colour when checked.
ui::Element check_row(const MenuRow& row, const Click& on_click) {
    const auto& p = palette();
    // The border is drawn in both states and changes colour with the fill, so the box keeps its
    // size when toggled. Unlike a menu row, the label does not take the accent colour; the box
    // alone shows the state.
    auto box = ui::div()
                   .w(ui::Length::px(14))
                   .h(ui::Length::px(14))
                   .rounded(ui::Corners::all(4))
                   .border(ui::Edges::all(1))
                   .border_color(ui::rgb(row.checked ? p.accent : p.text_muted))
                   .flex_row()
                   .items(ui::Align::center)
                   .justify(ui::Justify::center);
    if (row.checked)
        box = std::move(box).bg(ui::rgb(p.accent)).child(
            toolbar::toolbar_icon(toolbar::icon::kConfirm, p.on_accent, toolbar::embedded_icons(), 10));
    auto element = ui::div()
                       .id_as(ui::ElementId(row.id))
                       .flex_row()
                       .items(ui::Align::center)
                       .gap(8)
                       .h(ui::Length::px(28))
                       .padding({0, 8, 0, 8})
                       .rounded(ui::Corners::all(6))
                       .font_size(12)
                       .opacity(row.enabled ? 1.0f : 0.4f)
                       .child(std::move(box))
                       .child(ui::text(row.label).no_wrap());
    if (row.enabled) element = std::move(element).hover_bg(ui::rgb(p.hover));
    return clickable(std::move(element), row.id, on_click, row.enabled);
}

// Appends without clearing, so a builder can put headings and notes between groups of rows in the
// order they should appear.
void rows_into(std::vector<ui::Element>& out, const std::vector<MenuRow>& rows, const Click& on_click) {
    for (const auto& row : rows) out.push_back(menu_row(row, on_click));
}

std::vector<ui::Element> delay_body(const PopupViewInput& in, const Click& on_click) {
    std::vector<ui::Element> out;
    // The heading has no id and no handler, so a click on it reports nothing.
    out.push_back(ui::div()
                      .h(ui::Length::px(22))
                      .padding({0, 8, 0, 8})
                      .font_size(12)
                      .text_color(ui::rgb(palette().text_muted))
                      .child(ui::text(pick("录制延迟", "Start delay")).no_wrap()));
    rows_into(out, delay_menu_rows(in.options->delay), on_click);
    return out;
}

// Without experiments the body is the preset rows alone. With them come the encoder policy rows, a
// description of the current policy and the row for quality candidates. The frame's height is
// worked out separately from the same flag, so a row added here needs room there too, or the popup
// clips it.
std::vector<ui::Element> format_body(const PopupViewInput& in, const Click& on_click) {
    std::vector<ui::Element> out;
    rows_into(out, preset_menu_rows(in.options->preset), on_click);
    if (!in.experiments) return out;
    out.push_back(ui::div().h(ui::Length::px(24)).padding({6, 8, 0, 8}).child(muted_note(pick("编码方式（实验）", "Encoding (test)"))));
    rows_into(out, encoder_policy_menu_rows(in.encoder_policy), on_click);
    out.push_back(ui::div().padding({2, 8, 4, 8}).child(muted_note(std::string(encoder_policy_description(in.encoder_policy)))));
    out.push_back(menu_row(quality_candidates_menu_row(in.options->preset, in.quality_candidate), on_click));
    return out;
}

// The miniature screen with its five key positions, then the caption and the current name.
ui::Element key_position_row(const RecordingOptions& options, const Click& on_click) {
    const auto& p = palette();
    // Left and top offsets in the order of KeyPosition, whose value is the index. The 40 by 26
    // screen has a 1-pixel border, leaving 38 by 24 inside; a 14 by 10 marker then reaches the
    // right edge at 24 and the bottom at 14, and is centred at (38 - 14) / 2 = 12. Changing the
    // screen or marker size means recomputing these.
    constexpr std::array<std::array<float, 2>, 5> kSpots{{{0, 0}, {24, 0}, {0, 14}, {12, 14}, {24, 14}}};
    auto screen = ui::div()
                      .w(ui::Length::px(40))
                      .h(ui::Length::px(26))
                      .rounded(ui::Corners::all(4))
                      .border(ui::Edges::all(1))
                      .border_color(ui::rgb(p.border));
    for (std::size_t n = 0; n < kSpots.size(); ++n) {
        // The loop index doubles as the enum value and as the number in the id, so
        // "input-key-pos-3" stands for bottom_center. Reordering KeyPosition without reordering
        // kSpots would highlight one corner and report another.
        const bool current = static_cast<std::size_t>(options.key_position) == n;
        auto marker = ui::div()
                          .id_as(ui::ElementId("input-key-pos-" + std::to_string(n)))
                          .absolute()
                          .left(kSpots[n][0])
                          .top(kSpots[n][1])
                          .w(ui::Length::px(14))
                          .h(ui::Length::px(10))
                          .flex_row()
                          .items(ui::Align::center)
                          .justify(ui::Justify::center)
                          .child(ui::div()
                                     .w(ui::Length::px(8))
                                     .h(ui::Length::px(3))
                                     .bg(ui::rgb(current ? p.accent : p.text_primary))
                                     .opacity(current ? 1.0f : 0.45f));
        // With the key display off the positions can be neither hovered nor clicked, yet the
        // current one keeps its accent mark, so the stored choice stays visible in the dimmed row.
        if (options.show_keys) marker = std::move(marker).hover_bg(ui::rgb(p.hover));
        screen = std::move(screen).child(
            clickable(std::move(marker), "input-key-pos-" + std::to_string(n), on_click, options.show_keys));
    }
    return ui::div()
        .flex_row()
        .items(ui::Align::center)
        .gap(8)
        .h(ui::Length::px(28))
        .padding({0, 8, 0, 8})
        .font_size(12)
        .opacity(options.show_keys ? 1.0f : 0.4f)
        .child(std::move(screen))
        .child(ui::text(pick("按键位置", "Key position")).no_wrap())
        .child(ui::div().text_color(ui::rgb(p.text_muted)).child(ui::text(std::string(key_position_name(options.key_position))).no_wrap()));
}

std::vector<ui::Element> input_display_body(const PopupViewInput& in, const Click& on_click) {
    const auto rows = input_display_check_rows(*in.options);
    std::vector<ui::Element> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The position picker goes in just before the fourth check row. It is tied to that index,
        // so a list of three rows or fewer would leave it out, and a row inserted earlier would
        // shift what it sits next to.
        if (i == 3) out.push_back(key_position_row(*in.options, on_click));
        out.push_back(check_row(rows[i], on_click));
    }
    out.push_back(ui::div().padding({4, 8, 0, 8}).child(muted_note(
        pick("默认隐藏字母/主键盘数字等打字键；快捷键、空格、方向键、小键盘仍显示，连续相同按键合并为 ×N。密码框内不显示。",
             "Hides typing keys such as letters and main-keyboard digits by default; shortcuts, Space, arrow keys and the "
             "numpad still show, and repeated keys merge as ×N. Nothing shows in password fields."))));
    return out;
}

std::vector<ui::Element> candidates_body(const PopupViewInput& in, const Click& on_click) {
    // Of the draft only its enabled flag is passed, and of the encoding report only whether one
    // exists. This popup reads the quality editor directly, so it must be set whenever the popup
    // is open.
    const auto popup = quality_candidates_popup(
        {in.experiments, in.options->preset, in.quality_candidate, in.quality->draft().enabled, in.encoding_report != nullptr});
    std::vector<ui::Element> out;
    rows_into(out, popup.rows, on_click);
    out.push_back(ui::div()
                      .id_as(ui::ElementId("rec-quality-description"))
                      .padding({6, 8, 0, 8})
                      .child(muted_note(popup.description)));
    return out;
}

// An 11-pixel rounded label: accent border and background when selected, 0.45 when disabled.
ui::Element quality_chip(const std::string& id, std::string label, bool selected, bool enabled, const Click& on_click) {
    // Selected and enabled are independent: a chip can be lit and dimmed at once, which is how a
    // stored choice shows while it cannot be edited.
    const auto& p = palette();
    auto chip = ui::div()
                    .id_as(ui::ElementId(id))
                    .padding({5, 8, 5, 8})
                    .rounded(ui::Corners::all(6))
                    .border(ui::Edges::all(1))
                    .border_color(ui::rgb(selected ? p.accent : p.border))
                    .font_size(11)
                    .opacity(enabled ? 1.0f : 0.45f)
                    .child(ui::text(std::move(label)).no_wrap());
    // The shift moves the 0xRRGGBB accent up one byte to make room for alpha in the lowest:
    // 0x336699 becomes 0x33669940. An alpha of 0x40 is 64 of 255, about a quarter, so the label in
    // full accent colour stays readable on it.
    if (selected) chip = std::move(chip).bg(ui::rgba((p.accent << 8) | 0x40)).text_color(ui::rgb(p.accent));
    if (enabled) chip = std::move(chip).hover_bg(ui::rgb(p.hover));
    return clickable(std::move(chip), id, on_click, enabled);
}

std::vector<ui::Element> advanced_body(const PopupViewInput& in, const Click& on_click) {
    const RecordingQualityEditor& editor = *in.quality;
    // Two levels of permission. Editable governs the switch and the reset button; active also
    // needs the draft to be enabled and governs the mode chips. In a ready window with experiments
    // on, an MP4 preset and a disabled draft, the switch can be clicked while the chips stay
    // dimmed.
    const bool editable = in.phase == WindowPhase::ready && in.experiments && in.options->preset != Preset::gif;
    const bool active = editable && editor.draft().enabled;
    std::vector<ui::Element> out;
    out.push_back(ui::div()
                      .flex_row()
                      .items(ui::Align::center)
                      .gap(6)
                      .child(ui::div().grow(1).font_size(12).child(ui::text(pick("高级画质请求", "Advanced quality")).no_wrap()))
                      .child(quality_chip("rec-quality-back", pick("画质", "Quality"), false, true, on_click))
                      .child(quality_chip("rec-quality-close", pick("关闭", "Close"), false, true, on_click)));
    // Not being editable is tested first, so an enabled draft reads as retained rather than
    // enabled once recording starts or GIF is chosen.
    const std::string switch_label = !editable ? pick("草稿已保留，不应用", "Draft retained; not applied")
                                     : editor.draft().enabled ? pick("已启用高级请求", "Advanced requests enabled")
                                                              : pick("启用高级请求", "Enable advanced requests");
    // The highlight follows the draft itself, not whether it applies, so a retained draft that was
    // enabled stays lit next to the label saying it is not applied.
    out.push_back(ui::div().flex_row().child(
        quality_chip("rec-quality-enabled", switch_label, editor.draft().enabled, editable, on_click)));
    if (editor.validation()) out.push_back(ui::div().font_size(11).text_color(ui::rgb(palette().danger)).child(ui::text(*editor.validation())));

    // Only this column scrolls. It grows into the height left in the fixed-size popup, while the
    // header, switch and any validation message above and the reset button below stay in view.
    auto rows = ui::div().id_as(ui::ElementId("rec-advanced-quality-rows")).flex_col().gap(8).grow(1).overflow_y_scroll();
    rows = std::move(rows).child(muted_note(advanced_quality_source_line(in.region, in.options->fps)));
    // The target line is given active rather than editable, so it can tell a draft that is
    // switched on and usable from one that is merely kept.
    rows = std::move(rows).child(ui::div().font_size(11).child(ui::text(advanced_quality_target_line(
        {active, in.composing, &editor.draft(), in.options->preset, in.region, in.options->fps, in.quality_candidate}))));
    for (const auto& row : quality_request_rows()) {
        // Read once per setting; a chip is lit when its own mode equals this value. If no chip
        // carries the draft's mode, the row shows none selected.
        const std::uint8_t mode = quality_setting_mode(editor.draft(), row.setting);
        auto chips = ui::div().flex_row().flex_wrap().gap(4);
        for (const auto& chip : row.chips)
            chips = std::move(chips).child(quality_chip(chip.id, chip.label, chip.mode == mode, active, on_click));
        auto column = ui::div().flex_col().gap(4).child(ui::div().font_size(12).child(ui::text(row.caption))).child(std::move(chips));
        // The fields are built by the caller's in.quality_input, so without that callback the row
        // keeps its chips and hint and just lacks the fields. It is called whatever active says
        // and receives only the row, so enabling or disabling a field is the callback's business.
        if (!row.inputs.empty() && in.quality_input) {
            auto inputs = ui::div().flex_row().gap(6);
            for (const QualityRow input : row.inputs) inputs = std::move(inputs).child(ui::div().grow(1).child(in.quality_input(input)));
            column = std::move(column).child(std::move(inputs));
        }
        if (!row.hint.empty()) column = std::move(column).child(muted_note(row.hint, 10));
        rows = std::move(rows).child(std::move(column));
    }
    rows = std::move(rows).child(muted_note(pick(
        "这些是 H.264 请求，不代表编码器已采用。清除仅撤回属性请求，不保证关闭编码器功能；实际值与码流效果仍须验证。",
        "H.264 requests do not prove adoption. Clear withdraws a request, without guaranteeing a feature is off. Actual "
        "values and bitstream effects need verification.")));
    if (!editable)
        rows = std::move(rows).child(muted_note(pick("仅实验模式、待录制且非 GIF 时可编辑；草稿已保留，不会应用。",
                                                     "Edit only before recording, with experiments enabled and a non-GIF "
                                                     "preset. The draft is retained and will not apply.")));
    out.push_back(std::move(rows));
    // Tied to editable rather than active, so a draft that is switched off can still be reset.
    out.push_back(ui::div().flex_row().child(
        quality_chip("rec-quality-reset", pick("重置并停用高级请求", "Reset and disable"), false, editable, on_click)));
    return out;
}

// The width comes from the caller because the buttons of a gain row differ in size; the height is
// fixed at 24 to fit the 26-pixel row.
ui::Element gain_button(const GainButton& button, float width, const Click& on_click) {
    auto element = ui::div()
                       .id_as(ui::ElementId(button.id))
                       .w(ui::Length::px(width))
                       .h(ui::Length::px(24))
                       .rounded(ui::Corners::all(6))
                       .flex_row()
                       .items(ui::Align::center)
                       .justify(ui::Justify::center)
                       .font_size(12)
                       .opacity(button.enabled ? 1.0f : 0.4f)
                       .child(ui::text(button.label).no_wrap());
    if (button.enabled) element = std::move(element).hover_bg(ui::rgb(palette().hover));
    return clickable(std::move(element), button.id, on_click, button.enabled);
}

// ---- the sound devices and the input check

ui::Element note_line(std::string text, std::uint32_t colour) {
    // Like muted_note at its default size but with the colour chosen by the caller, for lines that
    // may need to stand out as a warning or failure.
    return ui::div().font_size(11).text_color(ui::rgb(colour)).child(ui::text(std::move(text)));
}

// One direction's row: its name, the current choice cut to the room left, and the menu marker.
ui::Element device_selector(const DeviceSelectorRow& row, const Click& on_click) {
    const auto& p = palette();
    // The name column is fixed at 72 pixels and the choice takes the rest. Its minimum width of 0
    // lets it shrink below the length of its text, so a long device name cannot push the marker
    // out of the row; the tooltip carries the full label.
    auto element = ui::div()
                       .id_as(ui::ElementId(row.id))
                       .flex_row()
                       .items(ui::Align::center)
                       .gap(4)
                       .h(ui::Length::px(28))
                       .padding({0, 8, 0, 8})
                       .rounded(ui::Corners::all(6))
                       .font_size(11)
                       .text_color(ui::rgb(row.enabled ? p.text_primary : p.text_muted))
                       .child(ui::div().w(ui::Length::px(72)).child(ui::text(row.name).no_wrap()))
                       .child(ui::div().grow(1).min_w(ui::Length::px(0)).child(ui::text(row.label).no_wrap()))
                       .child(ui::text("▸"))
                       .tooltip_text(row.label);
    if (row.enabled) element = std::move(element).hover_bg(ui::rgb(p.hover));
    return clickable(std::move(element), row.id, on_click, row.enabled);
}

std::vector<ui::Element> device_menu_body(const PopupViewInput& in, DeviceDirection direction, const Click& on_click) {
    const auto& p = palette();
    // One body serves both directions. The direction selects which saved endpoint id is compared
    // with the device list, and an absent id means the default device.
    const auto& saved = direction == DeviceDirection::system_output ? in.options->system_output : in.options->microphone_input;
    const DeviceMenu menu = device_menu(*in.devices, direction, saved);
    std::vector<ui::Element> out;
    // The refresh control does not depend on the state of the list, so it can be clicked even when
    // there are no devices to show.
    auto refresh = ui::div()
                       .id_as(ui::ElementId("rec-refresh-devices"))
                       .padding({2, 6, 2, 6})
                       .rounded(ui::Corners::all(4))
                       .hover_bg(ui::rgb(p.hover))
                       .child(ui::text(menu.refresh_label).no_wrap());
    out.push_back(ui::div()
                      .flex_row()
                      .items(ui::Align::center)
                      .h(ui::Length::px(22))
                      .padding({0, 8, 0, 8})
                      .font_size(11)
                      .text_color(ui::rgb(p.text_muted))
                      .child(ui::div().grow(1).child(ui::text(menu.title).no_wrap()))
                      .child(clickable(std::move(refresh), "rec-refresh-devices", on_click)));
    // The rows take the room the header and notes leave, scrolling when there are many.
    auto rows = ui::div().id_as(ui::ElementId("rec-audio-device-rows")).flex_col().h(ui::Length::px(0)).grow(1).overflow_y_scroll();
    for (const auto& row : menu.rows) rows = std::move(rows).child(menu_row(row, on_click));
    out.push_back(std::move(rows));
    // The notes sit outside the scrolling rows and so remain visible however long the list is. The
    // first two appear only when the menu supplies them; the fallback note closes the popup in
    // each case.
    auto notes = ui::div().flex_col().gap(2).padding({4, 8, 0, 8});
    if (menu.missing_note) notes = std::move(notes).child(note_line(*menu.missing_note, p.text_muted));
    if (menu.state_note)
        notes = std::move(notes).child(note_line(*menu.state_note, menu.state_note_is_failure ? recording::kClippingRed : p.text_muted));
    out.push_back(std::move(notes).child(note_line(menu.fallback_note, p.text_muted)));
    return out;
}

// The level of one source's last packet: its status line, the 180-pixel bar and the dBFS lines.
ui::Element input_level_meter(const recording::InputLevelView& level) {
    const auto& p = palette();
    // Three outcomes: clipping has its fixed red, accent follows the palette, and any other level
    // colour falls back to the muted text colour.
    const std::uint32_t fill = level.fill_colour == recording::LevelColour::clipping ? recording::kClippingRed
                               : level.fill_colour == recording::LevelColour::accent  ? p.accent
                                                                                       : p.text_muted;
    const auto track_width = static_cast<float>(recording::kLevelTrackWidth);
    const auto track_height = static_cast<float>(recording::kLevelTrackHeight);
    // The bar's width is the track's width times level.fill, so on a 180-pixel track a fill of 0.5
    // draws 90 pixels. Nothing here clamps it: the value has to arrive between 0 and 1 for the bar
    // to stay within its track.
    auto meter = ui::div()
                     .flex_col()
                     .gap(2)
                     .font_size(11)
                     .child(note_line(std::string(settings::pick_ui_text_pair(level.status)), p.text_muted))
                     .child(ui::div()
                                .w(ui::Length::px(track_width))
                                .h(ui::Length::px(track_height))
                                .rounded(ui::Corners::all(track_height / 2))
                                .bg(ui::rgb(p.border))
                                .child(ui::div()
                                           .w(ui::Length::px(track_width * static_cast<float>(level.fill)))
                                           .h(ui::Length::full())
                                           .rounded(ui::Corners::all(track_height / 2))
                                           .bg(ui::rgb(fill))))
                     .child(ui::text(std::string(settings::pick_ui_text_pair(level.peak_line))))
                     .child(ui::text(std::string(settings::pick_ui_text_pair(level.rms_line))));
    // The warning is a separate flag from the fill colour, so the two are set independently by
    // whoever builds the level view.
    if (level.clipping_warning)
        meter = std::move(meter).child(
            note_line(std::string(settings::pick_ui_text_pair(recording::clipping_warning_text())), recording::kClippingRed));
    return meter;
}

// The id is the same whatever the label says. The handler receives nothing else, so it has to
// decide from its own state what a click means.
ui::Element input_check_button_row(const InputCheckButton& button, const Click& on_click) {
    const auto& p = palette();
    auto element = ui::div()
                       .id_as(ui::ElementId("rec-check-audio-input"))
                       .flex_row()
                       .items(ui::Align::center)
                       .justify(ui::Justify::center)
                       .h(ui::Length::px(28))
                       .margin({4, 8, 0, 8})
                       .rounded(ui::Corners::all(6))
                       .border(ui::Edges::all(1))
                       .border_color(ui::rgb(p.border))
                       .font_size(12)
                       .opacity(button.enabled ? 1.0f : 0.4f)
                       .child(ui::text(button.label).no_wrap());
    if (button.enabled) element = std::move(element).hover_bg(ui::rgb(p.hover));
    return clickable(std::move(element), "rec-check-audio-input", on_click, button.enabled);
}

ui::Element input_check_status(const InputCheckArea& area) {
    const auto& p = palette();
    auto column = ui::div()
                      .id_as(ui::ElementId("rec-audio-input-status"))
                      .flex_col()
                      .gap(4)
                      // Up to 180 pixels, giving way first when the popup's rows need more room.
                      .h(ui::Length::px(0))
                      .grow(1)
                      .max_h(ui::Length::px(180))
                      .padding({4, 8, 0, 8})
                      .overflow_y_scroll()
                      .font_size(11);
    // General notes come first, then a failure in the danger colour, then one block per source. A
    // failure does not suppress the blocks, so lines already gathered for a source stay readable
    // beneath it.
    for (const auto& note : area.notes) column = std::move(column).child(note_line(note, p.text_muted));
    if (area.failure) column = std::move(column).child(note_line(*area.failure, p.danger));
    for (const auto& source : area.sources) {
        auto block = ui::div().flex_col().gap(2);
        for (const auto& line : source.lines) block = std::move(block).child(ui::text(line));
        // The waiting line, gain line and meter are each optional and tested separately, so a
        // source with no level yet still shows its other lines.
        if (source.waiting) block = std::move(block).child(note_line(*source.waiting, p.text_muted));
        if (source.gain_line) block = std::move(block).child(note_line(*source.gain_line, p.text_muted));
        if (source.level) block = std::move(block).child(input_level_meter(*source.level));
        column = std::move(column).child(std::move(block));
    }
    return column;
}

// Assembles the sound popup from the top down: the source check boxes, the device selectors, the
// mix block with the input check, and the closing note. audio_popup decides which checks and gains
// exist; this function adds the parts that depend on the device list and on a running check.
std::vector<ui::Element> audio_body(const PopupViewInput& in, const Click& on_click) {
    const AudioPopup popup = audio_popup(*in.options, in.experiments, in.mix_editable);
    const bool gif = in.options->preset == Preset::gif;
    std::vector<ui::Element> out;
    for (const auto& row : popup.checks) out.push_back(check_row(row, on_click));
    // Device selectors need both the mix block and a device list. Without the list they are left
    // out, while the gains below still appear.
    if (popup.mix_block && in.devices) {
        out.push_back(device_selector(device_selector_row(*in.devices, DeviceDirection::system_output, in.options->system_output, gif), on_click));
        out.push_back(device_selector(device_selector_row(*in.devices, DeviceDirection::microphone, in.options->microphone_input, gif), on_click));
    }
    if (popup.mix_block) {
        auto block = ui::div().flex_col().gap(2).padding({4, 8, 0, 8}).child(
            ui::div().h(ui::Length::px(16)).font_size(12).child(ui::text(pick("下次成片混音", "Next recording mix")).no_wrap()));
        // Each gain must bring three buttons. Their 20, 20 and 43 pixels, the 36 for the
        // percentage and four gaps of 4 take 135 pixels of the row, and the name gets what
        // remains.
        for (const auto& gain : popup.gains)
            block = std::move(block).child(ui::div()
                                               .flex_row()
                                               .items(ui::Align::center)
                                               .gap(4)
                                               .h(ui::Length::px(26))
                                               .font_size(12)
                                               .child(ui::div().grow(1).child(ui::text(gain.name).no_wrap()))
                                               .child(ui::div().w(ui::Length::px(36)).child(ui::text(std::to_string(gain.level) + "%").no_wrap()))
                                               .child(gain_button(gain.buttons[0], 20, on_click))
                                               .child(gain_button(gain.buttons[1], 20, on_click))
                                               .child(gain_button(gain.buttons[2], 43, on_click)));
        out.push_back(std::move(block).child(muted_note(popup.mix_note)));
        // The input check sits inside the mix block's condition, so a popup without a mix shows
        // neither its button nor its status. Both are drawn from the same facts, which keeps the
        // label and the lines below in step within one render.
        if (in.input_check && in.devices) {
            const InputCheckFacts facts{in.input_check, in.check_snapshot, in.check_idle};
            out.push_back(input_check_button_row(input_check_button(facts), on_click));
            out.push_back(input_check_status(input_check_area(facts, *in.options, *in.devices)));
        }
    }
    out.push_back(ui::div().padding({6, 8, 0, 8}).child(muted_note(popup.closing_note)));
    return out;
}

// What the encoder of the last recording did: the summary, the scope and one line per detail.
std::vector<ui::Element> encoding_info_body(const PopupViewInput& in, const Click& on_click) {
    // The report is an optional pointer, and its contents are copied when present. Without one the
    // rows are still requested, with nullopt, so the popup shows the summary and status supplied
    // for that case instead of staying empty.
    const auto info = encoding_info_rows(in.encoding_report ? std::optional(*in.encoding_report) : std::nullopt);
    std::vector<ui::Element> out;
    out.push_back(ui::div()
                      .flex_row()
                      .items(ui::Align::center)
                      .gap(6)
                      .child(ui::div().grow(1).font_size(12).child(ui::text(pick("原录制编码信息", "Original recording encoding")).no_wrap()))
                      .child(quality_chip("rec-encoding-close", pick("关闭", "Close"), false, true, on_click)));
    out.push_back(ui::div().font_size(12).child(ui::text(info.summary)));
    out.push_back(muted_note(info.status, 10));
    // Only the detail lines scroll, which keeps the close chip and the summary in reach when the
    // report is long.
    auto rows = ui::div().id_as(ui::ElementId("rec-encoding-rows")).flex_col().gap(4).grow(1).overflow_y_scroll();
    for (const auto& row : info.rows) rows = std::move(rows).child(ui::div().font_size(11).child(ui::text(row)));
    out.push_back(std::move(rows));
    return out;
}

// A kind with no case here, or a device menu opened without a device list, gives an empty body.
// The caller still draws the frame, so the result is a blank popup rather than an error.
std::vector<ui::Element> popup_body(const PopupViewInput& in, const Click& on_click) {
    switch (in.popup) {
        case RecordingPopup::start_delay: return delay_body(in, on_click);
        case RecordingPopup::frame_rate: {
            std::vector<ui::Element> out;
            rows_into(out, frame_rate_menu_rows(in.options->fps), on_click);
            return out;
        }
        case RecordingPopup::format: return format_body(in, on_click);
        case RecordingPopup::quality_candidates: return candidates_body(in, on_click);
        case RecordingPopup::advanced_quality: return advanced_body(in, on_click);
        case RecordingPopup::encoding_info: return encoding_info_body(in, on_click);
        case RecordingPopup::input_display: return input_display_body(in, on_click);
        case RecordingPopup::audio: return audio_body(in, on_click);
        case RecordingPopup::output_devices:
        case RecordingPopup::input_devices:
            // Leaving the switch here reaches the empty result below; device_menu_body
            // dereferences the list and must not be entered without it.
            if (!in.devices) break;
            return device_menu_body(
                in, in.popup == RecordingPopup::output_devices ? DeviceDirection::system_output : DeviceDirection::microphone,
                on_click);
        case RecordingPopup::markup_style: return render_markup_style_rows(in.markup_style, on_click);
        default: break;
    }
    return {};
}

}  // namespace

ui::Element render_recording_popup(const PopupViewInput& in, const Click& on_click) {
    const auto& p = palette();
    // With no anchor the width calculation gets 0 and the position calculation gets nullopt, so
    // the second can tell a missing anchor from one at the left edge.
    const float anchor_width = in.anchor ? in.anchor->size.width : 0;
    const float width = recording_popup_width(in.popup, in.experiments, in.phase, in.bar_width, anchor_width);
    // Comes after the width because placing the popup depends on how wide it is as well as on the
    // bar.
    const float left = recording_popup_left(in.anchor ? std::optional(in.anchor->left()) : std::nullopt, in.bar_width, width);
    const PopupFrame frame = recording_popup_frame(in.popup, in.experiments, in.phase);
    // These three bodies are made of separate blocks and rely on the frame for the 8 pixels
    // between them. The others bring their own row heights and padding, so a gap there would add
    // height: ten rows would need 72 pixels more than planned.
    const bool spaced = in.popup == RecordingPopup::advanced_quality || in.popup == RecordingPopup::encoding_info ||
                        in.popup == RecordingPopup::markup_style;
    // The left offset is applied as a margin, and the height is fixed with overflow hidden.
    // Content taller than the frame is cut off, which is why the bodies with long lists give one
    // inner column the remaining height and let it scroll.
    return ui::div()
        .margin({0, 0, 0, left})
        .w(ui::Length::px(width))
        .h(ui::Length::px(frame.height))
        .p(frame.padding)
        .flex_col()
        .gap(spaced ? 8 : 0)
        .overflow_hidden()
        .rounded(ui::Corners::all(8))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(p.border))
        .bg(ui::rgb(p.surface))
        .text_color(ui::rgb(p.text_primary))
        .children_from(popup_body(in, on_click));
}

}  // namespace brivanta::recording_window
