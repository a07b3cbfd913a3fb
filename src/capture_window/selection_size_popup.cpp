/*
 * Lets the user type the selection's position and size. The four text fields hold what is typed;
 * applying copies their texts into `panel_`, which calls back with a rectangle that is passed to
 * the host, and the panel's status is shown as the error. Editing a field clears that error. Enter
 * and Escape are taken by the popup itself and lead to the same `apply` and `cancel` as the
 * buttons.
 */
#include "capture_window/selection_size_popup.hpp"

#include "settings/ui_language.hpp"
#include "toolbar/ui_kit.hpp"

namespace brivanta::capture_window {

namespace {

constexpr const char* kLabels[4] = {"X", "Y", "W", "H"};

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

}  // namespace

SelectionSizeInput::SelectionSizeInput(const capture_view::SelectionSizeOrigin& origin,
                                       core::Point<std::int32_t> desktop_origin, SizeInputHost host)
    : origin_(origin),
      host_(std::move(host)),
      panel_({core::DesktopRect{desktop_origin.x, desktop_origin.y, origin.canvas.width, origin.canvas.height},
              origin.selection,
              core::DesktopRect{desktop_origin.x, desktop_origin.y, origin.canvas.width, origin.canvas.height},
              {}}) {
    // X and Y are shown in desktop coordinates, so the origin is added to the selection's place on
    // the canvas, in 64 bits to rule out overflow: origin -1920 and x 100 give "-1820".
    const std::array<std::string, 4> initial{std::to_string(std::int64_t{desktop_origin.x} + origin.selection.x),
                                             std::to_string(std::int64_t{desktop_origin.y} + origin.selection.y),
                                             std::to_string(origin.selection.width),
                                             std::to_string(origin.selection.height)};
    std::vector<std::weak_ptr<toolbar::TextField>> group;
    for (std::size_t i = 0; i < 4; ++i) {
        // Enter is the popup's own key (see `key_down`), so the fields' submit is not listened to.
        fields_[i] = toolbar::TextField::create(toolbar::TextFieldModel::form(initial[i], {}),
                                                {{}, [self = std::weak_ptr(self_)](toolbar::TextFieldEvent event) {
                                                     // The callback holds `self_` weakly, so an event
                                                     // that arrives after the popup has gone finds
                                                     // nothing to call.
                                                     if (const auto popup = self.lock()) (*popup)->field_event(event);
                                                 }});
        group.push_back(fields_[i]);
    }
    // The group can be set only once all four fields exist, as each field receives the complete
    // list in the order X, Y, W, H.
    for (const auto& field : fields_) field->set_tab_group(group);
}

std::array<std::string, 4> SelectionSizeInput::texts() const {
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < 4; ++i) texts[i] = fields_[i]->model().text();
    return texts;
}

void SelectionSizeInput::set_text(std::size_t field, std::string text) {
    // `at` throws for an index above 3, which also covers the unchecked access after it. The
    // model's queued events are then dropped, and the change is reported by the direct call below.
    fields_.at(field)->model().set_text(std::move(text));
    (void)fields_[field]->model().take_events();
    field_event(toolbar::TextFieldEvent::Changed);
}

void SelectionSizeInput::field_event(toolbar::TextFieldEvent event) {
    // Without a status there is nothing to clear, so ordinary typing asks for no redraw here.
    if (event == toolbar::TextFieldEvent::Submit || !panel_.status()) return;
    panel_.clear_status();
    if (host_.redraw) host_.redraw();
}

bool SelectionSizeInput::composing() const {
    for (const auto& field : fields_)
        if (field->model().composing()) return true;
    return false;
}

void SelectionSizeInput::apply() {
    // The panel works on copies, so texts and composing flags must be refreshed from the fields
    // before each apply.
    panel_.fields = texts();
    for (std::size_t i = 0; i < 4; ++i) panel_.composing[i] = fields_[i]->model().composing();
    // The view lives as long as the popup it holds, so its answer always comes.
    panel_.apply([this](const SizeInputSnapshot&, const PixelRect& rect) {
        // The inner optional is the host's answer, a message or none; the outer one is always
        // filled, since the host replies at once.
        return std::optional<std::optional<core::BilingualText>>{host_.apply(origin_, rect)};
    });
    // Redraws after success and failure alike, so that a new status becomes visible.
    if (host_.redraw) host_.redraw();
}

