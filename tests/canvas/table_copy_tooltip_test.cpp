/*
 * Checks the copy tooltips in both states: the inline wording equals the general one for a
 * complete table and differs from it when no complete table is available.
 */
#include <gtest/gtest.h>

#include "canvas/text_result/table_copy_tooltip.hpp"

namespace brivanta::canvas {
namespace {

TEST(TableCopyTooltip, FollowsWhetherTheTableIsComplete) {
    EXPECT_EQ(copy_table_tooltip(true).en, "Copy the complete OCR result as a table");
    EXPECT_EQ(inline_copy_table_tooltip(true).en, copy_table_tooltip(true).en);
    EXPECT_NE(inline_copy_table_tooltip(false).en, copy_table_tooltip(false).en);
    EXPECT_EQ(copy_table_tooltip(false).zh, "没有识别出完整表格，或正文已修改；仍可复制原文");
}

}  // namespace
}  // namespace brivanta::canvas
