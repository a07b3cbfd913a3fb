/*
 * Draws the full-text editor of a recognition result and its row of buttons, and turns presses,
 * releases and keys on them into changes of the view. Each frame copies the current click context
 * into the handlers, so input is checked against the result that was on screen. Text presses wait
 * in `lease_cell` and button presses in `result_click`; the release has to be matched to its press
 * before the caret moves or an action runs. Keys pass to the editor only while the lease handler
 * installed for the frame still allows them.
 */
#include "capture_window/ocr_result_editor_view.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "annotation/object.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_ocr_result_click.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/result_input_lease.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "capture_window/ocr_result_input_lease.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::ResultButtonKind;

// Names the scrolling container built in render_result_editor; editor_scroll reads the offset by
// the same id, so the two must stay equal.
constexpr char kEditorScrollId[] = "ocr-result-text";

// The first member stays 0 because the container scrolls vertically only.
capture_view::ResultScroll editor_scroll(ui::Window& window) { return {0, window.scroll_offset(kEditorScrollId)}; }

// Null when there is no text result or its editor is closed. The pointer leads into the view's own
// state, so code that needs the field for longer copies the shared_ptr.
const std::shared_ptr<toolbar::TextField>* open_field(const capture_view::CaptureView& view) {
    const auto* s = view.recognised.ocr();
    return s && s->full_text.is_open() ? &s->full_text.field() : nullptr;
}

// Gathers what the window and host say about focus and pointer at this moment, for the press and
// release checks. No focus at all counts as being in the view, as does focus on the view itself or
// on the open editor. When the host can't tell the button state, the primary button counts as up.
capture_view::ResultPointerFacts pointer_facts(const ResultEditorInput& input, ui::Window& window) {
    const auto focused = window.focused();
    const auto* field = open_field(*input.view);
    const bool in_view = !focused || *focused == input.view_focus || (field && *focused == (*field)->focus_handle());
    const auto buttons = input.host->pointer_buttons();
    return {window.is_active(), in_view, window.pointer_captured(), buttons && buttons->primary};
}

// 0 stands for no focus. Presses and releases both report this number, so that a change of focus
// between them can be seen.
std::uint64_t focus_id(const ui::Window& window) { return window.focused() ? window.focused()->id() : 0; }

// A press on the editor's text: kept for its release when the result is still the one drawn.
void press_text(const ResultEditorInput& input, const capture_view::ResultClickContext& drawn,
                const ui::MouseDownEvent& down, ui::Window& window) {
    auto& view = *input.view;
    auto* s = view.recognised.ocr();
    if (!s) return;
    // Whatever was pending ends with any new press, whichever button it is. This comes before the
    // checks below, so a press they turn away can't leave an older one waiting for its release.
    s->result_click.reset();
    s->lease_cell->clear_pending_press();
    if (down.button != ui::MouseButton::left || !s->full_text.is_open()) return;
    // The keyboard goes to the editor with the press, so that its release finds the same focus.
    const auto field = s->full_text.field();
    window.focus(field->focus_handle());
    if (!capture_view::result_press_allowed_at(view, drawn, pointer_facts(input, window),
                                               capture_view::ResultInputMode::Release))
        return;
    // Without a current target there is nothing to tie the release to, so no press is stored.
    auto target = capture_view::current_result_target(view);
    if (!target) return;
    // Stores the state as it is now, after the focus has moved: target, button, signature, editor
    // text, focus, editing state and a fresh token. release_text builds its signature with the
    // same function and passes its own text and focus, so the two sides can be compared.
    s->lease_cell->set_pending_press({std::move(*target), down.button,
                                      capture_view::press_signature(down.button, down.position, down.modifiers, down.click_count),
                                      field->model().text(), focus_id(window), capture_view::current_editing_state(view),
                                      capture_view::new_result_token()});
}

