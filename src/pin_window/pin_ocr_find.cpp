/*
 * Drives the find bar over a pin's recognised text, from keys, field edits and button clicks to
 * the selection or marks they produce. Keys go through handle_pin_find_key and
 * apply_pin_find_command to run_pin_find_action. A click starts from a snapshot made by
 * pin_find_action_snapshot, is installed and then armed by install_or_arm_pin_find_action, and
 * runs in commit_pin_find_action. The snapshot is compared with the live state at each of these
 * steps, so a click on something that has since changed does nothing. The bar remembers the result
 * signature and generation it was opened for and is closed once they differ.
 */
#include "pin_window/pin_ocr_find.hpp"

#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_ocr_sensitive.hpp"
#include "pin_window/pin_panel_clicks.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_text_marks.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin_window {

namespace {

// The result that belongs to the pin's content as it is now, or null. The signature is computed
// anew on each call, so the pointer should not be kept across changes to the view.
const PinOcrResult* current_result(const PinView& view) {
    return view.ocr().current_result(pin_ocr_content_signature(view));
}

// Null for a QR result as well as for no result, so the find functions below treat both as having
// no text to search. A non-null layer implies that current_result is non-null too.
const ocr::OcrTextLayer* current_layer(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    return installed && installed->source != PinOcrSource::qr ? installed->layer.get() : nullptr;
}

// The values are passed by position, so their order must follow the fields of FindAvailability.
ocr::FindAvailability availability_of(const PinFindReadiness& readiness) {
    return {readiness.focus, readiness.layer_current, readiness.bar_current, readiness.composing};
}

// Computed from the present transform on each call, because moving or scaling the image changes
// which matches are visible.
ocr::FindBounds visible_bounds(const PinView& view, const ui::Window& window) {
    return pin_visible_image_rect(pin_image_transform(view, window));
}

// A fresh snapshot token: every snapshot of the bar taken before is stale.
void reset_find_cancel_token(PinFindBar& bar) { ocr::renew_find_query_token(bar.bar); }

// A pending click was aimed at the old query's matches, so it is dropped before the new search
// runs.
void on_query_changed(PinView& view, ui::Window& window) {
    clear_pin_find_actions(view);
    refresh_pin_find(view, window);
}

// Opens the bar, or only moves the focus to its field if it is open already, which keeps the query
// and matches.
void open_pin_find(PinView& view, ui::Window& window) {
    auto& ocr = view.ocr();
    if (!ocr.panels().find()) {
        const PinOcrResult* installed = current_result(view);
        const ocr::OcrTextLayer* layer = current_layer(view);
        if (!installed || !layer) return;
        auto bar = ocr::open_find_bar(installed->layer, std::make_shared<const std::string>(layer->text));
        // A failed opening ends here with a status message and leaves the sensitive review as it
        // was.
        if (!bar) {
            view.show_status(bar.error());
            return;
        }
        // The bar and the sensitive review take the same corner: opening one closes the other.
        close_pin_sensitive_review(view);
        // The signature and generation stored here are what pin_find_readiness and
        // close_stale_pin_find later compare with the live result.
        ocr.panels().open_find(PinFindBar{std::move(*bar), new_pin_find_field(view), installed->signature, ocr.generation()});
    }
    window.focus(ocr.panels().find()->field->focus_handle());
    window.refresh();
}

// Turns a match into the text selection. The bar must be open; run_pin_find_action has checked
// that.
void select_current_match(PinView& view, ui::Window& window, const ocr::FindAvailability& availability,
                          const PinFindAction* snapshot) {
    auto& ocr = view.ocr();
    auto& bar = *ocr.panels().find();
    // Null when the command did not come from a click or the snapshot had no current match; the
    // find layer is then not given a handle to compare with.
    const auto* clicked = snapshot && snapshot->current ? &*snapshot->current : nullptr;
    const auto match = ocr::select_find_bar_match(bar.bar, availability, clicked);
    if (!match) return;
    const ocr::OcrTextLayer* layer = current_layer(view);
    // The match offsets are checked against the layer before use, and nothing has been changed yet
    // if they do not fit.
    const auto range = layer ? checked_text_selection_range(*layer, {match->start, match->end}) : std::nullopt;
    if (!range) return;
    ocr.text().set_range(*range);
    // The keyboard selection is set to the same ends, so that extending it by key continues from
    // the match and not from an earlier selection.
    ocr.text().set_keyboard(ocr::TextLayerSelection{range->start, range->end});
    ocr.text().show_tools(range->start < range->end);
    // The selection is part of each click snapshot, so snapshots from before this point no longer
    // fit.
    clear_pin_find_actions(view);
    bar.bar.message = {};
    // The new selection is the find bar's, not the one a line retry was asked for.
    discard_pin_local_candidate(view, kRetryFindSelectReason);
    // The focus leaves the query field for the pin, but only in an active window.
    if (window.is_active()) window.focus(view.focus_handle());
}

// Marks the matches in the bar's present mark kind. The permission is tested again here, though
// the click path has tested it, so that each route to this function obeys it.
void mark_all_matches(PinView& view, ui::Window& window, const ocr::FindAvailability& availability,
                      const PinFindAction* snapshot) {
    if (!pin_find_marking_allowed(view)) return;
    auto& bar = *view.ocr().panels().find();
    const ocr::OcrTextLayer* layer = current_layer(view);
    if (!layer) return;
    const auto* clicked = snapshot && snapshot->marking ? &*snapshot->marking : nullptr;
    const auto quads = ocr::find_bar_mark_quads(bar.bar, *layer, visible_bounds(view, window), availability, clicked);
    if (!quads) return;
    // Read before marking, because the bar may be closed below and its field can then no longer be
    // asked.
    const bool had_focus = pin_find_query_focused(view, window);
    // On failure the bar stays open and shows the error.
    if (const auto error = apply_pin_text_marks(view, window, bar.bar.kind.kind, *quads)) {
        bar.bar.message = *error;
        return;
    }
    // Applying marks may leave the bar out of date. Only if it really closed, and its field had
    // the focus, does the focus go to the pin; otherwise it stays where it is.
    close_stale_pin_find(view);
    if (!view.ocr().panels().find() && had_focus && window.is_active()) window.focus(view.focus_handle());
}

bool same_token(const ocr::SharedFindToken& a, const ocr::SharedFindToken& b) { return a == b; }

// The bar is still the one the element was drawn from.
bool bar_matches_action(const PinView& view, const PinFindAction& action, const ui::Window& window) {
    // A missing or unverified bar fits no action.
    const auto* find = view.ocr().panels().find();
    if (!find || !find->bar.source_verified) return false;
    const auto& bar = find->bar;
    // A different token means that the bar, its query state or its mark kind was renewed after the
    // snapshot, even if the values look the same.
    if (!same_token(bar.bar_token, action.bar_token) || !same_token(bar.query_token, action.query_token) ||
        !same_token(bar.kind.token, action.kind_token) || bar.source.text != action.source_text) {
        return false;
    }
    // Three texts must agree: what the field holds, what was last searched and what was searched
    // when the button was drawn. If the field says "cat" while the last search was "ca", the
    // action is refused until the search catches up.
    if (find->field->model().composing() || find->query() != bar.last_submitted ||
        bar.last_submitted != action.applied_query) {
        return false;
    }
    // The match handles and the status are tested against the live find state, so a click is also
    // refused when the status the bar showed no longer holds.
    const auto availability = availability_of(pin_find_readiness(view, window));
    if (action.current && !ocr::check_find_match_handle(bar.find, *action.current, bar.source, availability)) return false;
    if (action.marking && !ocr::check_marking_handle(bar.find, *action.marking, bar.source, availability)) return false;
    return ocr::find_status(bar.find, bar.source, availability) == action.summary;
}

}  // namespace

