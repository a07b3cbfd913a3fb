/*
 * Exercises the formatting kept beside a plain UTF-8 string: runs over byte ranges, one paragraph
 * entry per line, links that runs refer to by index, and tables. The tests start from with_lines,
 * so that the paragraph count fits the text, then validate, edit or normalise the value. The edit
 * functions take the text as it was before the change and adjust the formatting alone; the caller
 * keeps the string itself. Whole-text sync takes both the old and the new string and works out the
 * edit from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "annotation/text/rich_text.hpp"

namespace brivanta::annotation {
namespace {

RichText with_lines(std::string_view text) {
    RichText rich;
    // Validation refuses a paragraph count that differs from the line count. Even empty text needs
    // one entry.
    rich.paragraphs.resize(count_text_lines(text));
    return rich;
}

RunStyle bold_style() {
    RunStyle style;
    style.bold = true;
    return style;
}

TEST(RichText, CountsLinesByLineFeedOnly) {
    EXPECT_EQ(count_text_lines(""), 1u);
    // The empty line after a final line feed counts, and in the next case the carriage return adds
    // nothing.
    EXPECT_EQ(count_text_lines("a\n"), 2u);
    EXPECT_EQ(count_text_lines("a\r\nb"), 2u);
}

TEST(RichText, ValidatesLinksAgainstTheAllowList) {
    struct Case {
        const char* name;
        std::string link;
        bool valid;
    };
    // The scheme is matched without regard to case and needs something after it. The length limit
    // is in bytes and includes the prefix: 8 + 2040 = 2048 passes, one more fails. The literals
    // are split before "b" because a hex escape would otherwise take it in as another digit.
    const Case cases[] = {
        {"capital prefix", "HTTP://a", true},
        {"mailto", "mailto:someone@example.org", true},
        {"http alone", "http://", false},
        {"https alone", "https://", false},
        {"other scheme", "javascript:alert(1)", false},
        {"space inside", "https://a b", false},
        {"tab inside", "https://a\tb", false},
        {"no-break space", "https://a\xC2\xA0" "b", false},
        {"2048 bytes", "https://" + std::string(2040, 'a'), true},
        {"2049 bytes", "https://" + std::string(2041, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichText rich = with_lines("x");
        // No run uses this link, so validation has to check the link list itself.
        rich.links.push_back(std::make_shared<const std::string>(c.link));
        const auto failure = validate_rich_text(rich, "x");
        EXPECT_EQ(!failure.has_value(), c.valid) << failure.value_or("");
        if (failure) {
            EXPECT_EQ(*failure, "文字链接无效");
        }
    }
}

TEST(RichText, ValidatesRunsParagraphsAndTables) {
    const std::string text = "ab\xC3\xA9";  // "abé": byte 3 is a continuation byte
    // Gives each change a fresh valid value and returns the refusal message, or an empty string if
    // the result is valid.
    const auto check = [&](auto&& change) {
        RichText rich = with_lines(text);
        change(rich);
        return validate_rich_text(rich, text).value_or("");
    };
    EXPECT_EQ(check([](RichText& r) { r.paragraphs.emplace_back(); }), "文字局部样式数量超限或段落与正文不一致");
    // The last character takes bytes 2 and 3, so a run may end at 2 or 4 but not at 3.
    EXPECT_EQ(check([](RichText& r) { r.runs.push_back({0, 3, bold_style()}); }), "文字样式片段范围或取值无效");
    EXPECT_EQ(check([](RichText& r) {
                  RunStyle s;
                  // The lower size limit accepts 0.1 itself; 0.09999 below is already refused.
                  s.size = 0.1F;
                  r.runs.push_back({0, 4, s});
              }),
              "");
    EXPECT_EQ(check([](RichText& r) {
                  RunStyle s;
                  s.size = 0.09999F;
                  r.runs.push_back({0, 4, s});
              }),
              "文字样式片段范围或取值无效");
    // Negative zero compares equal to zero, so it does not count as a negative distance.
    EXPECT_EQ(check([](RichText& r) { r.paragraphs[0].space_before = -0.0F; }), "");
    EXPECT_EQ(check([](RichText& r) { r.paragraphs[0].space_before = -0.5F; }), "文字段落格式无效");

    struct TableCase {
        const char* name;
        std::vector<Cell> cells;
        bool valid;
    };
    // A cell starts with its row, column and column span, in a table of three columns. In the
    // overlap case the first cell covers columns 0 and 1, so the second cannot start at 1. In the
    // last case, columns 2 and 3 are needed but 2 is the highest. Cells must come in row order,
    // though gaps are allowed.
    const TableCase tables[] = {
        {"overlap", {{0, 0, 2, false, {}}, {0, 1, 1, false, {}}}, false},
        {"row decreases", {{1, 0, 1, false, {}}, {0, 0, 1, false, {}}}, false},
        {"rows skipped", {{0, 2, 1, false, {}}, {5, 0, 1, false, {}}}, true},
        {"past the last column", {{0, 2, 2, false, {}}}, false},
    };
    for (const auto& c : tables) {
        SCOPED_TRACE(c.name);
        const auto failure = check([&](RichText& r) { r.tables.push_back({3, std::nullopt, 0.0F, c.cells}); });
        EXPECT_EQ(failure.empty(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(failure, "文字表格结构无效");
        }
    }
}

TEST(RichText, StaysAlignedThroughEdits) {
    // Typing inside one bold run leaves one run after normalisation.
    RichText rich = with_lines("hello");
    rich.runs.push_back({0, 5, bold_style()});
    // Two bytes inserted at offset 2 move the run's end from 5 to 7.
    replace_rich_text_range(rich, "hello", 2, 2, "XY");
    ASSERT_EQ(rich.runs.size(), 1u);
    EXPECT_EQ(rich.runs[0], (annotation::Run{0, 7, bold_style()}));

    // A range outside the text, or inside a character, changes nothing.
    RichText guarded = with_lines("h\xC3\xA9");
    guarded.runs.push_back({0, 3, bold_style()});
    const RichText before_guard = guarded;
    // The accented letter takes bytes 1 and 2, so offset 2 splits it. The next call ends at 9 in a
    // text of 3 bytes.
    replace_rich_text_range(guarded, "h\xC3\xA9", 2, 2, "x");
    replace_rich_text_range(guarded, "h\xC3\xA9", 1, 9, "");
    EXPECT_EQ(guarded, before_guard);

    // Typing right after a linked word keeps its look but not its link.
    RichText linked = with_lines("link rest");
    RunStyle link_style = bold_style();
    // The link is an index into the links list, so 0 means the entry added next.
    link_style.link = 0;
    linked.links.push_back(std::make_shared<const std::string>("https://example.org"));
    linked.runs.push_back({0, 4, link_style});
    replace_rich_text_range(linked, "link rest", 4, 4, "!");
    ASSERT_EQ(linked.runs.size(), 2u);
    // The new run is bold like its neighbour, but the link sets them apart, so the two must not
    // merge.
    EXPECT_EQ(linked.runs[1], (annotation::Run{4, 5, bold_style()}));

    // Typing at the end after a line feed creates no run.
    RichText end = with_lines("ab\n");
    end.runs.push_back({0, 2, bold_style()});
    // The bold run ends at 2 and the line feed lies between it and the insertion at 3, so there is
    // no style to inherit.
    replace_rich_text_range(end, "ab\n", 3, 3, "c");
    EXPECT_EQ(end.runs.size(), 1u);

    // Deleting two line feeds removes two paragraphs, keeping the one where the deletion began.
    RichText lines = with_lines("a\nb\nc\nd");
    // Each indent records the paragraph's original index, which shows below which entries survive.
    for (std::size_t i = 0; i < lines.paragraphs.size(); ++i) lines.paragraphs[i].indent = static_cast<float>(i);
    // Bytes 2 to 6 hold "b\nc\n", so "a\nd" remains. The last line now uses the paragraph of "b",
    // with indent 1, and not its own.
    replace_rich_text_range(lines, "a\nb\nc\nd", 2, 6, "");
    ASSERT_EQ(lines.paragraphs.size(), 2u);
    EXPECT_EQ(lines.paragraphs[0].indent, 0);
    EXPECT_EQ(lines.paragraphs[1].indent, 1);

    // Pasting three line feeds into line 2 leaves four copies of paragraph 2.
    RichText paste = with_lines("a\nb\nc");
    paste.paragraphs[2].indent = 9;
    // Offset 5 is the end of the text, on the line with index 2. Three new lines make 3 + 3 = 6
    // paragraphs, and indexes 2 to 5 share its format.
    replace_rich_text_range(paste, "a\nb\nc", 5, 5, "\n\n\n");
    ASSERT_EQ(paste.paragraphs.size(), 6u);
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(paste.paragraphs[i].indent, 9);

    // Whole-text sync finds the changed middle, also next to multi-byte characters.
    RichText synced = with_lines("\xC3\xA9" "abc");
    synced.runs.push_back({2, 5, bold_style()});
    const std::string after = "\xC3\xA9" "aXbc";
    // The common start is 3 bytes and the common end 2, so the change is one byte inserted at 3,
    // and the run grows from 2–5 to 2–6.
    sync_rich_text_to_text(synced, "\xC3\xA9" "abc", after);
    ASSERT_EQ(synced.runs.size(), 1u);
    EXPECT_EQ(synced.runs[0], (annotation::Run{2, 6, bold_style()}));
    EXPECT_FALSE(validate_rich_text(synced, after));
}

TEST(RichText, NormalisingMergesEqualTouchingRuns) {
    RichText rich = with_lines("abcdef");
    RunStyle red = bold_style();
    red.color = 0xFF0000;
    RunStyle blue = bold_style();
    blue.color = 0x0000FF;
    // The empty run at 4 and the run with the default style are dropped. Red and blue touch but
    // differ, so two runs remain.
    rich.runs = {{0, 2, red}, {2, 4, blue}, {4, 4, red}, {4, 6, RunStyle{}}};
    EXPECT_EQ(normalize_runs(rich), 2u);
    // Without their colours the two runs are equal, and clearing merges them with no further call
    // to normalize_runs.
    clear_run_attribute(rich, RunAttribute::Color);
    ASSERT_EQ(rich.runs.size(), 1u);
    EXPECT_EQ(rich.runs[0], (annotation::Run{0, 4, bold_style()}));

    RunStyle nan_size;
    // NaN is not equal to itself, so two runs with this same style do not count as equal and stay
    // separate.
    nan_size.size = std::numeric_limits<float>::quiet_NaN();
    rich.runs = {{0, 1, nan_size}, {1, 2, nan_size}};
    EXPECT_EQ(normalize_runs(rich), 2u);
}

}  // namespace
}  // namespace brivanta::annotation