// Its release: the caret goes to the character under the pointer when the press is completed.
void release_text(const ResultEditorInput& input, const capture_view::ResultClickContext& drawn, const ui::MouseUpEvent& up,
                  ui::Window& window) {
    auto& view = *input.view;
    auto* s = view.recognised.ocr();
    if (!s) return;
    // A release over the text can't complete a button's click, so a button press still pending is
    // dropped.
    s->result_click.reset();
    const auto facts = pointer_facts(input, window);
    const auto* field = open_field(view);
    // A failed check doesn't return here. The release is still handed to
    // take_pending_result_press, with `confirmed` false, and with an empty text when the editor is
    // closed.
    const bool confirmed =
        field && capture_view::result_press_allowed_at(view, drawn, facts, capture_view::ResultInputMode::Release);
    // The text is a view into the editor's model and holds only while that text is unchanged, so
    // the release is used at once and not kept.
    const capture_view::ResultRelease release{confirmed,
                                              field ? std::string_view((*field)->model().text()) : std::string_view{},
                                              capture_view::press_signature(up.button, up.position, up.modifiers, up.click_count),
                                              up.button,
                                              focus_id(window),
                                              facts.pointer_captured,
                                              facts.primary_down};
    if (!capture_view::take_pending_result_press(view, release)) return;
    // A hand selection of the text ends the line candidate's pending input.
    capture_view::revoke_local_candidate(view);
    // Read from the view again after the two calls above, which both work on it, and copied so
    // that the field stays alive through the focus change and redraw.
    const auto editor = view.recognised.ocr()->full_text.field();
    auto& model = editor->model();
    // Keeps the caret inside the text: an index of 12 in a text of size 9 becomes 9.
    const std::size_t at = std::min(editor->index_for_point(up.position), model.text().size());
    // Compared before select_range overwrites the old selection. With 3 to 7 selected, a click at
    // 3 counts as a move because the end differs; with the caret already at 3 it doesn't, and
    // neither focus nor redraw is requested.
    const bool moved = model.selection_start() != at || model.selection_end() != at;
    model.select_range(at, at);
    if (moved) {
        window.focus(editor->focus_handle());
        input.host->redraw();
    }
}

// The editor's keys: through to it only while the lease holds; none reaches the capture's shortcuts.
void key_down(const ResultEditorInput& input, const std::weak_ptr<ResultInputLeaseHandler>& lease,
              const ui::KeyDownEvent& key, ui::EventContext& context) {
    // The lease is held weakly, so it can be gone by the time a key arrives. An expired lease
    // blocks the key just as a refusal does.
    const auto handler = lease.lock();
    if (!handler || !handler->key_allowed()) {
        context.stop_propagation();
        return;
    }
    // Escape together with control, shift or alt isn't handled here and goes on to the editor like
    // other keys.
    if (key.key == "escape" && !key.modifiers.control && !key.modifiers.shift && !key.modifiers.alt) {
        // Escape collapses the editor, keeping its text; the capture keeps the keyboard.
        context.stop_propagation();
        // The keyboard returns to the view only if the editor did close; the redraw is requested
        // either way.
        if (capture_view::close_full_text_editor(*input.view)) context.window().focus(input.view_focus);
        input.host->redraw();
    }
}

// Look and id only: a filled accent button with side padding of 12 when primary, otherwise an
// outlined one with 10. It reacts to nothing until clickable wraps it, and the callers rely on
// that to show disabled buttons.
ui::Element button(const theme::ThemePalette& p, std::string id, std::string label, bool primary) {
    auto element = ui::div()
                       .id_as(std::move(id))
                       .h(ui::Length::px(28))
                       .shrink(0)
                       .padding(ui::Edges::xy(primary ? 12 : 10, 0))
                       .items(ui::Align::center)
                       .justify(ui::Justify::center)
                       .rounded(ui::Corners::all(kOcrPanelRadius))
                       .font_size(12.5F)
                       .child(ui::text(std::move(label)).no_wrap());
    if (primary) {
        return std::move(element)
            .bg(ui::rgb(p.accent))
            .text_color(ui::rgb(p.surface))
            .font_weight(ui::FontWeight::semibold);
    }
    return std::move(element).border(ui::Edges::all(1)).border_color(ui::rgb(p.border)).hover_bg(ui::rgb(p.hover));
}

// The counterpart of ocr_panel_anchored for the registry in `input`; without one the element is
// returned as it came.
ui::Element anchored(const ResultEditorInput& input, ui::Element element, std::string_view id) {
    if (!input.registry) return element;
    return toolbar::anchored(std::move(element), id, input.registry);
}

