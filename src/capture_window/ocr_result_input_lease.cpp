/*
 * Puts one gate in front of the editor: each text-input call goes through allowed(), which finds
 * the window again, gathers fresh facts about the view, focus and scroll, and checks them against
 * the lease before the editor is touched. A refused query answers with an empty value and a
 * refused edit does nothing. install_result_input_handler makes the lease first, then the handler,
 * then the watches that release the lease when the focus or the activation goes.
 */
#include "capture_window/ocr_result_input_lease.hpp"

#include "ui/app.hpp"

namespace brivanta::capture_window {

// The cell is held weakly, so once its owners let go of it there is no window here and the gate
// stays shut. The window is looked up by its handle at each call, since a stored pointer could
// outlast it.
ui::Window* ResultInputLeaseHandler::window() const {
    if (cell_.expired() || !source_.app) return nullptr;
    return source_.app->window(source_.window);
}

// Gathers the same five facts that the install step gave to the lease, read again now, so a focus
// or scroll that has changed since shows up in the comparison.
std::optional<capture_view::ResultInputFacts> ResultInputLeaseHandler::facts(ui::Window& window) const {
    if (!source_.view || !source_.view->recognised.ocr()) return std::nullopt;
    return capture_view::ResultInputFacts{static_cast<std::uint32_t>(window.handle().id), source_.view_id, source_.view,
                                          source_.editor_focus.is_focused(window), source_.scroll(window)};
}

// `geometry` is true for the two calls that deal in positions, bounds_for_range and
// character_index_for_point, and false for text, selection and keys. The view is dereferenced only
// after facts() has found it non-null.
bool ResultInputLeaseHandler::allowed(bool geometry) {
    auto* w = window();
    if (!w) return false;
    const auto now = facts(*w);
    return now && capture_view::result_input_allowed(*source_.view, *lease_, *now, geometry);
}

bool ResultInputLeaseHandler::key_allowed() { return allowed(false); }

std::u16string ResultInputLeaseHandler::text_for_range(ui::Utf16Range range) {
    return allowed(false) ? source_.editor->text_for_range(range) : std::u16string{};
}

std::optional<ui::Utf16Range> ResultInputLeaseHandler::selected_range() {
    return allowed(false) ? source_.editor->selected_range() : std::nullopt;
}

std::optional<ui::Utf16Range> ResultInputLeaseHandler::marked_range() {
    return allowed(false) ? source_.editor->marked_range() : std::nullopt;
}

void ResultInputLeaseHandler::unmark_text() {
    if (allowed(false)) source_.editor->unmark_text();
}

void ResultInputLeaseHandler::replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) {
    if (allowed(false)) source_.editor->replace_text_in_range(range, text);
}

void ResultInputLeaseHandler::replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                                             std::optional<ui::Utf16Range> selected) {
    if (allowed(false)) source_.editor->replace_and_mark_text_in_range(range, text, selected);
}

std::optional<ui::Bounds> ResultInputLeaseHandler::bounds_for_range(ui::Utf16Range range) {
    return allowed(true) ? source_.editor->bounds_for_range(range) : std::nullopt;
}

std::optional<std::size_t> ResultInputLeaseHandler::character_index_for_point(ui::Point point) {
    return allowed(true) ? source_.editor->character_index_for_point(point) : std::nullopt;
}

// Zero stands for an empty text as well as for a refused call; the caller cannot tell them apart.
std::size_t ResultInputLeaseHandler::text_length() { return allowed(false) ? source_.editor->text_length() : 0; }

void ResultInputLeaseHandler::edited() {
    auto* w = window();
    const auto now = w ? facts(*w) : std::nullopt;
    // Without a window or a result there are no facts to refresh the lease with, so it is switched
    // off directly.
    if (!now) {
        lease_->active = false;
        return;
    }
    (void)capture_view::refresh_result_input_lease(*source_.view, *lease_, *now);
}

void ResultInputLeaseHandler::release() {
    // Once the cell has expired the view is left alone and only the shared lease is marked
    // inactive.
    if (cell_.expired() || !source_.view) {
        lease_->active = false;
        return;
    }
    capture_view::release_result_input_lease(*source_.view, *lease_);
}

void ResultInputLeaseHandler::deactivated() {
    release();
    // A press on the result view's buttons ends with the activation too.
    if (!cell_.expired() && source_.view) {
        if (auto* s = source_.view->recognised.ocr()) s->result_click.reset();
    }
}

std::shared_ptr<ResultInputLeaseHandler> install_result_input_handler(capture_view::CaptureView& view, ui::Window& window,
                                                                      ResultInputSource source) {
    auto* s = view.recognised.ocr();
    if (!s) return nullptr;
    // Read before `source` is moved into the handler below, which takes its focus handle and
    // scroll function away.
    const capture_view::ResultInputFacts facts{static_cast<std::uint32_t>(window.handle().id), source.view_id, &view,
                                               source.editor_focus.is_focused(window), source.scroll(window)};
    auto lease = capture_view::install_result_input_lease(view, facts, capture_view::new_result_token());
    if (!lease) return nullptr;
    auto handler = std::make_shared<ResultInputLeaseHandler>(std::move(source), std::move(lease), s->lease_cell);
    // The handler owns both subscriptions, so a strong pointer in their callbacks would form a
    // cycle and it would never be freed. The lock also keeps it alive while a callback runs.
    const std::weak_ptr<ResultInputLeaseHandler> weak = handler;
    handler->focus_watch_ = window.on_focus_change(handler->source_.editor_focus, [weak](bool focused, ui::Window&) {
        if (const auto held = weak.lock(); held && !focused) held->release();
    });
    handler->activation_watch_ = window.observe_activation([weak](bool active, ui::Window&) {
        if (const auto held = weak.lock(); held && !active) held->deactivated();
    });
    s->lease_cell->set_handler(handler);
    return handler;
}

}  // namespace brivanta::capture_window
