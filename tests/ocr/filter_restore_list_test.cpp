#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/line_filter/filter_restore_list.hpp"

namespace brivanta::ocr {
namespace {

TEST(FilterRestoreList, RowsFollowTheExcludedLinesAndTheirSpans) {
    // "页眉" is 6 bytes; line 2's span cuts its second character.
    const std::string text = "页眉\nbody\n页眉";
    const std::vector<TextRange> spans = {{0, 6}, {7, 11}, {12, 16}};
    const std::vector<std::uint64_t> excluded = {0, 2, 7};
    const auto rows = filter_restore_rows(excluded, text, spans);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"页眉", "ocr-filter-restore0"}, {"", "ocr-filter-restore2"}, {"", "ocr-filter-restore7"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, want[i].first) << i;
        EXPECT_EQ(rows[i].element_id, want[i].second) << i;
        EXPECT_EQ(rows[i].action, (FilterAction{FilterActionType::RestoreOne, false, excluded[i]})) << i;
    }
    EXPECT_TRUE(filter_restore_rows({}, text, spans).empty());
    EXPECT_EQ(filter_exclude_label(3).zh, "排除所选 3");
    EXPECT_EQ(filter_restore_label().en, "Restore");
}

TEST(FilterRestoreList, TheAutomaticSwitchAddsAndRemovesRows) {
    OcrLineFilterState state({false, true, false, true});
    const std::vector<std::uint64_t> manual = {2};
    state.select_filter_lines({}, manual, SelectionMode::Replace);
    ASSERT_TRUE(state.exclude_selected_lines());
    const std::string text = "a\nb\nc\nd";
    const std::vector<TextRange> spans = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    const auto lines_of = [&] {
        std::vector<std::uint64_t> out;
        const auto excluded = state.excluded_filter_lines();
        for (const auto& row : filter_restore_rows(excluded, text, spans)) out.push_back(row.line);
        return out;
    };
    EXPECT_EQ(lines_of(), (std::vector<std::uint64_t>{2}));
    state.set_auto_filter(true);
    EXPECT_EQ(lines_of(), (std::vector<std::uint64_t>{1, 2, 3}));
    state.set_auto_filter(false);
    EXPECT_EQ(lines_of(), (std::vector<std::uint64_t>{2}));
}

}  // namespace
}  // namespace brivanta::ocr