void SelectionSizeInput::cancel() {
    // A second cancel, or one after the panel has closed, must not call the host's `close` again.
    if (panel_.closed()) return;
    panel_.cancel();
    host_.close();
    if (host_.redraw) host_.redraw();
}

bool SelectionSizeInput::key_down(const ui::KeyDownEvent& key) {
    if (key.key != "enter" && key.key != "escape") return false;
    // These presses are swallowed without effect. An Enter that confirms an input method's text
    // must not apply the form, and a held key must not apply it repeatedly.
    if (key.modifiers != ui::Modifiers{} || key.is_repeat || composing()) return true;
    if (key.key == "enter") {
        apply();
    } else {
        cancel();
    }
    return true;
}

ui::Element SelectionSizeInput::render(ui::Window& window, const theme::ThemePalette& palette) {
    // Focus is given at the first render only; doing it again would pull the caret back to X while
    // the user types in another field.
    if (!focused_) {
        focused_ = true;
        window.focus(fields_[0]->focus_handle());
    }
    const auto field = [&](std::size_t i) {
        return ui::div()
            .flex_col()
            .gap(3)
            .grow(1)
            .child(ui::div().font_size(11).line_height(14).text_color(ui::rgb(palette.text_muted)).child(ui::text(kLabels[i])))
            .child(fields_[i]->render(window, std::string("selection-size-") + kLabels[i], palette,
                                      toolbar::TextFieldBox::Compact));
    };
    // Takes the index of the row's first field: 0 gives X and Y, 2 gives W and H.
    const auto row = [&](std::size_t first) { return ui::div().flex_row().gap(8).child(field(first)).child(field(first + 1)); };
    // The error line below keeps its height of 26 with an empty text, so a message that appears
    // does not push the buttons down.
    const auto& error = panel_.status();
    return ui::div()
        .id_as("selection-size-input")
        .flex_col()
        .gap(8)
        .font_size(12)
        .text_color(ui::rgb(palette.text_primary))
        .capture(ui::EventType::key_down,
                 [this](const ui::InputEvent& event, ui::EventContext& context) {
                     const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                     // Keys that are not the popup's own are let through, so typing still reaches
                     // the fields.
                     if (!key || !key_down(*key)) return;
                     context.stop_propagation();
                     // Once closed, the keys belong to the capture view again.
                     if (done()) context.window().blur();
                 })
        .child(ui::div().font_size(13).line_height(16).child(ui::text(pick("选区位置和尺寸", "Selection position and size"))))
        .child(row(0))
        .child(row(2))
        .child(ui::div().font_size(10).line_height(12).text_color(ui::rgb(palette.text_muted))
                   .child(ui::text(pick("全局物理像素 · Enter 应用 · Esc 取消", "Physical screen pixels · Enter Apply · Esc Cancel"))))
        .child(ui::div().h(ui::Length::px(26)).font_size(11).line_height(12).text_color(ui::rgb(palette.danger))
                   .child(ui::text(error ? std::string(settings::pick_ui_text_pair(*error)) : std::string())))
        .child(ui::div()
                   .flex_row()
                   .gap(8)
                   .child(toolbar::dialog_button("selection-size-cancel", pick("取消", "Cancel"), false, palette)
                              .on_click([this](const ui::MouseUpEvent&, ui::EventContext& context) {
                                  cancel();
                                  context.window().blur();
                              }))
                   .child(toolbar::dialog_button("selection-size-apply", pick("应用", "Apply"), true, palette)
                              .on_click([this](const ui::MouseUpEvent&, ui::EventContext& context) {
                                  apply();
                                  // A rejected rectangle leaves the popup open and the focus in
                                  // place, so the user can correct the value.
                                  if (done()) context.window().blur();
                              })));
}

}  // namespace brivanta::capture_window