// Searches again with the field's present text. A stale bar is closed first, so its matches are
// never refreshed with the layer of another result.
void refresh_pin_find(PinView& view, ui::Window& window) {
    close_stale_pin_find(view);
    auto& ocr = view.ocr();
    const ocr::OcrTextLayer* layer = current_layer(view);
    if (!ocr.panels().find() || !layer) return;
    ocr::refresh_find_bar(ocr.panels().find()->bar, ocr.panels().find()->query(), *layer, visible_bounds(view, window),
                          availability_of(pin_find_readiness(view, window)));
    window.refresh();
}

// Needs an unlocked pin and a current result from local text recognition; text from another source
// can be searched but not marked.
bool pin_find_marking_allowed(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    return !view.flags().locked() && installed && installed->source == PinOcrSource::local_text;
}

// True while the text can be worked with: it is shown, has a current layer, and no busy state,
// open menu or annotation edit has precedence.
bool pin_text_layer_interactive(const PinView& view, const ui::Window&) {
    return view.ocr().text().on() && current_layer(view) && !pin_is_busy(view) &&
           !(view.chrome() && view.chrome()->menu_shown()) && !pin_annotation_edit_in_progress(view);
}

bool pin_find_query_focused(const PinView& view, const ui::Window& window) {
    const auto* find = view.ocr().panels().find();
    const auto focused = window.focused();
    return find && focused && *focused == find->field->focus_handle();
}

