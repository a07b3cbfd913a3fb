/*
 * Decides which lines of a recognition result are shown and copied, and lets the user exclude,
 * restore and undo. Visibility is not stored but worked out on each query from the automatic
 * decisions, the switch and the excluded and restored sets, so a change to any of these takes
 * effect at once. The selection is stored, and has to be pruned after each change that can hide
 * lines. Exclude and restore first take snapshots, then change the sets and push a step for undo;
 * selection changes and the automatic switch add no step. Copying asks the same visibility query
 * for each line.
 */
#include "ocr/ocr_line_filter_state.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ocr/ocr_result_filter.hpp"
#include "core/utf8.hpp"

namespace brivanta::ocr {

namespace {

// The size test comes first, so the narrowing cast sees only offsets within the text. An offset
// equal to the size passes this test, which lets a range end at the end of the text.
bool is_character_boundary(std::string_view text, std::uint64_t at) {
    return at <= text.size() && core::is_utf8_boundary(text, static_cast<std::size_t>(at));
}

} // namespace

SelectionMode selection_mode_from_byte(std::uint8_t value) {
    switch (value) {
    case 1:
        return SelectionMode::Add;
    case 2:
        return SelectionMode::Subtract;
    case 3:
        return SelectionMode::Toggle;
    default:
        return SelectionMode::Replace;
    }
}

OcrLineFilterState::OcrLineFilterState(std::vector<bool> decided) : decided_(std::move(decided)) {}

bool OcrLineFilterState::is_line_excluded(std::uint64_t index) const {
    if (index >= line_count()) return false;
    // Exclusion by hand counts whatever the switch says; a restored mark only cancels the
    // automatic decision. The range check above also guards decided_[index], which does no check
    // of its own.
    return excluded_.contains(index) || (auto_ && decided_[index] && !restored_.contains(index));
}

// Not the plain opposite of is_line_excluded: an index past the end gives false for both.
bool OcrLineFilterState::is_line_visible(std::uint64_t index) const {
    return index < line_count() && !is_line_excluded(index);
}

std::vector<std::uint64_t>
OcrLineFilterState::excluded_lines_of(std::span<const std::uint64_t> lines) const {
    // Repeated indices stay repeated here; restore_filter_lines removes them itself.
    std::vector<std::uint64_t> out;
    std::ranges::copy_if(lines, std::back_inserter(out),
                         [&](std::uint64_t i) { return is_line_excluded(i); });
    return out;
}

bool OcrLineFilterState::is_line_manually_excluded(std::uint64_t index) const {
    return index < line_count() && excluded_.contains(index);
}

std::vector<std::uint64_t> OcrLineFilterState::excluded_filter_lines() const {
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = 0; i < line_count(); ++i) {
        if (is_line_excluded(i)) out.push_back(i);
    }
    return out;
}

bool OcrLineFilterState::any_line_excluded() const {
    for (std::uint64_t i = 0; i < line_count(); ++i) {
        if (is_line_excluded(i)) return true;
    }
    return false;
}

std::uint64_t OcrLineFilterState::visible_line_count() const {
    std::uint64_t count = 0;
    for (std::uint64_t i = 0; i < line_count(); ++i) {
        if (is_line_visible(i)) ++count;
    }
    return count;
}

std::uint64_t OcrLineFilterState::visible_selected_count() const {
    return static_cast<std::uint64_t>(
        std::ranges::count_if(selection_, [&](std::uint64_t i) { return is_line_visible(i); }));
}

FilterLineSnapshot OcrLineFilterState::filter_line_snapshot(std::uint64_t index) const {
    return {index, excluded_.contains(index), restored_.contains(index)};
}

bool OcrLineFilterState::set_auto_filter(bool on) {
    if (on == auto_) return false;
    auto_ = on;
    // Must follow the assignment, because pruning reads the new switch value. Lines dropped when
    // the switch goes on do not return to the selection when it goes off, but restored marks are
    // kept and still hold when it goes on again.
    prune_filter_selection();
    return true;
}

void OcrLineFilterState::prune_filter_selection() {
    std::erase_if(selection_, [&](std::uint64_t i) { return !is_line_visible(i); });
}

void OcrLineFilterState::apply_selection(const LineIndexSet& base, const LineIndexSet& touched,
                                         SelectionMode mode) {
    // The base may hold lines hidden since the gesture began, so it is filtered here; the callers
    // have already filtered the touched lines.
    LineIndexSet start;
    std::ranges::copy_if(base, std::inserter(start, start.end()),
                         [&](std::uint64_t i) { return is_line_visible(i); });
    LineIndexSet next;
    const auto into = std::inserter(next, next.end());
    // The set algorithms need sorted input, which std::set provides. With start {1, 2, 3} and
    // touched {3, 4}, Replace gives {3, 4}, Add {1, 2, 3, 4}, Subtract {1, 2} and Toggle {1, 2,
    // 4}.
    switch (mode) {
    case SelectionMode::Replace:
        next = touched;
        break;
    case SelectionMode::Add:
        std::ranges::set_union(start, touched, into);
        break;
    case SelectionMode::Subtract:
        std::ranges::set_difference(start, touched, into);
        break;
    case SelectionMode::Toggle:
        std::ranges::set_symmetric_difference(start, touched, into);
        break;
    }
    // Assigned only at the end, so a caller may pass the current selection itself as the base.
    selection_ = std::move(next);
}

