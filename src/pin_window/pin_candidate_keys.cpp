/*
 * Turns key presses into selection, copy or discard on a candidate's read-only text. A press first
 * has to find the text focused; Escape and Ctrl+C are then served, and the selection code is
 * reached only if the retry can act and its ticket still matches. Vertical moves depend on the
 * layout recorded by the last paint.
 */
#include "pin_window/pin_candidate_keys.hpp"

#include <algorithm>
#include <memory>
#include <string_view>

#include "ocr/readonly_navigation.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "pin_window/pin_candidate_text.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_view.hpp"
#include "text/shaped_line.hpp"

namespace brivanta::pin_window {

namespace {

// The range stays ordered and the direction goes into the flag: anchor 8 with caret 3 is stored as
// 3 to 8, reversed, and the caret is then read back from start.
void select(PinRetryCandidate& candidate, std::size_t anchor, std::size_t caret) {
    candidate.start = std::min(anchor, caret);
    candidate.end = std::max(anchor, caret);
    candidate.reversed = caret < anchor;
}

}  // namespace

bool move_candidate_by_line(PinRetryCandidate& candidate, bool down, bool extend) {
    if (!candidate.layout || candidate.layout->lines->lines.empty()) {
        candidate.remembered.reset();
        return false;
    }
    const auto& layout = candidate.layout->lines;
    const std::string_view text = *candidate.text;
    const std::size_t caret = candidate.reversed ? candidate.start : candidate.end;
    const std::size_t anchor = candidate.reversed ? candidate.end : candidate.start;
    const std::size_t row = find_caret_line(*layout, caret, candidate.remembered);
    // Clamped to the first and last rows, so an unchanged row means there is nowhere to go.
    const std::size_t target = down ? std::min(row + 1, layout->lines.size() - 1) : (row == 0 ? 0 : row - 1);
    if (target == row) {
        candidate.remembered.reset();
        return false;
    }
    const text::Font font = pin_candidate_font();
    const auto& from = layout->lines[row];
    if (!candidate.preferred_x) {
        candidate.preferred_x = text::shape_line(text.substr(from.start, from.end - from.start), font).x_for_index(caret - from.start);
    }
    const auto& to = layout->lines[target];
    const std::size_t at = ocr::floor_grapheme_boundary(
        text, to.start + text::shape_line(text.substr(to.start, to.end - to.start), font).index_for_x(*candidate.preferred_x));
    select(candidate, extend ? anchor : at, at);
    candidate.remembered = PinRememberedLine{layout, target, at};
    return true;
}

bool handle_pin_candidate_key(PinView& view, const ui::KeyDownEvent& key, ui::Window& window) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || !pin_candidate_has_focus(view, window)) return false;
    const auto& m = key.modifiers;
    const std::string& k = key.key;
    const bool moves = k == "left" || k == "right" || k == "home" || k == "end";
    const bool lines = k == "up" || k == "down";
    // Taken without effect. Repeats pass only for movement keys, so holding Ctrl+C copies once.
    if (m.alt || m.platform || m.function || (key.is_repeat && !moves && !lines)) return true;
    // Escape and Ctrl+C come ahead of the ticket test below, so an outdated candidate can still be
    // dismissed.
    if (k == "escape" && !m.control && !m.shift) {
        discard_pin_local_candidate(view, kRetryDiscardReason);
        if (window.is_active()) window.focus(view.focus_handle());
        window.refresh();
        return true;
    }
    if (k == "c" && m.control && !m.shift) {
        copy_pin_candidate(view, window);
        window.refresh();
        return true;
    }
    if (!pin_local_retry_can_act(view, window) || !retry->slot.candidate ||
        !ocr::local_candidate_matches(retry->slot.candidate->ticket, retry->slot.current, retry->identity)) {
        return true;
    }
    auto& candidate = *retry->candidate;
    // A key ends the pointer gesture; the button stays pressed only while the pin holds the pointer.
    candidate.selecting = false;
    candidate.press_time.reset();
    candidate.pending.reset();
    candidate.after_layout.reset();
    candidate.pressed = candidate.pressed && window.pointer_captured();
    if (k == "a" && m.control && !m.shift) {
        select(candidate, 0, candidate.text->size());
        candidate.preferred_x.reset();
    } else if (moves) {
        candidate.preferred_x.reset();
        const auto move = ocr::move_readonly_caret(*candidate.text, candidate.start, candidate.end, candidate.reversed, k, m.shift, m.control);
        if (move) select(candidate, move->anchor, move->caret);
        candidate.remembered.reset();
        candidate.reveal = true;
    } else if (lines && !m.control) {
        // The caret is scrolled into view only if it moved. Ctrl with Up or Down changes no
        // selection.
        candidate.reveal = move_candidate_by_line(candidate, k == "down", m.shift);
    }
    window.refresh();
    return true;
}

}  // namespace brivanta::pin_window