// A button acting through the press and the release it took itself.
ui::Element clickable(const ResultEditorInput& input, ui::Element element, ResultButtonKind kind,
                      const capture_view::ResultClickContext& drawn) {
    // Copied before the element is moved from. The press is stored under this id and the release
    // looks it up by the same id, so ids must differ between the buttons of the row. The handlers
    // keep copies of `input`, so its view and host must still exist when an event arrives.
    const std::string id = element.id.value_or("");
    return std::move(element)
        .cursor(ui::CursorKind::pointing_hand)
        .on(ui::EventType::mouse_down,
            [input, kind, drawn, id](const ui::InputEvent& event, ui::EventContext& context) {
                // Done before any return below, so even a press that starts nothing stays off what
                // lies under the button.
                context.stop_propagation();
                if (input.pressed) input.pressed();
                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                auto* s = input.view->recognised.ocr();
                if (!s) return;
                // Pressing another button during a left press drops that press, so its later
                // release won't run the action.
                if (!down || down->button != ui::MouseButton::left) {
                    s->result_click.reset();
                    return;
                }
                auto& window = context.window();
                // The bounds are those of the button at the press and are stored with it. The
                // return value is ignored because the decision falls at the release, in
                // resolve_result_click.
                const auto& b = context.bounds();
                (void)capture_view::begin_result_press(*input.view, drawn, kind, id,
                                                       {b.origin.x, b.origin.y, b.size.width, b.size.height},
                                                       down->position, focus_id(window), pointer_facts(input, window));
            })
        .on(ui::EventType::mouse_up_outside,
            [view = input.view](const ui::InputEvent&, ui::EventContext&) {
                // Released elsewhere: the press is forgotten.
                if (auto* s = view->recognised.ocr(); s && s->result_click.pressed())
                    capture_view::cancel_result_click(*view, s->result_click.pressed()->lease);
            })
        .on_click([input, id](const ui::MouseUpEvent& up, ui::EventContext& context) {
            context.stop_propagation();
            if (up.button != ui::MouseButton::left) return;
            // Pointer facts are taken afresh for the release. The action then runs by the kind in
            // the stored record, not by one captured here; without a record nothing happens.
            const auto record =
                capture_view::resolve_result_click(*input.view, id, up.position, pointer_facts(input, context.window()));
            // Redraws only when the button reports that it did something.
            if (record && capture_view::run_result_button(*input.view, record->kind, *input.host)) input.host->redraw();
        });
}

}  // namespace

// Returns nothing when the editor is closed or there is no click context to check input against.
// Otherwise it moves the focus, renders the field, installs the lease and wraps the box in
// listeners, in that order, as each step uses the one before.
std::optional<ui::Element> render_result_editor(const ResultEditorInput& input, ui::Window& window,
                                                const theme::ThemePalette& palette) {
    auto& view = *input.view;
    const auto* field = open_field(view);
    const auto drawn = capture_view::result_click_context(view);
    if (!field || !drawn) return std::nullopt;
    // A copy of the shared_ptr: the field outlives the steps below even if the view lets go of it.
    const auto editor = *field;
    // Handled before the field is rendered, so this frame is already drawn with the keyboard on
    // the editor.
    if (view.recognised.ocr()->full_text.take_focus_request()) window.focus(editor->focus_handle());
    auto box = editor->render(window, "ocr-result-editor", palette);
    // The frame's lease: the input method reaches the editor through it.
    const auto handler = install_result_input_handler(
        view, window, {&view, &window.app(), window.handle(), input.view_id, editor->input_handler(), editor->focus_handle(), editor_scroll});
    // Without a handler the box gets no text input, and the weak pointer below is empty, which
    // makes key_down stop every key.
    if (handler) box = ui::Element(std::move(box).input_handler(handler));
    // The listeners mustn't keep the lease alive: once its owner drops it, lock() returns null and
    // keys are blocked.
    const std::weak_ptr<ResultInputLeaseHandler> weak = handler;
    // Mouse and key listeners are registered for the capture phase, so they run before the editor
    // box inside. Presses and releases are stopped there and handled by press_text and
    // release_text instead; keys are let through when key_down allows it.
    auto wrapper = ui::div()
                       .id_as("ocr-result-editor-area")
                       .w(ui::Length::full())
                       .capture(ui::EventType::mouse_down,
                                [input, drawn = *drawn](const ui::InputEvent& event, ui::EventContext& context) {
                                    context.stop_propagation();
                                    if (input.pressed) input.pressed();
                                    if (const auto* down = std::get_if<ui::MouseDownEvent>(&event))
                                        press_text(input, drawn, *down, context.window());
                                })
                       .capture(ui::EventType::mouse_up,
                                [input, drawn = *drawn](const ui::InputEvent& event, ui::EventContext& context) {
                                    context.stop_propagation();
                                    if (const auto* up = std::get_if<ui::MouseUpEvent>(&event))
                                        release_text(input, drawn, *up, context.window());
                                })
                       .on(ui::EventType::mouse_up_outside,
                           [view = input.view](const ui::InputEvent&, ui::EventContext&) {
                               // A press that began on the text and ended outside it must not be
                               // completed by some later release.
                               if (auto* s = view->recognised.ocr()) s->lease_cell->clear_pending_press();
                           })
                       .capture(ui::EventType::key_down,
                                [input, weak](const ui::InputEvent& event, ui::EventContext& context) {
                                    if (const auto* key = std::get_if<ui::KeyDownEvent>(&event))
                                        key_down(input, weak, *key, context);
                                })
                       // What the editor left is nobody else's either.
                       .on(ui::EventType::key_down,
                           [](const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); })
                       .child(std::move(box));
    wrapper = anchored(input, std::move(wrapper), "ocr-result-editor-area");
    // A zero basis and minimum height with grow let this container take just the height left over,
    // so a long text scrolls inside it and doesn't push the buttons away.
    return ui::div()
        .id_as(kEditorScrollId)
        .grow(1)
        .basis(ui::Length::px(0))
        .min_h(ui::Length::px(0))
        .overflow_y_scroll()
        .flex_col()
        .gap(6)
        .padding({4, 12, 8, 12})
        .child(ui::text(ocr_panel_text("编辑全文 · 复制全文使用修改后的文字", "Editing full text · Copy all uses the edited text"))
                   .font_size(11)
                   .text_color(ui::rgb(palette.text_muted)))
        .child(std::move(wrapper));
}