// An inactive window never holds the keyboard, even if it remembers a focused element. In an
// active one the pin itself, the query field and the candidate text all count.
bool pin_holds_keyboard(const PinView& view, const ui::Window& window) {
    const auto focused = window.focused();
    if (!window.is_active() || !focused) return false;
    return *focused == view.focus_handle() || pin_find_query_focused(view, window) ||
           pin_candidate_has_focus(view, window);
}

// The field belongs to the bar, and the bar to the view, so the callback holds the view weakly; a
// strong pointer would make a cycle that keeps the view alive.
std::shared_ptr<toolbar::TextField> new_pin_find_field(PinView& view) {
    auto model = toolbar::TextFieldModel::plain(
        "", std::string(settings::pick_ui_text("在识别文字中查找", "Find in recognized text")));
    toolbar::TextFieldOwner owner;
    owner.on_event = [weak = view.weak_from_this()](toolbar::TextFieldEvent event) {
        auto live = weak.lock();
        // Other field events do not change the text and are ignored.
        if (!live || event != toolbar::TextFieldEvent::Changed) return;
        if (auto* window = live->window()) on_query_changed(*live, *window);
    };
    return toolbar::TextField::create(std::move(model), std::move(owner));
}

// Collects the conditions that the commands and click steps test. It is computed fresh on each
// call and should not be stored across a change of focus or result.
PinFindReadiness pin_find_readiness(const PinView& view, const ui::Window& window) {
    PinFindReadiness readiness;
    readiness.focus = pin_holds_keyboard(view, window);
    readiness.layer_current = pin_text_layer_interactive(view, window);
    const auto* find = view.ocr().panels().find();
    const PinOcrResult* installed = current_result(view);
    // Without a bar nothing can be stale, so this is true. For that reason run_pin_find_action
    // tests for the bar separately.
    readiness.bar_current = !find || (installed && find->bar.source_verified &&
                                      same_pin_ocr_signature(find->signature, installed->signature) &&
                                      find->generation == view.ocr().generation());
    readiness.composing = find && find->field->model().composing();
    return readiness;
}

// Gathers what decides where things are drawn: result, generation, visible part, image size,
// origin and both scales. A click whose key differs from the live one was aimed at another
// picture. Without a current result the signature keeps its default value.
PinFindLayoutKey pin_find_layout_key(const PinView& view, const ui::Window& window) {
    const PinImageTransform transform = pin_image_transform(view, window);
    PinFindLayoutKey key;
    if (const PinOcrResult* installed = current_result(view)) key.signature = installed->signature;
    key.generation = view.ocr().generation();
    key.visible = pin_visible_image_rect(transform);
    key.image_width = transform.image_width;
    key.image_height = transform.image_height;
    key.origin_x = transform.origin_x();
    key.origin_y = transform.origin_y();
    key.scale = transform.scale();
    key.window_scale = transform.scale_factor;
    return key;
}

// Drops a press that was not armed by the time the check after the frame runs. The owner token
// ties the check to one press, so a newer press in the same cell is left alone.
void drop_unarmed_pin_find_click(PinView& view, ui::Window& window) {
    drop_unarmed_click_after_frame(*view.ocr().panels().find_cell(), window, view.weak_from_this(),
                                   [](PinView& live, const SharedPanelToken& owner) {
                                       if (press_still_unarmed(*live.ocr().panels().find_cell(), owner)) {
                                           clear_pin_find_actions(live);
                                       }
                                   });
}

// Closes the bar unless the text is shown and the result is the one it was opened for.
void close_stale_pin_find(PinView& view) {
    auto& ocr = view.ocr();
    if (!ocr.panels().find()) return;
    const PinOcrResult* installed = current_result(view);
    // The order matters: a non-null layer proves that installed is non-null before its signature
    // is read. The generation is compared too, so an equal signature alone is not enough to keep
    // the bar.
    const bool current = ocr.text().on() && current_layer(view) && ocr.panels().find()->bar.source_verified &&
                         same_pin_ocr_signature(ocr.panels().find()->signature, installed->signature) &&
                         ocr.panels().find()->generation == ocr.generation();
    if (current) return;
    clear_pin_find_actions(view);
    ocr.panels().close_find();
}

