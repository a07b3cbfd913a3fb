/*
 * Records what a find-bar button stood for and later decides whether a press on it may still act.
 * capture_find_button_intent copies the tokens, status and kind state from the bar view, plus a
 * handle for select and mark-all; find_button_intent_matches holds that copy against a current
 * view. One difference, such as a renewed query token, is enough to reject the press.
 */
#include "ocr/find/find_button_intent.hpp"

namespace brivanta::ocr {

std::optional<FindButtonIntent> capture_find_button_intent(FindAction action, const FindBarView& bar) {
    if (!bar.state || !bar.kind || !bar.source_verified) return std::nullopt;
    const auto status = find_status(*bar.state, bar.source, bar.availability);
    if (!status.available) return std::nullopt;
    FindButtonIntent intent{action, status, bar.bar_token, bar.query_token, bar.kind->kind, bar.kind->token,
                            bar.kind->menu_open, std::nullopt, std::nullopt};
    const auto code = static_cast<std::uint8_t>(action);
    switch (action) {
    case FindAction::Previous:
    case FindAction::Next:
        if (status.stored == 0) return std::nullopt;
        break;
    case FindAction::Select:
        intent.match = current_find_match(*bar.state, bar.source, bar.availability);
        if (!intent.match) return std::nullopt;
        break;
    case FindAction::MarkAll:
        intent.marking = find_matches_for_marking(*bar.state, bar.source, bar.availability);
        if (!intent.marking) return std::nullopt;
        break;
    case FindAction::ToggleKindMenu:
        break;
    default:
        // Open, Close and Nothing also land here and are turned away by their codes above 3; a
        // kind choice passes only with the menu open.
        if (code > 3 || !bar.kind->menu_open) return std::nullopt;
        break;
    }
    return intent;
}

bool find_button_intent_matches(const FindButtonIntent& intent, const FindBarView& bar) {
    // Comparing the query text catches typing that has not been searched yet: with "a" submitted
    // and "ab" in the field, the press fails although the query token may still be the same.
    if (!bar.state || !bar.kind || !bar.source_verified || intent.bar_token != bar.bar_token ||
        intent.query_token != bar.query_token || intent.kind != bar.kind->kind || intent.kind_token != bar.kind->token ||
        intent.menu_open != bar.kind->menu_open || bar.availability.composing || bar.query_text != bar.last_submitted)
        return false;
    const auto status = find_status(*bar.state, bar.source, bar.availability);
    if (status != intent.status) return false;
    // Only select and mark-all captured a handle; for other actions both handle checks are
    // skipped.
    if (intent.match && !check_find_match_handle(*bar.state, *intent.match, bar.source, bar.availability)) return false;
    if (intent.marking && !check_marking_handle(*bar.state, *intent.marking, bar.source, bar.availability)) return false;
    return true;
}

}  // namespace brivanta::ocr
