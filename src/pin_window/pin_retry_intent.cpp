/*
 * Holds a requested line retry, or an action on a retry's candidate, until the pin is shown to be
 * unchanged since the request. A snapshot of selection, plan and placement is validated and stored
 * as an intent; the next suitable paint arms it, and the frame after that checks everything again
 * before starting the retry. Candidate actions are likewise stored as pending and checked again
 * when run. All of this state sits in the OCR panels' retry object, and fresh tokens tie each
 * delayed callback to the one request it was made for.
 */
#include "pin_window/pin_retry_intent.hpp"

#include <memory>
#include <utility>

#include "ocr/retry/line_retry_texts.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

namespace {

// Replans must use the padding the stored plan was made with: the crop is part of the plan
// comparison, so another value could make an unchanged selection look changed and drop the intent.
constexpr std::uint32_t kRetryPadding = 4;

// The signature is computed from the pin on each call, so the lookup follows the content as it is
// now. Callers must handle null.
const PinOcrResult* current_result(const PinView& view) {
    return view.ocr().current_result(pin_ocr_content_signature(view));
}

// An absent range matches nothing, so callers need no separate check for a missing selection.
bool same_range(const std::optional<ocr::TextLayerRange>& a, ocr::TextLayerRange b) {
    return a && a->start == b.start && a->end == b.end;
}

// Plans compare by their text range, line and crop: the image region is the pin's own.
bool same_plan(const ocr::LocalLinePlan& a, const ocr::LocalLinePlan& b) {
    // Equal text ranges are not enough: two plans for 3 to 7 whose crops start at x 10 and x 11
    // count as different.
    return a.start == b.start && a.end == b.end && a.line == b.line && a.crop.x == b.crop.x && a.crop.y == b.crop.y &&
           a.crop.width == b.crop.width && a.crop.height == b.crop.height;
}

// Plans the range from the frame and result the pin has at this moment, with the whole frame as
// bounds. A missing frame or result is reported as RectInvalid, so callers handle one kind of
// failure.
std::expected<ocr::LocalLinePlan, ocr::LocalRetryFailure> plan_again(const PinView& view, ocr::TextLayerRange range) {
    const auto image = view.shown_frame();
    const PinOcrResult* installed = current_result(view);
    if (!image || !installed) return std::unexpected(ocr::LocalRetryFailure::RectInvalid);
    return ocr::plan_local_line_retry(*installed->result, range.start, range.end, {0, 0, image->width, image->height}, kRetryPadding);
}

// Text mode, a current result and its layer are all required; code that passed this check may
// dereference the result and its layer.
bool layer_ready(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    return view.ocr().text().on() && installed && installed->layer;
}

// Adds the placement that pin_retry_intent_valid later compares, so a move of the image, a zoom or
// a display scale change in between invalidates the snapshot. Without a window the placement
// fields stay as passed in.
PinRetryIntentSnapshot with_placement(const PinView& view, PinRetryIntentSnapshot snapshot) {
    if (const auto* window = view.window()) {
        const PinImagePlacement placement = pin_image_placement(view, *window);
        snapshot.origin_x = placement.origin_x;
        snapshot.origin_y = placement.origin_y;
        snapshot.zoom = placement.zoom;
        snapshot.display_scale = window->scale_factor();
    }
    return snapshot;
}

// The token check keeps a late blur callback of a replaced intent from clearing its successor.
void drop_pin_retry_intent_on_blur(PinView& view, const PinRetryToken& token) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->intent || retry->intent->subscription != token) return;
    clear_pin_retry_intent(*retry);
}

// Both tokens must match: the candidate may have been replaced, or the same candidate may have
// received a newer action.
void drop_pin_candidate_action(PinView& view, const PinRetryToken& candidate, const PinRetryToken& action) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || retry->candidate->token != candidate || !retry->candidate->pending ||
        retry->candidate->pending->token != action) {
        return;
    }
    retry->candidate->pending.reset();
}

// Starts the intent on the frame after the one that armed it, when nothing changed since.
void run_armed_pin_retry_intent(PinView& view, ui::Window& window, const PinRetryToken& subscription, const PinRetryToken& armed) {
    // Subscription names the intent and armed names this frame callback; if either differs, the
    // callback is stale and leaves the present intent alone.
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->intent || retry->intent->subscription != subscription || retry->intent->armed != armed) return;
    // Taken out before the checks, so the intent is used up whether or not they pass and can start
    // at most one retry.
    PinRetryIntent intent = std::move(*retry->intent);
    retry->intent.reset();
    if (!intent.focus.is_focused(window) || !pin_retry_anchor_current(view, window) || !pin_retry_intent_valid(view, window, intent.snapshot)) {
        return;
    }
    // The range is planned once more because the result may now give another line or crop; the
    // retry starts only if the plan equals the one requested.
    const auto plan = plan_again(view, intent.snapshot.range);
    if (!plan || !same_plan(*plan, intent.snapshot.plan)) return;
    start_pin_line_retry(view, window, intent.snapshot.range);
}

}  // namespace