// Clearing the cell drops the pending click, and the new token makes snapshots held by elements
// already drawn fail their check. Buttons therefore work again only after being drawn with a new
// snapshot.
void clear_pin_find_actions(PinView& view) {
    view.ocr().panels().find_cell()->clear();
    if (view.ocr().panels().find()) reset_find_cancel_token(*view.ocr().panels().find());
}

// The bar stays open with its query, but its find state and message are reset, and the retry
// candidate made for the old selection is discarded.
void revoke_pin_find_for_image_selection(PinView& view) {
    clear_pin_find_actions(view);
    discard_pin_local_candidate(view, kRetrySelectionReason);
    auto* find = view.ocr().panels().find();
    if (!find) return;
    ocr::reset_find_state(find->bar.find);
    find->bar.message = {};
}

// Run before drawing, so that the frame is not built from an outdated result. The recognition is
// checked first, since closing the bar depends on which result is current.
void check_pin_find_before_render(PinView& view, ui::Window& window) {
    check_pin_recognition_current(view);
    close_stale_pin_find(view);
    auto& cell = *view.ocr().panels().find_cell();
    if (!view.ocr().text().on()) return;
    // The pending action may have been overtaken by a change since the press. Only the cell is
    // cleared, so the bar's token stays as it is.
    if (const PinFindAction* pending = cell.pending(); pending && !pin_find_action_is_current(view, *pending, window)) {
        cell.clear();
    }
}

// Returns true when the key is used up and false when the caller may go on with it.
bool handle_pin_find_key(PinView& view, const ui::KeyDownEvent& key, ui::Window& window) {
    auto& ocr = view.ocr();
    const auto& m = key.modifiers;
    const bool focused = pin_find_query_focused(view, window);
    // An open composition keeps every key for the input method.
    if (focused && ocr.panels().find()->field->model().composing()) return false;
    const auto code = ocr::find_key_action(key.key, {m.control, m.alt, m.shift, m.platform, m.function}, focused);
    // With the menu open, other find keys are used up without effect while the text is shown.
    if (code != ocr::FindAction::Nothing) {
        // The open menu keeps its keys; Escape still reaches it.
        if (view.chrome() && view.chrome()->menu_shown()) return code != ocr::FindAction::Close && ocr.text().on();
        // An annotation being edited gets the key instead.
        if (pin_annotation_edit_in_progress(view)) return false;
        // Opening needs shown text with a layer, while the other commands need an open bar.
        // Without these the key is left to the caller.
        if (code == ocr::FindAction::Open ? !ocr.text().on() || !current_layer(view) : !ocr.panels().find()) return false;
        // A held F3 keeps stepping with each repeat. Repeats of other find keys are used up but do
        // nothing, so a held key does not run its command again and again.
        const bool repeats = key.key == "f3";
        if (!key.is_repeat || repeats) apply_pin_find_command(view, code, window);
        return true;
    }
    // Shift is not tested, so Tab and Shift+Tab do the same.
    if (!focused || key.key != "tab" || m.control || m.alt) return false;
    // The keys go back to the text layer; the bar stays.
    window.focus(view.focus_handle());
    window.refresh();
    return true;
}

// Passes a key meant for the query field on to the next frame. True tells the caller not to use it
// as a shortcut; false means that the field does not have the focus.
bool defer_key_to_pin_find_query(PinView& view, const ui::KeyDownEvent& key, ui::Window& window) {
    if (!pin_find_query_focused(view, window)) return false;
    // Without a frame the bar is not drawn at all; the key is dropped rather than taken as one of
    // the pin's shortcuts.
    if (view.current_frame()) window.on_next_frame([key](ui::Window& w) { w.dispatch_input(key); });
    return true;
}

