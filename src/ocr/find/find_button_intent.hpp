#pragma once

#include <optional>
#include <string_view>

#include "ocr/find/find_bar_model.hpp"
#include "ocr/find/find_state.hpp"

// What a find-bar button captures when it is drawn, so that its window can check at press,
// release and in the deferred call that the press still means the same thing, and the press
// slots that carry it from press to execution.
namespace brivanta::ocr {

// The find bar's live values an intent is captured from and checked against.
struct FindBarView {
    const OcrFindState* state = nullptr;
    FindSource source;
    FindAvailability availability;
    bool source_verified = false;
    SharedFindToken bar_token, query_token;
    const MarkKindState* kind = nullptr;
    // The query field's text and the query the state was last run with.
    std::string_view query_text, last_submitted;
};

struct FindButtonIntent {
    FindAction action = FindAction::Nothing;
    FindStatus status;
    SharedFindToken bar_token, query_token;
    TextMarkKind kind = TextMarkKind::Highlight;
    SharedFindToken kind_token;
    bool menu_open = false;
    std::optional<FindMatchHandle> match;
    std::optional<FindMarkingHandle> marking;
};

// The intent an enabled button captures, or none: previous and next need stored matches, select
// a current match, mark-all a complete list, a kind choice an open menu; open and close capture
// none, nor does any button while the source is unverified or the status unavailable.
std::optional<FindButtonIntent> capture_find_button_intent(FindAction action, const FindBarView& bar);

// The find half of the press check: the same tokens, kind state and status, the query field not
// composing and holding the last submitted query, and the captured handles still valid.
bool find_button_intent_matches(const FindButtonIntent& intent, const FindBarView& bar);

// One press on its way from pointer down to the deferred call. `Intent` is the window's press
// record holding a `FindButtonIntent` and its own snapshot.
template <class Intent>
struct FindPressSlot {
    Intent intent;
    SharedFindToken press_token;
    bool taken = false;
};

template <class Intent>
struct FindPressState {
    std::optional<FindPressSlot<Intent>> pending;
    std::optional<FindPressSlot<Intent>> committed;
};

// Replaces the pending press and clears the committed one; returns the new press token.
template <class Intent>
SharedFindToken store_pending_find_press(FindPressState<Intent>& state, Intent intent) {
    auto token = new_find_token();
    state.pending = FindPressSlot<Intent>{std::move(intent), token, false};
    state.committed.reset();
    return token;
}

template <class Intent>
void cancel_find_presses(FindPressState<Intent>& state) {
    state.pending.reset();
    state.committed.reset();
}

template <class Intent>
void drop_find_press_with_token(FindPressState<Intent>& state, const SharedFindToken& token) {
    if (state.pending && state.pending->press_token == token) state.pending.reset();
}

// A release on the pressed button: the pending press becomes the committed one.
template <class Intent>
bool commit_pending_find_press(FindPressState<Intent>& state) {
    if (!state.pending) return false;
    state.committed = std::move(state.pending);
    state.pending.reset();
    return true;
}

template <class Intent>
bool committed_find_press_is_for(const FindPressState<Intent>& state, const SharedFindToken& press_token) {
    return !state.pending && state.committed && state.committed->press_token == press_token;
}

// Marks the committed press of this button taken (once) and hands its intent to the deferred call.
template <class Intent>
std::optional<Intent> take_committed_find_press(FindPressState<Intent>& state, const SharedFindToken& press_token) {
    if (!state.committed || state.committed->press_token != press_token || state.committed->taken) return std::nullopt;
    state.committed->taken = true;
    return state.committed->intent;
}

}  // namespace brivanta::ocr