PinImagePlacement pin_image_placement(const PinView& view, const ui::Window& window) {
    const PinImageTransform transform = pin_image_transform(view, window);
    return {transform.origin_x(), transform.origin_y(), transform.scale()};
}

// Describes the retry now running. The slot's current request must be this identity, and both plan
// and range must be present, so leftovers of an earlier request give no target.
std::optional<PinPendingRetryTarget> pin_pending_retry_target(const PinView& view) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !pin_local_retry_is_current(view) || !retry->slot.current || retry->slot.current != retry->identity ||
        !retry->pending_plan || !retry->running_range) {
        return std::nullopt;
    }
    return PinPendingRetryTarget{*retry->running_range, *retry->pending_plan};
}

void update_pin_retry_anchor(PinView& view, ui::Window& window, ocr::TextLayerRange painted) {
    auto* retry = view.ocr().panels().retry();
    if (!retry) return;
    const PinImagePlacement placement = pin_image_placement(view, window);
    // When the pin is not ready, the anchor only loses its request and the intent is left as it
    // is: an unarmed one waits for a later paint, an armed one is checked again by its frame
    // callback.
    if (!window.is_active() || !pin_owns_focus(view, window) || !pin_local_retry_is_current(view) ||
        !pin_retry_pointer_idle(view, window, false) || !layer_ready(view) || !same_range(view.ocr().text().range(), painted)) {
        if (retry->anchor) retry->anchor->request.reset();
        return;
    }
    retry->anchor = PinRetryAnchor{retry->identity, painted, placement.origin_x, placement.origin_y, placement.zoom, window.scale_factor()};
    if (!retry->intent) return;
    auto& intent = *retry->intent;
    // The painted range must be the intent's own; if focus, placement or plan has changed as well,
    // the intent is cleared rather than kept for a later paint.
    const bool still_valid = intent.snapshot.range.start == painted.start && intent.snapshot.range.end == painted.end &&
                             intent.focus.is_focused(window) && pin_retry_intent_valid(view, window, intent.snapshot);
    if (!still_valid) {
        clear_pin_retry_intent(*retry);
        return;
    }
    // Further paints before the next frame must not arm again: a new token would make the callback
    // already queued stale.
    if (intent.armed) return;
    intent.armed = fresh_pin_retry_token();
    // The callback holds the view weakly, since the pin may be gone by the next frame, and copies
    // both tokens, since the intent may be replaced by then.
    window.on_next_frame([weak = view.weak_from_this(), subscription = intent.subscription, armed = intent.armed](ui::Window& w) {
        if (auto live = weak.lock()) run_armed_pin_retry_intent(*live, w, subscription, armed);
    });
}

// Needs a successful plan made for exactly the present selection; a plan for an earlier selection
// gives no snapshot. The false marks it as coming from the stored plan, not from a running retry.
std::optional<PinRetryIntentSnapshot> pin_start_intent_snapshot(const PinView& view) {
    const auto* retry = view.ocr().panels().retry();
    const auto& selection = view.ocr().text().range();
    if (!retry || !pin_local_retry_is_current(view) || !layer_ready(view) || !selection || !retry->plan ||
        !same_range(selection, retry->plan->range) || !retry->plan->outcome) {
        return std::nullopt;
    }
    return with_placement(view, {retry->identity, *selection, *retry->plan->outcome, false, retry->popup_open, retry->intent_generation});
}

// Takes range and plan from the running retry and marks the snapshot as pending, which makes
// validation compare it with that retry instead of the stored plan.
std::optional<PinRetryIntentSnapshot> pin_pending_intent_snapshot(const PinView& view) {
    const auto* retry = view.ocr().panels().retry();
    const auto target = pin_pending_retry_target(view);
    if (!retry || !target) return std::nullopt;
    return with_placement(view, {retry->identity, target->range, target->plan, true, retry->popup_open, retry->intent_generation});
}

