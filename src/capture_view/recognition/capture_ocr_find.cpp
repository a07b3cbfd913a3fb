/*
 * Keys and buttons meet in one action function, which drops stale state, checks availability,
 * refreshes the matches and only then acts. The bar lives in the recognition state beside the text
 * layer it was opened on, and it falls away when that layer, the drawing or the editing state
 * moves on. Typing changes the query, renews the bar's token and searches again. Because several
 * helpers can close the bar, callers look it up again after them instead of keeping a reference.
 */
#include "capture_view/recognition/capture_ocr_find.hpp"

#include <memory>
#include <string>

#include "capture_view/recognition/capture_ocr_marks.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "ocr/find/find_query_edit.hpp"

namespace brivanta::capture_view {

namespace {

const core::BilingualText kUnavailable{"暂不可操作", "Temporarily unavailable"};

// The layer's positions are pixels of the recognised area.
ocr::FindBounds layer_bounds(const CaptureOcrState& state) {
    // The area's own x and y stay out, as layer positions already start at its corner: an area of
    // 300 by 200 at (100, 50) gives bounds from (0, 0) with that size.
    const auto& area = state.shown.recognised_area;
    return {0, 0, static_cast<float>(area.width), static_cast<float>(area.height)};
}

// Shift is not handed over, so it plays no part in whether the key counts as query text.
bool typed_text(const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    return ocr::is_query_text(key.text, m.control, m.alt, m.platform, m.function);
}

void refresh_capture_find(CaptureView& view) {
    close_capture_find_if_stale(view);
    // The stale check may just have dropped the bar, so its presence is tested after that call,
    // not before.
    if (!view.recognised.ocr() || !view.recognised.ocr()->find) return;
    auto& state = *view.recognised.ocr();
    ocr::refresh_find_bar(state.find->bar, state.find->query, *state.shown.layer, layer_bounds(state),
                          capture_find_availability(view));
}

// Needs an open bar. The token is renewed before the refresh, so the new search runs under the new
// token.
void on_query_changed(CaptureView& view) {
    ocr::renew_find_query_token(view.recognised.ocr()->find->bar);
    refresh_capture_find(view);
}

// With a bar already open this only hands the keyboard back to the query, and the typed text
// stays. If opening fails, the status line takes the error and a sensitive review in progress is
// left standing.
void open_capture_find(CaptureView& view) {
    auto& state = *view.recognised.ocr();
    if (!state.find) {
        // The bar gets its own copy of the text, which the availability check later compares with
        // the layer's.
        auto text = std::make_shared<const std::string>(state.shown.layer->text);
        auto bar = ocr::open_find_bar(state.shown.layer, std::move(text));
        if (!bar) {
            set_status(view, bar.error());
            return;
        }
        // The review and the find bar do not stand together.
        state.sensitive.reset();
        state.find = CaptureFindBar{std::move(*bar), {}, true, view.editing.editor().document.revision};
    }
    state.find->query_focused = true;
}

void mark_all_matches(CaptureView& view) {
    auto& state = *view.recognised.ocr();
    auto& bar = state.find->bar;
    const auto quads = ocr::find_bar_mark_quads(bar, *state.shown.layer, layer_bounds(state), capture_find_availability(view));
    // No quads means nothing is drawn and the bar stays open.
    if (!quads) return;
    const auto kind = bar.kind.kind;
    const auto colour = ocr::find_mark_colour(kind, view.editing.editor().working_style.color, std::nullopt);
    // On an error the bar stays open and carries the message. On success the bar may be gone after
    // the stale check below, so nothing may touch `bar` from there on.
    if (const auto error = apply_capture_text_marks(view, kind, *quads, colour)) {
        bar.message = *error;
        return;
    }
    // The marks changed the drawing the bar was opened on: it closes, the keys return to the view.
    close_capture_find_if_stale(view);
}

void apply_capture_find_action(CaptureView& view, ocr::FindAction action) {
    auto& state = *view.recognised.ocr();
    auto& bar = state.find->bar;
    const auto availability = capture_find_availability(view);
    switch (action) {
    case ocr::FindAction::Previous:
    case ocr::FindAction::Next:
        ocr::step_find_bar(bar, action == ocr::FindAction::Previous, *state.shown.layer, layer_bounds(state), availability);
        break;
    case ocr::FindAction::Select:
        if (const auto match = ocr::select_find_bar_match(bar, availability)) {
            // The match becomes the layer's ordinary selection, and the query gives up the
            // keyboard so that the next keys act on that selection.
            set_layer_selection(state, {match->start, match->end});
            // So does one chosen through the find bar.
            if (state.retry) state.retry->revoke();
            state.find->query_focused = false;
        }
        break;
    case ocr::FindAction::MarkAll: mark_all_matches(view); break;
    case ocr::FindAction::ChooseHighlight:
    case ocr::FindAction::ChooseUnderline:
    case ocr::FindAction::ChooseWave:
    case ocr::FindAction::ChooseStrike:
    case ocr::FindAction::ToggleKindMenu:
        if (bar.source_verified) ocr::update_mark_kind_state(bar.kind, action);
        break;
    // Open and Close are dealt with by the caller before it gets here.
    case ocr::FindAction::Open:
    case ocr::FindAction::Close:
    case ocr::FindAction::Nothing: break;
    }
}

}  // namespace

ocr::FindAvailability capture_find_availability(const CaptureView& view) {
    ocr::FindAvailability availability;
    // Without a layer the default availability is returned, before anything of the result is read.
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.layer) return availability;
    const auto& state = *view.recognised.ocr();
    // Keys reach the view only while its window is active and holds the focus.
    availability.own_focus = true;
    availability.idle = ocr_layer_takes_input(view) && !ocr_layer_dragging(view);
    // The texts are compared by content, and only while a bar is open; without one, the result's
    // own currency decides, so that Find can be opened at all.
    availability.result_current =
        ocr_result_is_current(view) && (!state.find || *state.find->bar.source.text == state.shown.layer->text);
    return availability;
}

