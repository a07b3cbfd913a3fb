/*
 * Turns keys and input-method calls into edits of a text that the host keeps. The input stores
 * offsets and flags, and fetches the text through `target_` when it needs it; no text means that
 * no edit is open. A key is classified first, then becomes a caret move, a clipboard action, a
 * finish or an edit, and `text_edit_replace` is the one path that changes the text. The bridge
 * converts between UTF-16 and UTF-8 and reports the composition afterwards.
 */
#include "toolbar/text_input.hpp"

#include <algorithm>

#include "annotation/text/edit_boundary.hpp"
#include "settings/text_rules.hpp"
#include "toolbar/text_edit_ranges.hpp"
#include "toolbar/utf16_offsets.hpp"

namespace brivanta::text_input {
using toolbar::character_count;

std::string drop_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const char32_t cp = settings::decode_utf8_at(text, at, length);
        if (cp < 0x20 && cp != U'\t' && cp != U'\n' && cp != U'\r') continue;
        out.append(text.substr(at, length));
    }
    return out;
}

// The order of the tests decides. Alt and platform chords pass even during a composition; other
// keys are held back while one is open, so Enter or Escape cannot finish the edit under the input
// method.
KeyClass classify_text_edit_key(const ui::KeyDownEvent& key, bool composing, bool text_empty) {
    if (key.modifiers.alt || key.modifiers.platform) return KeyClass::Pass;
    if (composing) return KeyClass::Consume;
    const bool deletion = key.key == "backspace" || key.key == "delete";
    // A held Backspace that has just emptied the text would otherwise reach FinishWhenEmpty on its
    // next repeat and close the edit. Shift+Enter is caught too, so holding it gives one line
    // break.
    if (key.is_repeat && (key.key == "enter" || key.key == "escape" || (deletion && text_empty))) return KeyClass::Consume;
    if ((key.key == "enter" && !key.modifiers.shift) || key.key == "escape") return KeyClass::Finish;
    if (key.key == "enter") return KeyClass::LineBreak;
    if (deletion && text_empty) return KeyClass::FinishWhenEmpty;
    return KeyClass::Ordinary;
}

void AnnotationTextInput::select(std::size_t anchor, std::size_t head) {
    start_ = std::min(anchor, head);
    end_ = std::max(anchor, head);
    reversed_ = head < anchor;
}

void AnnotationTextInput::reset_text_input_composition() {
    // `marked_` may keep its old value, as it is read only while `composing_` is set.
    composing_ = false;
    dragging_ = false;
    reversed_ = false;
    const auto text = target_.text ? target_.text() : std::nullopt;
    start_ = 0;
    end_ = text ? text->size() : 0;
}

std::u16string AnnotationTextInput::text_for_range(ui::Utf16Range& range) const {
    const auto text = target_.text ? target_.text().value_or("") : std::string();
    const auto [a, b] = toolbar::utf16_range_to_byte_range(text, range.start, range.end);
    range = {toolbar::byte_offset_to_utf16(text, a), toolbar::byte_offset_to_utf16(text, b)};
    return toolbar::to_utf16(std::string_view(text).substr(a, b - a));
}

std::optional<ui::Utf16Range> AnnotationTextInput::selected_range() const {
    const auto text = target_.text ? target_.text() : std::nullopt;
    if (!text) return std::nullopt;
    return ui::Utf16Range{toolbar::byte_offset_to_utf16(*text, start_), toolbar::byte_offset_to_utf16(*text, end_)};
}

std::optional<ui::Utf16Range> AnnotationTextInput::marked_range() const {
    const auto text = target_.text ? target_.text() : std::nullopt;
    if (!text || !composing_) return std::nullopt;
    return ui::Utf16Range{toolbar::byte_offset_to_utf16(*text, marked_.first),
                          toolbar::byte_offset_to_utf16(*text, marked_.second)};
}

std::size_t AnnotationTextInput::caret_index() const {
    const auto text = target_.text ? target_.text().value_or("") : std::string();
    return toolbar::byte_offset_to_utf16(text, reversed_ ? start_ : end_);
}

void AnnotationTextInput::replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text) {
    text_edit_replace(range, text, false, std::nullopt);
}

void AnnotationTextInput::replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                                         std::optional<ui::Utf16Range> selected) {
    text_edit_replace(range, text, true, selected);
}