// Records why a retry is refused, with the state it was refused in. A selection 5 to 5 gives
// SelectionInvalid; 5 to 9 with a failed plan for 5 to 9 gives that plan's error; 5 to 9 with a
// plan for 5 to 8 gives 0. Without a retry object only the selection is filled.
PinRetryRefusalSnapshot pin_retry_refusal_snapshot(const PinView& view) {
    const auto* retry = view.ocr().panels().retry();
    PinRetryRefusalSnapshot snapshot;
    snapshot.selection = view.ocr().text().range();
    if (!retry) return snapshot;
    snapshot.popup_open = retry->popup_open;
    snapshot.generation = retry->intent_generation;
    snapshot.identity = retry->identity;
    const auto& selection = snapshot.selection;
    if (!selection || selection->start >= selection->end) {
        snapshot.kind = static_cast<std::uint8_t>(ocr::LocalRetryFailure::SelectionInvalid);
    } else if (retry->plan && same_range(selection, retry->plan->range) && !retry->plan->outcome) {
        snapshot.kind = static_cast<std::uint8_t>(retry->plan->outcome.error());
    } else {
        snapshot.kind = 0;
    }
    return snapshot;
}

bool pin_retry_intent_valid(const PinView& view, const ui::Window& window, const PinRetryIntentSnapshot& intent) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !window.is_active() || !pin_owns_focus(view, window) || !pin_local_retry_is_current(view) ||
        !pin_retry_pointer_idle(view, window, false) || !layer_ready(view)) {
        return false;
    }
    // An existing candidate blocks a new retry. Popup state, generation and identity must equal
    // the snapshot's, so an intent does not outlive a change to any of them.
    if (intent.range.start >= intent.range.end || !same_range(view.ocr().text().range(), intent.range) || retry->candidate ||
        intent.popup_open != retry->popup_open || intent.generation != retry->intent_generation || intent.identity != retry->identity) {
        return false;
    }
    // Exact comparison is intended: an unchanged view computes the same numbers again, while an
    // origin moving from 100 to 100.5 already invalidates the intent.
    const PinImagePlacement placement = pin_image_placement(view, window);
    if (placement.origin_x != intent.origin_x || placement.origin_y != intent.origin_y || placement.zoom != intent.zoom ||
        window.scale_factor() != intent.display_scale) {
        return false;
    }
    // A pending intent is valid only while the retry it was taken from is still the running one
    // with the same plan; otherwise the stored plan must still cover the range and agree.
    if (intent.from_pending) {
        const auto target = pin_pending_retry_target(view);
        return target && same_plan(target->plan, intent.plan);
    }
    return retry->plan && same_range(retry->plan->range, intent.range) && retry->plan->outcome && same_plan(*retry->plan->outcome, intent.plan);
}

void record_pin_retry_intent(PinView& view, ui::Window& window, const PinRetryIntentSnapshot& snapshot) {
    if (!pin_retry_intent_valid(view, window, snapshot)) return;
    // The validation above included layer_ready, so the result and its layer are present here;
    // keep that order.
    const PinOcrResult* installed = current_result(view);
    if (ocr::selected_text_quads(*installed->layer, snapshot.range).empty()) {
        view.show_status(ocr::local_retry_message(static_cast<std::uint8_t>(ocr::LocalRetryFailure::SelectionInvalid)));
        window.refresh();
        return;
    }
    // A planning failure is shown to the user, whereas a plan that merely differs from the
    // snapshot's is dropped silently below.
    const auto plan = plan_again(view, snapshot.range);
    if (!plan) {
        view.show_status(ocr::local_retry_message(static_cast<std::uint8_t>(plan.error())));
        window.refresh();
        return;
    }
    if (!same_plan(*plan, snapshot.plan)) return;
    const auto focused = window.focused();
    if (!focused) return;
    // The blur callback copies the token before it is moved into the intent, so both hold the same
    // one.
    auto token = fresh_pin_retry_token();
    auto blur = window.on_focus_change(*focused, [weak = view.weak_from_this(), token](bool now_focused, ui::Window& w) {
        auto live = weak.lock();
        if (!live || now_focused) return;
        drop_pin_retry_intent_on_blur(*live, token);
        w.refresh();
    });
    // The last field, armed, starts empty. The refresh asks for the paint after which
    // update_pin_retry_anchor can arm the intent.
    view.ocr().panels().retry()->intent = PinRetryIntent{snapshot, *focused, std::move(blur), std::move(token), nullptr};
    window.refresh();
}

