#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

using LineIndexSet = std::set<std::uint64_t>;

// How a gesture combines the lines it touched with the selection it started from. The byte comes
// from the panel's input; an unknown value acts as Replace.
enum class SelectionMode : std::uint8_t { Replace = 0, Add = 1, Subtract = 2, Toggle = 3 };

SelectionMode selection_mode_from_byte(std::uint8_t value);

// One line's membership before a filter action, so that undo can put it back exactly.
struct FilterLineSnapshot {
    std::uint64_t line_index = 0;
    bool was_excluded = false;
    bool was_restored = false;
    friend bool operator==(const FilterLineSnapshot&, const FilterLineSnapshot&) = default;
};

// One undoable filter action: the lines it touched and the selection as it was before.
struct FilterStep {
    std::vector<FilterLineSnapshot> items;
    LineIndexSet selection;
};

// The line filter of one shown recognition result: the lines the user excluded by hand, the lines
// the automatic filter would hide, those of them the user brought back, the automatic switch, a
// selection for the next action and the undo history. A new result gets a new state.
//
// A line is excluded when its index is below the line count and it is excluded by hand, or the
// automatic filter is on, decided the line and the user has not restored it. Indices at or past
// the line count are neither excluded nor visible. Every operation that can hide lines leaves the
// selection holding visible lines only.
class OcrLineFilterState {
public:
    // One flag per display line: whether the automatic filter decided it. Nothing is excluded,
    // the selection and the history are empty, and the automatic filter is off.
    explicit OcrLineFilterState(std::vector<bool> decided);

    std::uint64_t line_count() const { return decided_.size(); }
    bool is_decided(std::uint64_t index) const { return index < line_count() && decided_[index]; }
    bool auto_filter() const { return auto_; }
    const LineIndexSet& selection() const { return selection_; }
    const LineIndexSet& excluded() const { return excluded_; }
    const LineIndexSet& restored() const { return restored_; }
    const std::vector<FilterStep>& history() const { return history_; }

    bool is_line_excluded(std::uint64_t index) const;
    bool is_line_visible(std::uint64_t index) const;
    // The members that are excluded, in list order.
    std::vector<std::uint64_t> excluded_lines_of(std::span<const std::uint64_t> lines) const;
    bool is_line_manually_excluded(std::uint64_t index) const;
    // Every excluded index, ascending; the restore list is built from it.
    std::vector<std::uint64_t> excluded_filter_lines() const;
    bool any_line_excluded() const;
    std::uint64_t visible_line_count() const;
    std::uint64_t visible_selected_count() const;
    // Membership in the hand-excluded and restored sets, whatever the line count.
    FilterLineSnapshot filter_line_snapshot(std::uint64_t index) const;

    // False, changing nothing, when the switch already has that value; otherwise stores it and
    // drops the lines it hides from the selection.
    bool set_auto_filter(bool on);
    // Keeps only the visible members of the selection.
    void prune_filter_selection();
    // The new selection combines the visible members of `base` with the visible members of
    // `lines` by `mode`.
    void select_filter_lines(const LineIndexSet& base, std::span<const std::uint64_t> lines,
                             SelectionMode mode);
    // As `select_filter_lines` with the visible indices from ≤ i < to.
    void select_filter_range(const LineIndexSet& base, std::uint64_t from, std::uint64_t to,
                             SelectionMode mode);

    // Excludes the visible selected lines as one undoable step; false when there are none.
    bool exclude_selected_lines();
    // Brings back the given lines that are excluded as one undoable step (a line the automatic
    // filter decided is marked restored so that it stays visible); false when none is excluded.
    bool restore_filter_lines(std::span<const std::uint64_t> lines);
    // Reverts the last exclude or restore step, with the selection it started from (visible
    // members only); false when there is nothing to undo.
    bool undo_filter_step();

private:
    void apply_selection(const LineIndexSet& base, const LineIndexSet& touched, SelectionMode mode);
    void push_step(std::vector<FilterLineSnapshot> items, LineIndexSet selection_before);

    std::vector<bool> decided_;
    std::vector<FilterStep> history_;
    LineIndexSet selection_;
    LineIndexSet excluded_;
    LineIndexSet restored_;
    bool auto_ = false;
};

// The filter state of a result shown as the given display lines: a display line is decided when
// the automatic filter gave the recognised line of the same index a verdict and the two texts are
// equal (a line the panel shows differently is never hidden automatically).
OcrLineFilterState build_ocr_line_filter_state(const OcrResult& result,
                                               std::span<const std::string_view> display_lines);

// True when copying takes the line: its index is below the line count and it is not excluded.
bool ocr_line_is_included(const OcrLineFilterState& filter, std::uint64_t index);

// A line's byte range in the display text, end exclusive.
struct TextRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// The texts of the lines that copying takes, in line order: included by the filter, accepted by
// `in_selection` (which answers true for every line when the copy is not restricted to a
// selection), with a range on character boundaries of `text`, and not empty. The views point
// into `text`.
std::vector<std::string_view>
ocr_filtered_line_texts(std::string_view text, std::span<const TextRange> lines,
                        const OcrLineFilterState& filter,
                        const std::function<bool(std::uint64_t)>& in_selection);

} // namespace brivanta::ocr