// Picks the target, fits the new text to the budget, hands it to the host, then moves the caret
// and marks to match. The early returns come before `target_.replace`, so a refused edit leaves
// text, selection and composition as they were.
void AnnotationTextInput::text_edit_replace(std::optional<ui::Utf16Range> range, std::string_view typed,
                                            bool composing, std::optional<ui::Utf16Range> selected) {
    const auto current = target_.text ? target_.text() : std::nullopt;
    if (!current || !target_.replace) return;
    const auto& text = *current;
    std::pair<std::size_t, std::size_t> target{start_, end_};
    // An explicit range wins, then the open composition, then the selection. Successive
    // composition updates thus replace the previous marked text instead of piling up.
    if (range)
        target = toolbar::utf16_range_to_byte_range(text, range->start, range->end);
    else if (composing_)
        target = marked_;
    // The host owns the text and may have shortened it since the offsets were stored; clamping
    // keeps `substr` in range and the end at or after the start.
    target.first = std::min(target.first, text.size());
    target.second = std::max(target.first, std::min(target.second, text.size()));
    const auto cleaned = drop_control_characters(typed);
    // Only characters outside the target count against the budget: with 4090 characters of which
    // 10 are replaced, 4080 are kept and 16 fit. A text already over the budget gets 0 room
    // instead of an unsigned wrap-around.
    const auto kept = character_count(text) - character_count(std::string_view(text).substr(target.first, target.second - target.first));
    const auto room = kept > kAnnotationTextBudget ? 0 : kAnnotationTextBudget - kept;
    // A composition is taken whole or not at all, while committed text may be cut to fit.
    if (composing && character_count(cleaned) > room) return;
    const auto cut = annotation::truncate_to_graphemes(cleaned, room);
    // Text that shrinks to nothing, such as a paste of control characters only, must not delete
    // the selection. An empty `typed` goes on, since cut and delete remove text that way.
    if (cut.empty() && !typed.empty()) return;
    target_.replace(target.first, target.second, cut);
    if (selected) {
        // `selected` counts from the start of the new text: for "ab" placed at byte 5, units 1 to
        // 2 become bytes 6 to 7.
        const auto [a, b] = toolbar::utf16_range_to_byte_range(cut, selected->start, selected->end);
        start_ = target.first + a;
        end_ = target.first + b;
    } else {
        start_ = end_ = target.first + cut.size();
    }
    composing_ = composing && !cut.empty();
    marked_ = {target.first, target.first + cut.size()};
    reversed_ = false;
    dragging_ = false;
}

bool AnnotationTextInput::text_edit_key_down(const ui::KeyDownEvent& key) {
    const auto current = target_.text ? target_.text() : std::nullopt;
    if (!current) return false;
    const auto& text = *current;
    switch (classify_text_edit_key(key, composing_, text.empty())) {
        case KeyClass::Pass: return false;
        case KeyClass::Consume: return true;
        case KeyClass::Finish: case KeyClass::FinishWhenEmpty:
            if (target_.finish) target_.finish();
            return true;
        case KeyClass::LineBreak:
            text_edit_replace(std::nullopt, "\n", false, std::nullopt);
            return true;
        case KeyClass::Ordinary: break;
    }
    const auto& k = key.key;
    const bool ctrl = key.modifiers.control;
    if (ctrl && k == "a") {
        select(0, text.size());
        return true;
    }
    if (ctrl && k == "c") {
        if (start_ < end_ && target_.copy) target_.copy(text.substr(start_, end_ - start_));
        return true;
    }
    if (ctrl && k == "x") {
        // The widened range serves both the copy and the removal, so the clipboard holds just what
        // leaves the text. Without a copy callback nothing is removed.
        const auto [a, b] = toolbar::widened_selection(text, start_, end_);
        if (a < b && target_.copy) {
            target_.copy(text.substr(a, b - a));
            select(a, b);
            text_edit_replace(std::nullopt, "", false, std::nullopt);
        }
        return true;
    }
    if (ctrl && k == "v") {
        if (const auto pasted = target_.paste ? target_.paste() : std::nullopt)
            text_edit_replace(std::nullopt, *pasted, false, std::nullopt);
        return true;
    }
    if (k == "backspace" || k == "delete") {
        // The text is not empty here: classification has already sent that case to `finish`.
        const auto [a, b] = toolbar::deletion_range_for_key(text, start_, end_, k == "backspace");
        if (a < b) {
            select(a, b);
            text_edit_replace(std::nullopt, "", false, std::nullopt);
        }
        return true;
    }
    if (k == "left" || k == "right" || k == "home" || k == "end" || k == "up" || k == "down") {
        const auto moved = annotation::move_text_caret(text, start_, end_, reversed_, k, key.modifiers.shift, ctrl);
        select(moved.anchor, moved.caret);
        dragging_ = false;
        return true;
    }
    return false;
}

bool AnnotationTextInput::key_or_typed_text(const ui::KeyDownEvent& key) {
    if (text_edit_key_down(key)) return true;
    const ui::Modifiers& m = key.modifiers;
    // Keys pressed during a composition do not get past this point: they were consumed above, or
    // carry Alt or the platform key, which this test rejects.
    if (key.text.empty() || m.control || m.alt || m.platform || m.function || !text()) return false;
    replace_text_in_range(std::nullopt, key.text);
    return true;
}

void AnnotationInputBridge::unmark_text() {
    input_->unmark();
    noted();
}

void AnnotationInputBridge::replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) {
    if (!input_->text()) return;
    input_->replace_text_in_range(range, toolbar::to_utf8(text));
    noted();
}

void AnnotationInputBridge::replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                                           std::optional<ui::Utf16Range> selected) {
    if (!input_->text()) return;
    input_->replace_and_mark_text_in_range(range, toolbar::to_utf8(text), selected);
    noted();
}

std::optional<ui::Bounds> AnnotationInputBridge::bounds_for_range(ui::Utf16Range) {
    if (!input_->text()) return std::nullopt;
    return *caret_box_;
}

std::size_t AnnotationInputBridge::text_length() {
    const auto text = input_->text();
    return text ? toolbar::byte_offset_to_utf16(*text, text->size()) : 0;
}

void AnnotationInputBridge::noted() {
    // The input's flag can outlast a closed edit, so an open text is required too. `composing_`
    // here is the callback, not that flag.
    if (composing_) composing_(input_->text() && input_->composing());
}

}  // namespace brivanta::text_input
