#include "pin_window/pin_candidate_keys.hpp"

#include <algorithm>

#include "ocr/readonly_navigation.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

void focus_pin_candidate(PinView& view, bool focused) {
    auto* retry = view.ocr().panels().retry();
    if (retry) retry->candidate_focused = focused && retry->candidate.has_value();
}

bool handle_pin_candidate_key(PinView& view, const ui::KeyDownEvent& key, ui::Window& window) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || !retry->candidate_focused) return false;
    const auto& m = key.modifiers;
    const std::string& k = key.key;
    const bool moves = k == "left" || k == "right" || k == "home" || k == "end";
    const bool repeats = moves || k == "up" || k == "down";
    if (m.alt || m.platform || m.function || (key.is_repeat && !repeats)) return true;
    if (k == "escape" && !m.control && !m.shift) {
        discard_pin_local_candidate(view);
        window.refresh();
        return true;
    }
    if (k == "c" && m.control && !m.shift) {
        copy_pin_candidate(view, window);
        return true;
    }
    if (!pin_local_retry_can_act(view, window)) return true;
    auto& candidate = *retry->candidate;
    if (k == "a" && m.control && !m.shift) {
        candidate.start = 0;
        candidate.end = candidate.text.size();
        candidate.reversed = false;
    } else if (moves) {
        const auto move =
            ocr::move_readonly_caret(candidate.text, candidate.start, candidate.end, candidate.reversed, k, m.shift, m.control);
        if (!move) return true;
        candidate.start = std::min(move->anchor, move->caret);
        candidate.end = std::max(move->anchor, move->caret);
        candidate.reversed = move->caret < move->anchor;
    } else {
        return true;
    }
    window.refresh();
    return true;
}

}  // namespace brivanta::pin_window