// Runs a command that has no click snapshot. A click still pending is dropped first, so it cannot
// act later on the state this command leaves.
void apply_pin_find_command(PinView& view, ocr::FindAction code, ui::Window& window) {
    auto& ocr = view.ocr();
    ocr.panels().find_cell()->clear();
    if (ocr.panels().find()) reset_find_cancel_token(*ocr.panels().find());
    if (code == ocr::FindAction::Close) {
        // Read before closing, because afterwards there is no field to compare the focus with.
        // Closing asks for no readiness, so a stale bar can be closed too.
        const bool had_focus = pin_find_query_focused(view, window);
        ocr.panels().close_find();
        if (had_focus && window.is_active()) window.focus(view.focus_handle());
        window.refresh();
        return;
    }
    // Both checks may remove the result or the bar, so they come before the readiness is read.
    check_pin_recognition_current(view);
    close_stale_pin_find(view);
    if (code == ocr::FindAction::Open) {
        // Opening needs the result and the layer, not a bar: the bar is what it makes.
        const auto readiness = pin_find_readiness(view, window);
        if (readiness.focus && readiness.layer_current && !readiness.composing) open_pin_find(view, window);
        return;
    }
    if (!pin_find_readiness(view, window).ready()) return;
    // Selecting and marking do nothing through this route; they reach run_pin_find_action from a
    // committed click.
    if (code == ocr::FindAction::Previous || code == ocr::FindAction::Next) {
        // The field may hold text that was not searched yet, so the matches are brought up to date
        // before stepping. This may also close the bar, which run_pin_find_action tests again.
        refresh_pin_find(view, window);
        run_pin_find_action(view, code, nullptr, window);
    }
}

// The common end of the key and click routes. The snapshot is null for a key; for a click it
// carries the match or marking handle that was on screen.
void run_pin_find_action(PinView& view, ocr::FindAction code, const PinFindAction* snapshot, ui::Window& window) {
    const auto readiness = pin_find_readiness(view, window);
    auto& ocr = view.ocr();
    if (!readiness.ready() || !ocr.panels().find()) return;
    const ocr::OcrTextLayer* layer = current_layer(view);
    if (!layer) {
        // The bar is open only over a current layer; without one the action is dropped.
        assert(!"a find bar without its text layer");
        return;
    }
    const auto availability = availability_of(readiness);
    auto& bar = ocr.panels().find()->bar;
    switch (code) {
    case ocr::FindAction::Previous:
    case ocr::FindAction::Next:
        // The flag is true for stepping backwards.
        ocr::step_find_bar(bar, code == ocr::FindAction::Previous, *layer, visible_bounds(view, window), availability);
        break;
    case ocr::FindAction::Select: select_current_match(view, window, availability, snapshot); break;
    case ocr::FindAction::MarkAll: mark_all_matches(view, window, availability, snapshot); break;
    case ocr::FindAction::ChooseHighlight:
    case ocr::FindAction::ChooseUnderline:
    case ocr::FindAction::ChooseWave:
    case ocr::FindAction::ChooseStrike:
    case ocr::FindAction::ToggleKindMenu:
        // The mark kind changes only while the bar's source text is verified.
        if (bar.source_verified) ocr::update_mark_kind_state(bar.kind, code);
        break;
    case ocr::FindAction::Open:
    // apply_pin_find_command calls back here only for Previous and Next, so the two functions
    // cannot call each other endlessly.
    case ocr::FindAction::Close: apply_pin_find_command(view, code, window); return;
    case ocr::FindAction::Nothing: break;
    }
    window.refresh();
}

// Records, when a button is drawn, everything its click will rely on. A field added here protects
// a click only if pin_find_action_is_current or bar_matches_action compares it.
PinFindAction pin_find_action_snapshot(const PinView& view, ocr::FindAction code, const ui::Window& window) {
    PinFindAction action;
    action.code = code;
    action.layout = pin_find_layout_key(view, window);
    const auto& ocr = view.ocr();
    action.selection = ocr.text().range();
    action.dragging = ocr.text().drag_anchor().has_value();
    // Without a bar the highlight colour stands in, but such a snapshot never passes the later
    // check, which requires a bar.
    action.mark_colour = pin_find_mark_colour(view, ocr.panels().find() ? ocr.panels().find()->bar.kind.kind : ocr::TextMarkKind::Highlight);
    if (ocr.panels().find()) {
        const auto& bar = ocr.panels().find()->bar;
        action.bar_token = bar.bar_token;
        action.query_token = bar.query_token;
        action.kind_token = bar.kind.token;
        action.applied_query = bar.last_submitted;
        action.summary = ocr::find_status(bar.find, bar.source, availability_of(pin_find_readiness(view, window)));
        action.source_text = bar.source.text;
        const auto availability = availability_of(pin_find_readiness(view, window));
        // These handles name the exact matches on offer, so the click acts on those and not on
        // whatever is current later.
        action.current = ocr::current_find_match(bar.find, bar.source, availability);
        action.marking = ocr::find_matches_for_marking(bar.find, bar.source, availability);
    }
    return action;
}

