/*
 * Checks the two pure helpers behind the help page: cutting a key combination into its keys at
 * each plus sign, and sharing rows out over columns.
 */
#include <gtest/gtest.h>

#include "main_window/help_page.hpp"

namespace brivanta::main_window {
namespace {

TEST(HelpPage, KeyCombinationsSplitAtPlus) {
    EXPECT_EQ(split_key_combo("Ctrl+Shift+A"), (std::vector<std::string>{"Ctrl", "Shift", "A"}));
    EXPECT_EQ(split_key_combo("Space"), (std::vector<std::string>{"Space"}));
}

TEST(HelpPage, ColumnsFillInOrderWithEqualSlots) {
    struct Case {
        std::size_t rows, columns;
        std::vector<std::size_t> sizes;
    };
    // 5 rows in 2 columns make 3 slots per column, so the columns hold 3 and 2. An empty column
    // still appears, as 0.
    for (const auto& c : std::vector<Case>{{5, 2, {3, 2}}, {3, 2, {2, 1}}, {1, 2, {1, 0}}, {4, 1, {4}}, {0, 2, {0, 0}}}) {
        EXPECT_EQ(help_column_sizes(c.rows, c.columns), c.sizes) << c.rows << " in " << c.columns;
    }
}

}  // namespace
}  // namespace brivanta::main_window