void show_pin_retry_refusal(PinView& view, ui::Window& window, const PinRetryRefusalSnapshot& snapshot) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !window.is_active() || !pin_owns_focus(view, window) || !pin_local_retry_is_current(view) ||
        !pin_retry_pointer_idle(view, window, false) || retry->candidate) {
        return;
    }
    const auto& selection = view.ocr().text().range();
    // Two absent selections count as equal; a selection on one side only does not.
    const bool same_selection =
        selection.has_value() == snapshot.selection.has_value() && (!selection || same_range(selection, *snapshot.selection));
    if (!same_selection || snapshot.popup_open != retry->popup_open || snapshot.generation != retry->intent_generation ||
        snapshot.identity != retry->identity) {
        return;
    }
    // Reached only if selection, popup, generation and identity are as they were at the refusal,
    // so the message cannot describe an older state.
    view.show_status(ocr::local_retry_message(snapshot.kind));
    window.refresh();
}

// Copies the candidate's text and range along with the identity's signature and generation, so a
// later press can be compared with what the button was built for.
std::optional<PinCandidatePayload> pin_candidate_payload(const PinView& view) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || !retry->identity) return std::nullopt;
    const auto& c = *retry->candidate;
    return PinCandidatePayload{c.token, c.text, c.start, c.end, c.reversed, retry->identity, retry->identity->signature, retry->identity->generation};
}

// Any difference from the live candidate rejects the payload, and so does a text selection under
// way in the candidate.
bool candidate_action_matches(const PinView& view, const PinCandidatePayload& payload) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || !retry->identity) return false;
    const auto& c = *retry->candidate;
    return payload.request == retry->identity && same_pin_ocr_signature(payload.signature, retry->identity->signature) &&
           payload.generation == retry->identity->generation && payload.candidate == c.token && payload.text == c.text &&
           payload.start == c.start && payload.end == c.end && payload.reversed == c.reversed && !c.selecting;
}

void press_pin_candidate_action(PinView& view, ui::Window& window, PinCandidateAction action, const PinCandidatePayload& payload) {
    auto* retry = view.ocr().panels().retry();
    if (!window.is_active() || !pin_owns_focus(view, window) || !pin_local_retry_is_current(view) ||
        !pin_retry_pointer_idle(view, window, false) || !retry->popup_open || !retry->candidate || !candidate_action_matches(view, payload)) {
        return;
    }
    // The action is bound to the element focused at the press; with nothing focused there is no
    // blur to watch, so nothing is stored.
    const auto focused = window.focused();
    if (!focused) return;
    auto token = fresh_pin_retry_token();
    auto blur = window.on_focus_change(
        *focused, [weak = view.weak_from_this(), candidate = payload.candidate, token](bool now_focused, ui::Window&) {
            auto live = weak.lock();
            if (live && !now_focused) drop_pin_candidate_action(*live, candidate, token);
        });
    // A second press overwrites the first action, whose token then no longer matches in
    // run_pin_candidate_action.
    retry->candidate->pending = PinPendingCandidateAction{payload, std::move(token), *focused, std::move(blur), action, false};
    window.refresh();
}

void run_pin_candidate_action(PinView& view, ui::Window& window, const PinRetryToken& candidate, const PinRetryToken& action) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || retry->candidate->token != candidate || !retry->candidate->pending ||
        retry->candidate->pending->token != action) {
        return;
    }
    // Moved out and reset first, so one press runs at most once, even when the checks below reject
    // it.
    const PinPendingCandidateAction pending = std::move(*retry->candidate->pending);
    retry->candidate->pending.reset();
    // Conditions are read again because time has passed since the press: the slot's candidate must
    // still belong to the current request, focus must not have moved, and the candidate must have
    // been laid out.
    const bool runs = pin_local_retry_can_act(view, window) && retry->slot.candidate &&
                      ocr::local_candidate_matches(retry->slot.candidate->ticket, retry->slot.current, retry->identity) &&
                      pending.focus.is_focused(window) && retry->popup_open && candidate_action_matches(view, pending.payload) &&
                      retry->candidate->layout.has_value();
    if (!runs) return;
    if (pending.action == PinCandidateAction::Copy) {
        copy_pin_candidate(view, window);
    } else {
        retry_pin_candidate_line(view, window);
    }
}

void discard_pin_candidate_from_popup(PinView& view, ui::Window& window) {
    // Focus is read before the discard, as the candidate that might hold it is gone afterwards. It
    // returns to the pin only in an active window, so discarding does not move focus in a window
    // in the background.
    const bool had_focus = pin_candidate_has_focus(view, window);
    discard_pin_local_candidate(view, kRetryDiscardReason);
    if (had_focus && window.is_active()) window.focus(view.focus_handle());
    window.refresh();
}

}  // namespace brivanta::pin_window