// Needs an open editor and a click context, like render_result_editor, so the two appear and
// vanish together. The window isn't used.
std::optional<ui::Element> render_result_buttons(const ResultEditorInput& input, ui::Window&,
                                                 const theme::ThemePalette& p) {
    auto& view = *input.view;
    const auto* field = open_field(view);
    const auto drawn = capture_view::result_click_context(view);
    if (!field || !drawn) return std::nullopt;
    auto row = ui::div()
                   .id_as("ocr-result-buttons")
                   .shrink(0)
                   .flex_row()
                   .flex_wrap()
                   .items(ui::Align::center)
                   .gap(6)
                   .padding(ui::Edges::xy(12, 10))
                   .border({1, 0, 0, 0})
                   .border_color(ui::rgb(p.border));
    // Each button registers where it was painted under its (literal) id.
    const auto add = [&](ui::Element element, std::string_view id) {
        // The builder calls consume the row, so it is moved out and assigned back for each button;
        // the order of the calls is the order on screen.
        row = std::move(row).child(anchored(input, std::move(element), id));
    };
    add(clickable(input, button(p, "ocr-copy", ocr_panel_text("复制全文", "Copy all"), true), ResultButtonKind::Copy, *drawn),
        "ocr-copy");
    add(clickable(input, button(p, "ocr-close", ocr_panel_text("返回截图", "Back to capture"), false), ResultButtonKind::Close,
                  *drawn),
        "ocr-close");
    // Blank text has nothing to translate, so the button is left out altogether. This looks at the
    // edited text, not at the recognised one.
    if (!annotation::text_is_blank((*field)->model().text())) {
        const auto* translation = capture_view::current_panel_translation(view);
        if (translation && translation->status == capture_view::PanelTranslationStatus::pending) {
            // While a translation is pending the button is dimmed and not wrapped in clickable, so
            // it can't start a second one.
            add(button(p, "ocr-translate", ocr_panel_text("正在翻译…", "Translating…"), false).opacity(0.45F), "ocr-translate");
        } else {
            add(clickable(input, button(p, "ocr-translate", ocr_panel_text("翻译", "Translate"), false),
                          ResultButtonKind::Translate, *drawn),
                "ocr-translate");
        }
    }
    // This only picks the label. Whether the button can be pressed depends on the result being
    // current, which is checked separately below.
    const bool running = capture_view::running_recognition(view).has_value();
    auto retry = button(p, "ocr-retry",
                        running ? ocr_panel_text("正在重新识别…", "Recognizing again…") : ocr_panel_text("重新识别", "Recognize again"),
                        false);
    // Without a current result the button stays in its place, dimmed and without handlers, so the
    // row doesn't shift.
    if (capture_view::ocr_result_is_current(view)) add(clickable(input, std::move(retry), ResultButtonKind::Retry, *drawn), "ocr-retry");
    else add(std::move(retry).opacity(0.3F), "ocr-retry");
    add(clickable(input, button(p, "ocr-edit-fulltext", ocr_panel_text("收起全文", "Collapse full text"), false),
                  ResultButtonKind::CloseEditor, *drawn),
        "ocr-edit-fulltext");
    return row;
}

// Forgets a text press that waits for its release; button presses in `result_click` are left
// alone. With `wheel` set, the lease's record and handler are dropped as well, and
// render_result_editor asks for a new handler when it next draws the open editor.
void drop_pending_result_press(capture_view::CaptureView& view, bool wheel) {
    auto* s = view.recognised.ocr();
    if (!s) return;
    s->lease_cell->clear_pending_press();
    if (wheel) s->lease_cell->drop_record_and_handler();
}

}  // namespace brivanta::capture_window
