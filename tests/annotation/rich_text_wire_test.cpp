/*
 * Checks the conversion between the stored form of rich text and the form used in memory. Stored
 * paragraphs are sparse and carry a line index; reading fills the gaps with defaults so that there
 * is one per line, and writing leaves the defaults out again. The refusal helper turns a check
 * into its message, or an empty string on success.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/rich_text_wire.hpp"

namespace brivanta::annotation {
namespace {

std::string refusal(const pin::WireRichText& wire, std::string_view text) {
    auto result = check_wire_rich_text(wire, text);
    return result ? "" : result.error().message().zh;
}

pin::WireParagraph stored_paragraph(std::uint32_t index) {
    pin::WireParagraph p;
    p.index = index;
    // Wrapping is on by default, so this gives the paragraph a difference that writing back will
    // keep.
    p.wrap = false;
    return p;
}

TEST(RichTextStoredForm, ParagraphsAreSparseAndOrdered) {
    const std::string three_lines = "a\nb\nc";
    pin::WireRichText wire;
    wire.paragraphs = {stored_paragraph(0), stored_paragraph(2)};
    auto rich = rich_text_from_wire(wire, three_lines, [](std::string_view) { return FontFamily{0}; });
    ASSERT_TRUE(rich);
    ASSERT_EQ(rich->paragraphs.size(), 3u);
    EXPECT_TRUE(rich->paragraphs[1].wrap);
    EXPECT_FALSE(rich->paragraphs[2].wrap);
    EXPECT_EQ(rich_text_to_wire(*rich), wire);

    struct Case {
        const char* name;
        std::vector<std::uint32_t> indexes;
        const char* want;
    };
    // Three lines allow indexes 0 to 2, in strictly rising order. The last case also has an index
    // out of range, but the count is checked first.
    const Case cases[] = {
        {"decreasing", {2, 1}, "文字段落序号无效"},
        {"repeated", {1, 1}, "文字段落序号无效"},
        {"past the last line", {3}, "文字段落序号无效"},
        {"more than lines", {0, 1, 2, 3}, "文字段落数量超过限制"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pin::WireRichText bad;
        for (const auto index : c.indexes) bad.paragraphs.push_back(stored_paragraph(index));
        EXPECT_EQ(refusal(bad, three_lines), c.want);
    }
    // 8192 line feeds make 8193 lines. The limit applies to the text even when no paragraph is
    // stored.
    EXPECT_EQ(refusal({}, std::string(8192, '\n')), "文字段落数量超过限制");

    pin::WireRichText justify;
    justify.paragraphs = {stored_paragraph(0)};
    justify.paragraphs[0].align = "justify";
    EXPECT_EQ(refusal(justify, "a"), "文字段落对齐方式无效");

    // Only differences from the default paragraph are stored; -0.0 counts as zero.
    std::vector<Paragraph> paragraphs(2);
    paragraphs[0].indent = -0.0F;
    paragraphs[1].wrap = false;
    const auto stored = paragraphs_to_wire(paragraphs);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].index, 1u);
}

TEST(RichTextStoredForm, RunsCheckFontNamesBaselinesAndRanges) {
    pin::WireRichText wire;
    pin::WireRun run;
    run.end = 2;
    // The check gets no font lookup, so it judges the form of the name and not whether such a font
    // exists.
    run.font = "Any Font";
    run.bold = true;
    run.baseline = "super";
    wire.runs = {run};
    EXPECT_EQ(refusal(wire, "ab"), "");
    // Baseline names are case-sensitive.
    wire.runs[0].baseline = "Super";
    EXPECT_EQ(refusal(wire, "ab"), "文字样式片段基线无效");
    // Each step resets the previous bad value first, so the message can only come from the new
    // one.
    wire.runs[0].baseline.reset();
    wire.runs[0].font = "tab\tname";
    EXPECT_EQ(refusal(wire, "ab"), "文字样式片段字体名无效");
    wire.runs[0].font.reset();
    wire.runs[0].end = 3;
    EXPECT_EQ(refusal(wire, "ab"), "文字样式片段范围或取值无效");
}

}  // namespace
}  // namespace brivanta::annotation