void close_capture_find_if_stale(CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->find) return;
    const auto& state = *view.recognised.ocr();
    // Equal text is not enough here: the bar must belong to this very layer, at the drawing
    // revision it was opened on, with no text edit under way. For example, a bar opened at
    // revision 7 closes once the document is at 8.
    const bool current = state.shown.layer && state.find->bar.source.identity == state.shown.layer &&
                         state.find->opened_revision == view.editing.editor().document.revision && !view.editing.editor().text_edit &&
                         !view.popup.holds_edit();
    if (!current) view.recognised.ocr()->find.reset();
}

void clear_capture_find_on_manual_selection(CaptureOcrState& state) {
    // A selection made by hand outdates a line's candidate.
    if (state.retry) state.retry->revoke();
    if (!state.find) return;
    auto& bar = state.find->bar;
    // The bar stays open with its query; only the find state, the message and the keyboard focus
    // are cleared.
    ocr::renew_find_query_token(bar);
    ocr::reset_find_state(bar.find);
    bar.message = {};
    state.find->query_focused = false;
}

void perform_capture_find_action(CaptureView& view, ocr::FindAction action, CaptureHost& host) {
    if (!view.recognised.ocr()) return;
    if (view.recognised.ocr()->find) ocr::renew_find_query_token(view.recognised.ocr()->find->bar);
    // Close comes before the availability check, so a bar can be closed even while the layer takes
    // no input.
    if (action == ocr::FindAction::Close) {
        view.recognised.ocr()->find.reset();
        host.redraw();
        return;
    }
    close_stale_ocr_result(view);
    close_capture_find_if_stale(view);
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.layer) return;
    if (!capture_find_availability(view).usable()) {
        // The refusal shows only in an open bar; a refused Open just redraws.
        if (view.recognised.ocr()->find) view.recognised.ocr()->find->bar.message = kUnavailable;
        host.redraw();
        return;
    }
    if (action == ocr::FindAction::Open) {
        open_capture_find(view);
    } else if (view.recognised.ocr()->find) {
        refresh_capture_find(view);
        // The refresh can close the bar, and the action function reads it unchecked, hence the
        // second test.
        if (view.recognised.ocr() && view.recognised.ocr()->find) apply_capture_find_action(view, action);
    }
    host.redraw();
}

bool handle_capture_find_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    close_stale_ocr_result(view);
    close_capture_find_if_stale(view);
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.layer) return false;
    auto& state = *view.recognised.ocr();
    const auto& m = key.modifiers;
    const bool focused = state.find && state.find->query_focused;
    const auto action = ocr::find_key_action(key.key, {m.control, m.alt, m.shift, m.platform, m.function}, focused);
    if (action != ocr::FindAction::Nothing) {
        // Another state of the view (a tool, an edit, a popup) keeps its keys; so do the view's
        // own Escape and Enter while no bar is open.
        if (!ocr_layer_takes_input(view) || (action != ocr::FindAction::Open && !state.find)) return false;
        const bool repeats = action == ocr::FindAction::Next || action == ocr::FindAction::Previous;
        // Holding a key down steps on through the matches; for other actions the repeats are
        // consumed without effect, so a held key does not run them again.
        if (!key.is_repeat || repeats) perform_capture_find_action(view, action, host);
        return true;
    }
    if (!focused || !ocr_layer_takes_input(view)) return false;
    auto& query = state.find->query;
    if (key.key == "backspace" && !m.control && !m.alt && !m.platform && !m.function) {
        // On an empty query the key is still consumed, so it does not reach the view behind the
        // bar.
        if (!query.empty()) {
            ocr::drop_last_query_grapheme(query);
            on_query_changed(view);
        }
        host.redraw();
        return true;
    }
    if (key.key == "tab" && !m.control && !m.alt) {
        // The keys go back to the text layer; the bar stays.
        state.find->query_focused = false;
        host.redraw();
        return true;
    }
    // The action keys were handled above, so what arrives here is either query text or left to the
    // view.
    if (!typed_text(key)) return false;
    query += key.text;
    on_query_changed(view);
    host.redraw();
    return true;
}

ocr::FindStatus capture_find_status(const CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->find) return {};
    const auto& bar = view.recognised.ocr()->find->bar;
    return ocr::find_status(bar.find, bar.source, capture_find_availability(view));
}

// None without a bar, so a caller can tell that from a list of quads.
std::optional<std::vector<ocr::OcrQuad>> capture_find_current_quads(const CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->find) return std::nullopt;
    const auto& bar = view.recognised.ocr()->find->bar;
    return ocr::located_find_match_quads(bar.find, bar.source, layer_bounds(*view.recognised.ocr()), capture_find_availability(view));
}

}  // namespace brivanta::capture_view