void OcrLineFilterState::select_filter_lines(const LineIndexSet& base,
                                             std::span<const std::uint64_t> lines,
                                             SelectionMode mode) {
    LineIndexSet touched;
    std::ranges::copy_if(lines, std::inserter(touched, touched.end()),
                         [&](std::uint64_t i) { return is_line_visible(i); });
    apply_selection(base, touched, mode);
}

void OcrLineFilterState::select_filter_range(const LineIndexSet& base, std::uint64_t from,
                                             std::uint64_t to, SelectionMode mode) {
    // Only indices below the line count can be visible, so the walk never outgrows the lines.
    LineIndexSet touched;
    for (std::uint64_t i = from; i < std::min(to, line_count()); ++i) {
        // Indices come in ascending order, so the end is the right hint for each insert. An empty
        // range leaves touched empty, and Replace then clears the selection.
        if (is_line_visible(i)) touched.insert(touched.end(), i);
    }
    apply_selection(base, touched, mode);
}

void OcrLineFilterState::push_step(std::vector<FilterLineSnapshot> items,
                                   LineIndexSet selection_before) {
    history_.push_back({std::move(items), std::move(selection_before)});
}

bool OcrLineFilterState::exclude_selected_lines() {
    std::vector<FilterLineSnapshot> items;
    for (const std::uint64_t i : selection_) {
        if (is_line_visible(i)) items.push_back(filter_line_snapshot(i));
    }
    if (items.empty()) return false;
    // Runs after all snapshots are taken, so they hold the earlier membership. Erasing the
    // restored mark keeps a line from being in both sets at once.
    for (const auto& item : items) {
        excluded_.insert(item.line_index);
        restored_.erase(item.line_index);
    }
    // The selection is recorded before pruning; afterwards the lines just excluded would be
    // missing from it and undo could not select them again.
    push_step(std::move(items), selection_);
    prune_filter_selection();
    return true;
}

bool OcrLineFilterState::restore_filter_lines(std::span<const std::uint64_t> lines) {
    const auto excluded = excluded_lines_of(lines);
    // The set removes duplicates, so each line has one snapshot in the step.
    const LineIndexSet unique(excluded.begin(), excluded.end());
    if (unique.empty()) return false;
    std::vector<FilterLineSnapshot> items;
    items.reserve(unique.size());
    for (const std::uint64_t i : unique)
        items.push_back(filter_line_snapshot(i));
    for (const std::uint64_t i : unique) {
        excluded_.erase(i);
        // The mark is set even while the automatic filter is off, so switching it on later does
        // not hide the line again. A line hidden both by hand and automatically comes back with
        // one restore. The index is in range because excluded_lines_of returns no others.
        if (decided_[i]) restored_.insert(i);
    }
    // Restoring hides nothing, so the selection stays as it is.
    push_step(std::move(items), selection_);
    return true;
}

bool OcrLineFilterState::undo_filter_step() {
    if (history_.empty()) return false;
    // Moved out before pop_back destroys the stored step.
    FilterStep step = std::move(history_.back());
    history_.pop_back();
    for (const auto& item : step.items) {
        if (item.was_excluded) {
            excluded_.insert(item.line_index);
        } else {
            excluded_.erase(item.line_index);
        }
        if (item.was_restored) {
            restored_.insert(item.line_index);
        } else {
            restored_.erase(item.line_index);
        }
    }
    selection_ = std::move(step.selection);
    prune_filter_selection();
    return true;
}

OcrLineFilterState build_ocr_line_filter_state(const OcrResult& result,
                                               std::span<const std::string_view> display_lines) {
    const auto verdicts = auto_filter_ocr_lines(result);
    std::vector<bool> decided(display_lines.size(), false);
    // Display lines beyond the verdicts stay undecided. Only the verdict count guards
    // result.lines[i], so there must not be more verdicts than recognised lines.
    for (std::size_t i = 0; i < display_lines.size() && i < verdicts.size(); ++i) {
        decided[i] =
            verdicts[i] != AutoLineVerdict::NoVerdict && display_lines[i] == result.lines[i].text;
    }
    return OcrLineFilterState(std::move(decided));
}

bool ocr_line_is_included(const OcrLineFilterState& filter, std::uint64_t index) {
    return filter.is_line_visible(index);
}

std::vector<std::string_view>
ocr_filtered_line_texts(std::string_view text, std::span<const TextRange> lines,
                        const OcrLineFilterState& filter,
                        const std::function<bool(std::uint64_t)>& in_selection) {
    std::vector<std::string_view> out;
    for (std::uint64_t i = 0; i < lines.size(); ++i) {
        const TextRange& range = lines[i];
        // The filter is asked first, so in_selection is not called for excluded lines. It must
        // hold a callable, as an empty std::function throws when called.
        if (!ocr_line_is_included(filter, i) || !in_selection(i)) continue;
        // A bad range is skipped without an error and the other lines are still copied. In the
        // five-byte text "ab\ncd", the range 3 to 5 gives "cd", while 3 to 6 is dropped.
        if (range.start >= range.end || range.end > text.size() ||
            !is_character_boundary(text, range.start) || !is_character_boundary(text, range.end)) {
            continue;
        }
        out.push_back(text.substr(range.start, range.end - range.start));
    }
    return out;
}

} // namespace brivanta::ocr
