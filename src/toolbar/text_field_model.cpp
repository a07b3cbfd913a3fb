#include "toolbar/text_field_model.hpp"

#include <algorithm>

#include "annotation/text/edit_boundary.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_edit_ranges.hpp"
#include "toolbar/utf16_offsets.hpp"

namespace brivanta::toolbar {
namespace {

bool is_dropped_control(char32_t cp, bool multiline) {
    if (multiline && (cp == U'\t' || cp == U'\n' || cp == U'\r')) return false;
    return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

TextFieldModel::TextFieldModel(TextFieldKind kind, std::string initial) : kind_(kind), text_(std::move(initial)) {
    text_ = normalize(text_);
}

TextFieldModel TextFieldModel::plain(std::string initial, std::string placeholder) {
    TextFieldModel field(TextFieldKind::Plain, std::move(initial));
    field.placeholder_ = std::move(placeholder);
    field.start_ = 0;
    field.end_ = field.text_.size();
    return field;
}

TextFieldModel TextFieldModel::form(std::string initial, core::BilingualText placeholder) {
    TextFieldModel field(TextFieldKind::Form, std::move(initial));
    field.form_placeholder_ = std::move(placeholder);
    field.start_ = 0;
    field.end_ = field.text_.size();
    return field;
}

TextFieldModel TextFieldModel::controlled(std::string initial, std::string placeholder) {
    TextFieldModel field(TextFieldKind::Controlled, std::move(initial));
    field.placeholder_ = std::move(placeholder);
    field.start_ = 0;
    field.end_ = field.text_.size();
    annotation::set_adapter_text(field.adapter_, field.text_);
    return field;
}

const std::string& TextFieldModel::reported_text() const {
    return kind_ == TextFieldKind::Controlled ? adapter_.committed : text_;
}

void TextFieldModel::report_focus(bool focused) {
    if (kind_ != TextFieldKind::Controlled || focus_reported_ == focused) return;
    focus_reported_ = focused;
    emit_controlled(ControlledTextEvent::Kind::FocusChanged, {}, focused);
}

void TextFieldModel::sync_controlled() {
    if (kind_ != TextFieldKind::Controlled) return;
    if (composing_) {
        emit_controlled(ControlledTextEvent::Kind::Edited, text_, true);
        return;
    }
    const bool committed = annotation::commit_adapter_text_if_changed(adapter_, text_);
    emit_controlled(ControlledTextEvent::Kind::Edited, text_, false);
    if (committed) emit_controlled(ControlledTextEvent::Kind::Committed, text_, false);
}

TextFieldModel TextFieldModel::multiline(std::string initial, std::string placeholder) {
    TextFieldModel field(TextFieldKind::Multiline, std::move(initial));
    field.placeholder_ = std::move(placeholder);
    field.start_ = field.end_ = field.text_.size();
    return field;
}

std::string TextFieldModel::shown_text() const { return masked_ ? std::string(text_.size(), '*') : text_; }

std::string_view TextFieldModel::placeholder() const {
    return kind_ == TextFieldKind::Form ? std::string_view(settings::pick_ui_text_pair(form_placeholder_))
                                        : std::string_view(placeholder_);
}

void TextFieldModel::set_enabled(bool enabled) {
    enabled_ = enabled;
    dragging_ = false;
}

void TextFieldModel::set_text(std::string text) {
    text_ = normalize(text);
    restore_.reset();
    if (kind_ == TextFieldKind::Controlled) annotation::set_adapter_text(adapter_, text_);
    start_ = end_ = text_.size();
    reversed_ = false;
    composing_ = false;
    dragging_ = false;
}

void TextFieldModel::set_selection(std::size_t anchor, std::size_t head) {
    anchor = std::min(anchor, text_.size());
    head = std::min(head, text_.size());
    start_ = std::min(anchor, head);
    end_ = std::max(anchor, head);
    reversed_ = head < anchor;
}

void TextFieldModel::select_range(std::size_t anchor, std::size_t head) { set_selection(anchor, head); }

void TextFieldModel::insert_text(std::string_view text) {
    if (composing_) return;
    replace_range(std::nullopt, text, false, std::nullopt);
}

std::string TextFieldModel::normalize(std::string_view text) const {
    if (kind_ == TextFieldKind::Controlled) return annotation::normalize_single_line_text(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const char32_t cp = settings::decode_utf8_at(text, at, length);
        if (!is_dropped_control(cp, kind_ == TextFieldKind::Multiline)) out.append(text.substr(at, length));
    }
    const auto budget = single_line() ? kSingleLineBudget : kMultilineBudget;
    return std::string(annotation::truncate_to_graphemes(out, budget));
}

void TextFieldModel::replace_range(std::optional<ui::Utf16Range> range, std::string_view text, bool composing,
                                   std::optional<ui::Utf16Range> selected) {
    if (!enabled_) return;
    std::pair<std::size_t, std::size_t> target{start_, end_};
    if (range)
        target = utf16_range_to_byte_range(text_, range->start, range->end);
    else if (composing_)
        target = marked_;
    const auto normalized = normalize(text);
    if (normalized.empty() && kind_ != TextFieldKind::Plain) {
        // A controlled field asks its adapter whether a composition may still be abandoned.
        if (kind_ == TextFieldKind::Controlled ? adapter_.restore.has_value() : composing_) {
            abandon_composition();
            return;
        }
        if (composing) return;
    }
    const auto budget = single_line() ? kSingleLineBudget : kMultilineBudget;
    const auto used = character_count(text_) - character_count(std::string_view(text_).substr(target.first, target.second - target.first));
    const auto room = used >= budget ? 0 : budget - used;
    if (composing && character_count(normalized) > room) return;
    const auto cut = annotation::truncate_to_graphemes(normalized, room);
    if (cut.empty() && !normalized.empty()) return;
    if (!composing) {
        restore_.reset();
    } else if (kind_ == TextFieldKind::Controlled) {
        // The committed text is the text half of the point.
        if (!adapter_.restore) adapter_.restore = annotation::TextRestorePoint{start_, end_, reversed_};
    } else if (kind_ != TextFieldKind::Plain && !restore_) {
        restore_ = RestorePoint{text_, start_, end_, reversed_};
    }
    text_.replace(target.first, target.second - target.first, cut);
    const auto inserted_end = target.first + cut.size();
    if (selected) {
        const auto [a, b] = utf16_range_to_byte_range(cut, selected->start, selected->end);
        start_ = target.first + a;
        end_ = target.first + b;
    } else {
        start_ = end_ = inserted_end;
    }
    composing_ = composing && !cut.empty();
    marked_ = {target.first, inserted_end};
    reversed_ = false;
    dragging_ = false;
    sync_controlled();
    emit_event(TextFieldEvent::Changed);
}

std::u16string TextFieldModel::text_for_range(ui::Utf16Range& range) const {
    const auto [a, b] = utf16_range_to_byte_range(text_, range.start, range.end);
    range = {byte_offset_to_utf16(text_, a), byte_offset_to_utf16(text_, b)};
    if (masked_) return std::u16string(range.end - range.start, u'*');
    return to_utf16(std::string_view(text_).substr(a, b - a));
}

std::optional<ui::Utf16Range> TextFieldModel::selected_range() const {
    if (!enabled_) return std::nullopt;
    return ui::Utf16Range{byte_offset_to_utf16(text_, start_), byte_offset_to_utf16(text_, end_)};
}

std::optional<ui::Utf16Range> TextFieldModel::marked_range() const {
    if (!composing_) return std::nullopt;
    return ui::Utf16Range{byte_offset_to_utf16(text_, marked_.first), byte_offset_to_utf16(text_, marked_.second)};
}

void TextFieldModel::unmark(bool active) {
    const bool form_like = kind_ == TextFieldKind::Form || kind_ == TextFieldKind::Multiline;
    if (form_like) {
        if (!active) return;
        restore_.reset();
    }
    const bool was_composing = std::exchange(composing_, false);
    if (kind_ == TextFieldKind::Multiline && was_composing) emit_event(TextFieldEvent::Changed);
    sync_controlled();
}

// Form and multi-line fields take input-method text only while their window is active and they
// hold the focus.
void TextFieldModel::replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text, bool active) {
    if ((kind_ == TextFieldKind::Form || kind_ == TextFieldKind::Multiline) && !active) return;
    replace_range(range, text, false, std::nullopt);
}

void TextFieldModel::replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                                    std::optional<ui::Utf16Range> selected, bool active) {
    if ((kind_ == TextFieldKind::Form || kind_ == TextFieldKind::Multiline) && !active) return;
    replace_range(range, text, true, selected);
}

void TextFieldModel::abandon_composition() {
    dragging_ = false;
    if (kind_ == TextFieldKind::Plain) {
        if (!composing_) return;
        text_.erase(marked_.first, marked_.second - marked_.first);
        start_ = end_ = marked_.first;
        reversed_ = false;
    } else if (kind_ == TextFieldKind::Controlled) {
        auto restore = annotation::take_adapter_restore_point(adapter_);
        if (!restore) return;
        text_ = std::move(restore->text);
        start_ = std::min(restore->selection.start, text_.size());
        end_ = std::min(restore->selection.end, text_.size());
        reversed_ = restore->selection.reversed;
        composing_ = false;
        emit_controlled(ControlledTextEvent::Kind::Edited, text_, false);
        emit_event(TextFieldEvent::Changed);
        return;
    } else {
        if (!restore_) return;
        text_ = std::move(restore_->text);
        start_ = restore_->start;
        end_ = restore_->end;
        reversed_ = restore_->reversed;
        restore_.reset();
    }
    composing_ = false;
    emit_event(TextFieldEvent::Changed);
}

std::optional<std::string> TextFieldModel::primary_selection() const {
    if (masked_ || start_ >= end_) return std::nullopt;
    return text_.substr(start_, end_ - start_);
}

KeyResult TextFieldModel::key_down(const ui::KeyDownEvent& event, const TextFieldClipboard& clipboard) {
    if (composing_) return kind_ == TextFieldKind::Plain ? KeyResult::NotHandled : KeyResult::Handled;
    const auto& key = event.key;
    const auto& m = event.modifiers;
    if (event.is_repeat && (key == "enter" || key == "escape")) return KeyResult::Handled;
    if (!enabled_) return KeyResult::Handled;
    const auto offer_primary = [&] {
        if (const auto selection = primary_selection(); selection && clipboard.set_primary) clipboard.set_primary(*selection);
    };
    if (key == "tab") {
        if (kind_ != TextFieldKind::Form || m.control || m.alt || m.platform || m.function) return KeyResult::NotHandled;
        if (event.is_repeat) return KeyResult::Handled;
        return m.shift ? KeyResult::FocusPrevious : KeyResult::FocusNext;
    }
    // A controlled field ends its input with Enter (kept) or Escape (cancelled); Enter with Alt
    // or the Windows key still submits.
    if (kind_ == TextFieldKind::Controlled && (key == "enter" || key == "escape") && !m.alt && !m.platform) {
        emit_controlled(ControlledTextEvent::Kind::Finished, {}, key == "escape");
        return KeyResult::Handled;
    }
    if (key == "enter") {
        if (single_line() || m.control) {
            emit_event(TextFieldEvent::Submit);
            return KeyResult::Handled;
        }
        replace_range(std::nullopt, "\n", false, std::nullopt);
        return KeyResult::Handled;
    }
    if (key == "escape") return KeyResult::NotHandled;
    if (m.control && (key == "a" || key == "c" || key == "x" || key == "v")) {
        if (masked_ && (key == "c" || key == "x")) return KeyResult::Handled;
        if (key == "a") {
            set_selection(0, text_.size());
            offer_primary();
        } else if (key == "c") {
            if (start_ < end_ && clipboard.copy) clipboard.copy(text_.substr(start_, end_ - start_));
        } else if (key == "x") {
            const auto [a, b] = widened_selection(text_, start_, end_);
            if (a < b) {
                set_selection(a, b);
                if (clipboard.copy) clipboard.copy(text_.substr(a, b - a));
                replace_range(std::nullopt, "", false, std::nullopt);
            }
        } else if (clipboard.paste) {
            if (const auto pasted = clipboard.paste()) replace_range(std::nullopt, *pasted, false, std::nullopt);
        }
        return KeyResult::Handled;
    }
    if (key == "backspace" || key == "delete") {
        const auto [a, b] = deletion_range_for_key(text_, start_, end_, key == "backspace");
        if (a < b) {
            set_selection(a, b);
            replace_range(std::nullopt, "", false, std::nullopt);
        }
        return KeyResult::Handled;
    }
    const bool caret_key = key == "left" || key == "right" || key == "home" || key == "end";
    const bool line_key = key == "up" || key == "down";
    if (caret_key || (line_key && !single_line())) {
        const bool control = kind_ == TextFieldKind::Multiline && m.control && (key == "home" || key == "end");
        const auto moved = annotation::move_text_caret(text_, start_, end_, reversed_, key, m.shift, control);
        set_selection(moved.anchor, moved.caret);
        offer_primary();
        return KeyResult::Handled;
    }
    return KeyResult::NotHandled;
}

void TextFieldModel::press_at(std::size_t offset, bool shift) {
    if (!enabled_ || composing_) return;
    const auto chosen = annotation::text_selection_for_position(text_, start_, end_, reversed_, offset, shift);
    set_selection(chosen.anchor, chosen.caret);
    drag_anchor_ = chosen.anchor;
    dragging_ = true;
}

void TextFieldModel::drag_to(std::size_t offset) {
    if (!dragging_) return;
    set_selection(drag_anchor_, annotation::previous_text_boundary(text_, std::min(offset, text_.size())));
}

TextFieldModel new_watermark_text_field(std::string text) {
    return TextFieldModel::controlled(std::move(text),
                                      std::string(settings::pick_ui_text("输入水印文字", "Enter watermark text")));
}

}  // namespace brivanta::toolbar
