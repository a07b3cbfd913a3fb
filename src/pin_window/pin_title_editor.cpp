/*
 * Runs the title input over a pin from opening to commit or cancel. The open field is held by the
 * view's mode, and its presence there tells the functions whether an edit is under way.
 * begin_pin_title_edit creates the field, render_pin_title_editor draws it and routes Enter to
 * commit_pin_title and Escape to close_pin_title_edit, and both of these finish through end_edit.
 * Drawing also records the input's bounds, which press_outside_pin_title_editor reads.
 */
#include "pin_window/pin_title_editor.hpp"

#include <algorithm>

#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_title.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

// The standard text box's height.
constexpr float kEditorHeight = 36;
constexpr std::string_view kEditorId = "pin-title-editor";

// The common end of commit and cancel: the mode leaves the edit, the keyboard focus is given up
// and the pin is drawn again without the input.
void end_edit(PinView& view, ui::Window& window) {
    view.mode().end_title_edit();
    window.blur();
    window.refresh();
}

}  // namespace

PinTitleEditorRect pin_title_editor_rect(float width, float height, float editor_height, bool top) {
    PinTitleEditorRect rect;
    // Above 92 the margin is 6 a side with a cap of 320, otherwise 2 a side with a floor of 1. A
    // pin 400 wide gets an input 320 wide at left 40, one 92 wide gets 88 at left 2.
    rect.width = width > 92 ? std::min(width - 12, 320.0f) : std::max(width - 4, 1.0f);
    rect.left = (width - rect.width) / 2;
    rect.height = editor_height;
    rect.top = top ? 6 : height - 6 - editor_height;
    return rect;
}

core::BilingualText pin_title_placeholder() { return {"贴图标题（留空则不显示）", "Pin title (empty hides it)"}; }

void begin_pin_title_edit(PinView& view, ui::Window& window) {
    if (!view.mode().title_editor()) {
        // The input opens over a pin that does nothing else: colour picking ends first, and while
        // a window gesture or a drawing stroke is under way it does not open.
        if (!view.mode().is<PinIdle>() && !view.mode().is<PinPicking>()) return;
        end_pin_colour_pick(view);
        auto model = toolbar::TextFieldModel::plain(pin_title_text(view.title().title()),
                                                    std::string(settings::pick_ui_text_pair(pin_title_placeholder())));
        // The callback holds the view weakly, so the field does not keep the view alive and an
        // event that comes after the view is gone does nothing.
        std::weak_ptr<PinView> weak = view.weak_from_this();
        toolbar::TextFieldOwner owner;
        owner.on_event = [weak](toolbar::TextFieldEvent event) {
            auto live = weak.lock();
            if (!live) return;
            if (auto* w = live->window()) {
                // Enter comes to the editor's own key handler; the rest is drawing.
                if (event == toolbar::TextFieldEvent::Changed) w->refresh();
            }
        };
        view.mode().start_title_edit(toolbar::TextField::create(std::move(model), std::move(owner)));
    }
    window.focus(view.mode().title_editor()->focus_handle());
    if (!window.is_active()) window.activate();
    window.refresh();
}

void commit_pin_title(PinView& view, ui::Window& window) {
    const toolbar::TextField* editor = view.mode().title_editor();
    if (!editor) return;
    std::string title = normalize_pin_title(editor->model().text());
    // The record is written first and the view changed after: a refused store returns with the
    // title and the open input untouched, so the typed text is kept for another try. A pin without
    // a record skips this and only changes its own title.
    if (const PinRecordLink* record = view.link().record()) {
        const auto& lease = *record->lease;
        auto stored = pin::apply_pin_group_edit(lease.root, pin::SetPinTitle{lease.record_id, title});
        if (!stored) {
            view.show_status(stored.error().message());
            return;
        }
        const auto& context = view.context();
        pin::notify_pin_windows_workspace_refresh({context.data_dir, context.runtime_dir});
    }
    view.title().set_title(std::move(title));
    end_edit(view, window);
}

void close_pin_title_edit(PinView& view, ui::Window& window) {
    if (view.mode().title_editor()) end_edit(view, window);
}

std::optional<ui::Element> render_pin_title_editor(PinView& view, ui::Window& window) {
    toolbar::TextField* editor = view.mode().title_editor();
    if (!editor) return std::nullopt;
    const ui::Size viewport = window.viewport_size();
    const auto rect =
        pin_title_editor_rect(viewport.width, viewport.height, kEditorHeight, view.title().position() == 1);
    view.mode().title_editor_drawn(ui::Bounds{{rect.left, rect.top}, {rect.width, rect.height}});
    const auto& palette = theme::theme_palette(view.app());
    std::weak_ptr<PinView> weak = view.weak_from_this();
    // Left and right presses stop at the box, so a click into the input is not also handled by the
    // pin beneath it.
    const auto swallow = [](const ui::InputEvent& event, ui::EventContext& cx) {
        const auto* press = std::get_if<ui::MouseDownEvent>(&event);
        if (press && (press->button == ui::MouseButton::left || press->button == ui::MouseButton::right)) {
            cx.stop_propagation();
        }
    };
    return ui::div()
        .id_as(std::string(kEditorId) + "-box")
        .absolute()
        .left(rect.left)
        .top(rect.top)
        .w(ui::Length::px(rect.width))
        .rounded(ui::Corners::all(6))
        .shadow({ui::rgba(0x0000001A), {0, 4}, 6, -1})
        .shadow({ui::rgba(0x0000001A), {0, 2}, 4, -2})
        .on(ui::EventType::mouse_down, swallow)
        .capture(ui::EventType::key_down,
                 [weak](const ui::InputEvent& event, ui::EventContext& cx) {
                     // The capture phase comes before the input's own key handling, so Enter and
                     // Escape are taken here first.
                     const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                     auto live = weak.lock();
                     // Repeats of a held key and combinations such as Shift+Enter are left to the
                     // input.
                     if (!key || !live || key->is_repeat || key->modifiers != ui::Modifiers{}) return;
                     const toolbar::TextField* open = live->mode().title_editor();
                     // While an input method is composing, Enter and Escape belong to the
                     // composition and must not end the title edit.
                     if (open && open->model().composing()) return;
                     if (key->key == "enter") {
                         commit_pin_title(*live, cx.window());
                     } else if (key->key == "escape") {
                         close_pin_title_edit(*live, cx.window());
                     } else {
                         return;
                     }
                     cx.stop_propagation();
                 })
        // Whatever the input did not use stays with it: typing never reaches the pin's shortcuts.
        .on(ui::EventType::key_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
        .child(editor->render(window, std::string(kEditorId), palette));
}

bool press_outside_pin_title_editor(const PinView& view, ui::Point at) {
    // Without recorded bounds the answer is false, so a press is not taken as outside before the
    // input has been drawn.
    const auto bounds = view.mode().title_editor_bounds();
    return view.mode().title_editor() && bounds && !bounds->contains(at);
}

}  // namespace brivanta::pin_window
