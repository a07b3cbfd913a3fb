/*
 * Tests the state that decides which recognised lines are shown. It combines automatic verdicts
 * given at construction, which count only while the switch is on, with lines excluded by hand,
 * lines restored against the verdict, a selection and an undo history. Excluding and restoring
 * record a step that undo takes back; flipping the switch records none. The last tests build the
 * state from a recognition result and use it to pick the line texts to hand out.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ocr/ocr_line_filter_state.hpp"

namespace brivanta::ocr {
namespace {

using Lines = std::vector<std::uint64_t>;

// Five lines; the automatic filter decided lines 1 and 3.
OcrLineFilterState five_lines() { return OcrLineFilterState({false, true, false, true, false}); }

// Copies the selection into a vector, so that tests can compare it with a plain list of indices.
Lines selection_of(const OcrLineFilterState& state) {
    return {state.selection().begin(), state.selection().end()};
}

// The loop deliberately runs to line_count() inclusive: a state that called the index just past
// the end visible would put an extra entry in the list and fail the comparison.
Lines visible_of(const OcrLineFilterState& state) {
    Lines out;
    for (std::uint64_t i = 0; i <= state.line_count(); ++i) {
        if (state.is_line_visible(i)) out.push_back(i);
    }
    return out;
}

TEST(OcrLineFilterState, AutomaticSwitchHidesDecidedLinesAndPrunesTheSelection) {
    auto state = five_lines();
    const Lines all{0, 1, 2, 3, 4};
    state.select_filter_lines({}, all, SelectionMode::Replace);
    EXPECT_EQ(visible_of(state), all);
    EXPECT_FALSE(state.any_line_excluded());

    EXPECT_TRUE(state.set_auto_filter(true));
    EXPECT_EQ(visible_of(state), (Lines{0, 2, 4}));
    EXPECT_EQ(selection_of(state), (Lines{0, 2, 4}));
    EXPECT_EQ(state.excluded_filter_lines(), (Lines{1, 3}));
    EXPECT_EQ(state.visible_line_count(), 3u);

    state.select_filter_lines({}, all, SelectionMode::Replace);
    EXPECT_FALSE(state.set_auto_filter(true));
    EXPECT_EQ(selection_of(state), (Lines{0, 2, 4}));
    // The switch is not an undoable step; the history stays empty although it was flipped.
    EXPECT_TRUE(state.history().empty());

    EXPECT_TRUE(state.set_auto_filter(false));
    EXPECT_EQ(state.visible_line_count(), 5u);
}

TEST(OcrLineFilterState, IndicesAtOrPastTheLineCountAreNeitherExcludedNorVisible) {
    auto state = five_lines();
    state.set_auto_filter(true);
    EXPECT_FALSE(state.is_line_excluded(5));
    EXPECT_FALSE(state.is_line_visible(5));
    EXPECT_FALSE(ocr_line_is_included(state, 5));
    EXPECT_FALSE(state.is_line_manually_excluded(5));

    // Indices outside the state are dropped from the base as well as from the added lines: 5 and 6
    // disappear, 0 and 2 stay.
    state.select_filter_lines({5, 0}, Lines{6, 2}, SelectionMode::Add);
    EXPECT_EQ(selection_of(state), (Lines{0, 2}));
    EXPECT_EQ(state.visible_selected_count(), 2u);
    EXPECT_FALSE(state.restore_filter_lines(Lines{5, 9}));
    // This query filters its input and does nothing else: 5 is out of range and goes, while the
    // order and the repeated 3 are kept.
    EXPECT_EQ(state.excluded_lines_of(Lines{5, 3, 1, 3}), (Lines{3, 1, 3}));
}

TEST(OcrLineFilterState, IncludedFollowsSwitchHandExclusionAndRestore) {
    struct Case {
        const char* name;
        bool auto_on;
        bool decided;
        bool excluded;
        bool restored;
        bool included;
    };
    const Case cases[] = {
        {"plain line", false, false, false, false, true},
        {"decided, filter off", false, true, false, false, true},
        {"decided, filter on", true, true, false, false, false},
        {"decided and restored, filter on", true, true, false, true, true},
        {"excluded by hand", false, false, true, false, false},
        {"excluded by hand, filter on", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcrLineFilterState state({c.decided, false});
        // The filter is on during the setup because restoring needs a line that is excluded at
        // that moment. The value the case asks for is set at the end, after the restore and the
        // exclusion.
        state.set_auto_filter(true);
        if (c.restored) {
            ASSERT_TRUE(state.restore_filter_lines(Lines{0}));
        }
        if (c.excluded) {
            // Excluding works on the selection, and only a visible line can be selected, so the
            // cases excluded by hand use a line without an automatic verdict.
            state.select_filter_lines({}, Lines{0}, SelectionMode::Replace);
            ASSERT_TRUE(state.exclude_selected_lines());
        }
        state.set_auto_filter(c.auto_on);
        EXPECT_EQ(ocr_line_is_included(state, 0), c.included);
        EXPECT_EQ(state.is_line_excluded(0), !c.included);
        EXPECT_TRUE(ocr_line_is_included(state, 1));
    }
}

TEST(OcrLineFilterState, SelectionModesCombineVisibleLinesOnly) {
    struct Case {
        const char* name;
        Lines base;
        Lines lines;
        SelectionMode mode;
        Lines want;
    };
    // Line 1 is hidden by the automatic filter and never joins a selection.
    const Case cases[] = {
        {"replace", {0, 2}, {1, 3, 4}, SelectionMode::Replace, {4}},
        {"add", {0, 1}, {2}, SelectionMode::Add, {0, 2}},
        {"subtract", {0, 2, 4}, {2, 1}, SelectionMode::Subtract, {0, 4}},
        {"subtract from nothing", {}, {0, 2}, SelectionMode::Subtract, {}},
        {"toggle", {0, 2}, {2, 4}, SelectionMode::Toggle, {0, 4}},
        {"toggle the same lines", {0, 2}, {2, 0}, SelectionMode::Toggle, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcrLineFilterState state({false, true, false, true, false});
        state.set_auto_filter(true);
        const LineIndexSet base(c.base.begin(), c.base.end());
        state.select_filter_lines(base, c.lines, c.mode);
        EXPECT_EQ(selection_of(state), c.want);
    }
}

TEST(OcrLineFilterState, RangeSelectionIsHalfOpenOverVisibleLines) {
    auto state = five_lines();
    state.set_auto_filter(true);
    // The range covers 1, 2 and 3 but not 4, and the filter hides 1 and 3, so 2 remains.
    state.select_filter_range({}, 1, 4, SelectionMode::Replace);
    EXPECT_EQ(selection_of(state), (Lines{2}));
    state.select_filter_range({2}, 0, UINT64_MAX, SelectionMode::Toggle);
    EXPECT_EQ(selection_of(state), (Lines{0, 4}));
    // A start behind the end is an empty range, so adding it returns the base unchanged.
    state.select_filter_range({0}, 3, 2, SelectionMode::Add);
    EXPECT_EQ(selection_of(state), (Lines{0}));
}

TEST(OcrLineFilterState, UnknownModeBytesActAsReplace) {
    EXPECT_EQ(selection_mode_from_byte(1), SelectionMode::Add);
    EXPECT_EQ(selection_mode_from_byte(3), SelectionMode::Toggle);
    EXPECT_EQ(selection_mode_from_byte(4), SelectionMode::Replace);
    EXPECT_EQ(selection_mode_from_byte(255), SelectionMode::Replace);
}

TEST(OcrLineFilterState, ExcludeAndUndoRestoreTheSetsAndTheSelection) {
    auto state = five_lines();
    state.set_auto_filter(true);
    ASSERT_TRUE(state.restore_filter_lines(Lines{1}));
    state.select_filter_lines({}, Lines{0, 1, 2}, SelectionMode::Replace);

    ASSERT_TRUE(state.exclude_selected_lines());
    EXPECT_EQ(state.excluded_filter_lines(), (Lines{0, 1, 2, 3}));
    // Excluding a line by hand also takes back its restore, so it is not in both sets at once.
    EXPECT_FALSE(state.restored().contains(1));
    EXPECT_TRUE(state.selection().empty());
    ASSERT_EQ(state.history().size(), 2u);
    const auto& step = state.history().back();
    EXPECT_EQ(step.items, (std::vector<FilterLineSnapshot>{
                              {0, false, false}, {1, false, true}, {2, false, false}}));

    // Nothing visible is selected any more: no step.
    EXPECT_FALSE(state.exclude_selected_lines());
    EXPECT_EQ(state.history().size(), 2u);

    ASSERT_TRUE(state.undo_filter_step());
    EXPECT_EQ(state.excluded_filter_lines(), (Lines{3}));
    EXPECT_TRUE(state.restored().contains(1));
    EXPECT_EQ(selection_of(state), (Lines{0, 1, 2}));
}

TEST(OcrLineFilterState, RestoreMarksDecidedLinesAndUndoHidesThemAgain) {
    auto state = five_lines();
    state.set_auto_filter(true);
    state.select_filter_lines({}, Lines{0}, SelectionMode::Replace);
    ASSERT_TRUE(state.exclude_selected_lines());
    state.select_filter_lines({}, Lines{2}, SelectionMode::Replace);

    // Duplicates and lines that are not excluded are left out of the step.
    ASSERT_TRUE(state.restore_filter_lines(Lines{3, 0, 2, 3}));
    EXPECT_EQ(state.excluded_filter_lines(), (Lines{1}));
    EXPECT_EQ(state.restored(), (LineIndexSet{3}));
    EXPECT_TRUE(state.excluded().empty());
    EXPECT_EQ(state.history().back().items,
              (std::vector<FilterLineSnapshot>{{0, true, false}, {3, false, false}}));
    // Restoring leaves the selection as it was, unlike excluding, which empties it.
    EXPECT_EQ(selection_of(state), (Lines{2}));

    EXPECT_FALSE(state.restore_filter_lines(Lines{2, 4}));
    EXPECT_EQ(state.history().size(), 2u);

    ASSERT_TRUE(state.undo_filter_step());
    EXPECT_EQ(state.excluded_filter_lines(), (Lines{0, 1, 3}));
    EXPECT_TRUE(state.restored().empty());
}

TEST(OcrLineFilterState, UndoKeepsOnlyLinesVisibleAfterwards) {
    auto state = five_lines();
    state.select_filter_lines({}, Lines{1, 2}, SelectionMode::Replace);
    ASSERT_TRUE(state.exclude_selected_lines());
    state.set_auto_filter(true);

    // The saved selection held line 1, which the automatic filter hides once the undo puts it back.
    ASSERT_TRUE(state.undo_filter_step());
    EXPECT_EQ(selection_of(state), (Lines{2}));

    // With the history used up, undo reports false and leaves the selection alone.
    EXPECT_FALSE(state.undo_filter_step());
    EXPECT_EQ(selection_of(state), (Lines{2}));
}

TEST(OcrLineFilterState, SnapshotsReportMembershipBeyondTheLineCount) {
    OcrLineFilterState state({true});
    // Index 7 lies outside a state of one line, yet the snapshot is still made, with both flags
    // false.
    EXPECT_EQ(state.filter_line_snapshot(7), (FilterLineSnapshot{7, false, false}));
    state.set_auto_filter(true);
    ASSERT_TRUE(state.restore_filter_lines(Lines{0}));
    EXPECT_EQ(state.filter_line_snapshot(0), (FilterLineSnapshot{0, false, true}));
}

// A paragraph of three body lines and a lone check mark far to its right, which the automatic
// filter marks.
OcrResult paragraph_with_check_mark() {
    struct Row {
        const char* text;
        OcrBox box;
    };
    const Row rows[] = {{"Hello world text", {100, 100, 300, 20}},
                        {"Second body line", {100, 130, 300, 20}},
                        {"Third body lines", {100, 160, 300, 20}},
                        {"\u2713", {600, 130, 12, 12}}};
    OcrResult result;
    for (const Row& row : rows) {
        // This reference is valid only until the next emplace_back, which may move the lines; each
        // turn of the loop takes a new one.
        OcrLine& line = result.lines.emplace_back();
        line.text = row.text;
        line.box = row.box;
    }
    result.text = join_line_texts(result.lines);
    return result;
}

TEST(OcrLineFilterState, BuiltFromTheAutomaticVerdictsOfMatchingDisplayLines) {
    const auto result = paragraph_with_check_mark();
    // The views point into the strings of result, which therefore has to outlive them.
    std::vector<std::string_view> shown;
    for (const auto& line : result.lines)
        shown.emplace_back(line.text);

    auto same = build_ocr_line_filter_state(result, shown);
    ASSERT_EQ(same.line_count(), 4u);
    // The verdict is stored at once but hides nothing until the switch is turned on.
    EXPECT_EQ(visible_of(same), (Lines{0, 1, 2, 3}));
    same.set_auto_filter(true);
    EXPECT_EQ(same.excluded_filter_lines(), (Lines{3}));

    // A display line shown differently, or beyond the recognised lines, is never decided.
    shown[3] = "\u2714";
    shown.emplace_back("extra");
    auto changed = build_ocr_line_filter_state(result, shown);
    changed.set_auto_filter(true);
    EXPECT_EQ(changed.line_count(), 5u);
    EXPECT_FALSE(changed.any_line_excluded());

    // The line count follows the display lines, not the recognised ones. The mark at index 3 is
    // outside the first two, so nothing is decided.
    auto fewer = build_ocr_line_filter_state(result, std::span(shown).first(2));
    fewer.set_auto_filter(true);
    EXPECT_EQ(fewer.line_count(), 2u);
    EXPECT_FALSE(fewer.any_line_excluded());
}

TEST(OcrFilteredLineTexts, TakesIncludedSelectedLinesOnCharacterBoundaries) {
    // "ab\n中文\n\ncd\nef": lines at 0-2, 3-9, 10-10, 11-13, 14-16.
    const std::string text = "ab\n\u4E2D\u6587\n\ncd\nef";
    // Ranges are byte offsets with an exclusive end. The two Chinese characters take three bytes
    // each in UTF-8, so that line runs from 3 to 9.
    const std::vector<TextRange> lines{{0, 2}, {3, 9}, {10, 10}, {11, 13}, {14, 16}};
    OcrLineFilterState state({false, false, false, true, false});
    const auto everything = [](std::uint64_t) { return true; };

    EXPECT_EQ(ocr_filtered_line_texts(text, lines, state, everything),
              (std::vector<std::string_view>{"ab", "\u4E2D\u6587", "cd", "ef"}));

    state.set_auto_filter(true);
    EXPECT_EQ(ocr_filtered_line_texts(text, lines, state, [](std::uint64_t i) { return i != 0; }),
              (std::vector<std::string_view>{"\u4E2D\u6587", "ef"}));

    struct Case {
        const char* name;
        TextRange range;
    };
    // Offset 4 falls within the first Chinese character (bytes 3 to 5) and 8 within the second (6
    // to 8). The text is 16 bytes long, so an end of 17 is past it. Such ranges are skipped, not
    // trimmed to fit.
    const Case refused[] = {
        {"starts inside a character", {4, 9}},
        {"ends inside a character", {3, 8}},
        {"ends past the text", {14, 17}},
        {"start after end", {2, 0}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::vector<TextRange> one{c.range};
        EXPECT_TRUE(
            ocr_filtered_line_texts(text, one, OcrLineFilterState({false}), everything).empty());
    }

    // More ranges than filter lines: the extra ones are past the line count and never included.
    EXPECT_EQ(ocr_filtered_line_texts(text, lines, OcrLineFilterState({false}), everything),
              (std::vector<std::string_view>{"ab"}));
}

} // namespace
} // namespace brivanta::ocr