// Compares a snapshot with the live state without changing anything. A single difference refuses
// the action.
bool pin_find_action_is_current(const PinView& view, const PinFindAction& action, const ui::Window& window) {
    const auto& ocr = view.ocr();
    if (!same_pin_find_layout(pin_find_layout_key(view, window), action.layout)) return false;
    // Presence is compared first, so below both selections exist if one does. A selection of 3 to
    // 7 does not fit a snapshot of 3 to 8.
    if (ocr.text().range().has_value() != action.selection.has_value()) return false;
    if (ocr.text().range() && (ocr.text().range()->start != action.selection->start || ocr.text().range()->end != action.selection->end)) {
        return false;
    }
    if (ocr.text().drag_anchor().has_value() != action.dragging) return false;
    // The pin may have been locked after the button was drawn.
    if (action.code == ocr::FindAction::MarkAll && !pin_find_marking_allowed(view)) return false;
    if (!ocr.panels().find()) return false;
    // The marks must get the colour that the bar showed when it was drawn.
    if (pin_find_mark_colour(view, ocr.panels().find()->bar.kind.kind) != action.mark_colour) return false;
    return bar_matches_action(view, action, window);
}

// Handles the two steps before a click runs: with arm false the press is installed, with arm true
// the installed press is confirmed. commit_pin_find_action then runs it.
void install_or_arm_pin_find_action(PinView& view, bool arm, const PinFindAction& snapshot, ui::Window& window) {
    auto& cell = *view.ocr().panels().find_cell();
    const auto readiness = pin_find_readiness(view, window);
    if (!arm) {
        // An earlier press is dropped first, so a refused new press leaves nothing pending.
        cell.clear();
        const auto& painted = cell.painted();
        // The layout last painted must be the one the snapshot was made for, otherwise the button
        // on screen may stand elsewhere.
        if (!readiness.ready() || !painted || !same_pin_find_layout(*painted, snapshot.layout)) return;
        if (snapshot.code == ocr::FindAction::MarkAll && !pin_find_marking_allowed(view)) return;
        if (!pin_find_action_is_current(view, snapshot, window)) return;
        // The press lives only as long as the focus it began with, so without a focused element
        // there is nothing to watch and it is refused.
        const auto focused = window.focused();
        if (!focused) return;
        // The token identifies this press. If the focus loss is reported late, the callback
        // compares tokens and leaves a newer press alone.
        auto owner = new_panel_token();
        std::vector<ui::Subscription> subscriptions;
        subscriptions.push_back(on_press_focus_loss(window, *focused, view.weak_from_this(), owner,
                                                    [](PinView& live, const SharedPanelToken& pressed) {
                                                        if (press_still_pending(*live.ocr().panels().find_cell(), pressed)) {
                                                            clear_pin_find_actions(live);
                                                        }
                                                    }));
        // The subscription is handed to the cell along with the press it watches over.
        cell.install(std::move(owner), snapshot, std::move(subscriptions));
        return;
    }
    const PinFindAction* pending = cell.pending();
    // The pending action from the press is the one checked against the live state; the new
    // snapshot only has to name the same button. Pressing one button and ending on another
    // therefore does not fit.
    const bool fits = pending && ocr::same_find_button(pending->code, snapshot.code) && readiness.ready() &&
                      pin_find_action_is_current(view, *pending, window) && cell.installed();
    if (fits) {
        cell.arm();
    } else {
        // A mismatch cancels the click and also makes older snapshots stale, so the bar must be
        // drawn again before the next one.
        clear_pin_find_actions(view);
    }
    window.refresh();
}

// The last step of a click. A ticket that the cell does not accept runs nothing.
void commit_pin_find_action(PinView& view, const PanelTicket& ticket, ui::Window& window) {
    auto& cell = *view.ocr().panels().find_cell();
    auto taken = cell.take(ticket);
    if (!taken) return;
    const auto& painted = cell.painted();
    // The state may have changed since arming, so readiness, snapshot and painted layout are all
    // tested once more. The action has already been taken from the cell, so a refusal here is
    // final and is not tried again.
    if (!pin_find_readiness(view, window).ready() || !pin_find_action_is_current(view, *taken, window) || !painted ||
        !same_pin_find_layout(*painted, taken->layout)) {
        return;
    }
    run_pin_find_action(view, taken->code, &*taken, window);
}

}  // namespace brivanta::pin_window
