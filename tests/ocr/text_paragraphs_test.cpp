/*
 * Checks how recognised text is split into lines, grouped into paragraphs and paired with its
 * translation for copying. Spans, line ranges and piece ranges are all half-open, so an end equals
 * the next start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/text_paragraphs.hpp"

namespace brivanta::ocr {
namespace {

TEST(TextLineSpans, SplitAtEveryLineFeedKeepingTheLastPieceAndCarriageReturns) {
    struct Case {
        std::string text;
        std::vector<TextLineSpan> want;
    } cases[] = {{"a\nb\n", {{0, 1}, {2, 3}, {4, 4}}}, {"", {{0, 0}}}, {"ab\r\ncd", {{0, 3}, {4, 6}}}};
    // A trailing line feed leaves an empty last span: "a\nb\n" ends with {4, 4}.
    for (const auto& c : cases) EXPECT_EQ(text_line_spans(c.text), c.want) << c.text;
}

TEST(TextParagraphs, SoftBreaksJoinLinesIntoOneParagraph) {
    OcrTextLayout layout;
    layout.text = "one\ntwo\nthree";
    // The break after "one" only wraps the paragraph: copies replace it with a space.
    layout.substitutions = {{" ", 3, 4}};
    // Makes each offset a boundary, including the end of the text at 13.
    for (std::uint64_t i = 0; i <= layout.text.size(); ++i) layout.boundaries.push_back(i);
    const auto lines = text_line_spans(layout.text);
    const auto paragraphs = group_text_paragraphs(layout, lines);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].first_line, 0u);
    EXPECT_EQ(paragraphs[0].end_line, 2u);
    EXPECT_EQ(paragraphs[1].first_line, 2u);
    EXPECT_EQ(paragraphs[1].end_line, 3u);
    EXPECT_EQ(paragraphs[1].text, "three");
}

TEST(ParagraphCopyRecords, JoinLinesByLineFeedsAndPiecesByBlankLines) {
    const std::vector<SourceLine> lines = {{{0, 3}, "one"}, {{4, 7}, "two"}, {{8, 13}, "three"}, {{14, 18}, "four"}};
    const std::vector<std::string> pieces = {"eins", "zwei"};
    const std::vector<ParagraphPlanEntry> plan = {{0, 3, 0, 2}, {3, 4, 2, 2}};
    const auto records = paragraph_copy_records(lines, pieces, plan);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0], (ParagraphCopyRecord{0, 13, "one\ntwo\nthree", "eins\n\nzwei"}));
    EXPECT_EQ((*records)[1], (ParagraphCopyRecord{14, 18, "four", ""}));
}

}  // namespace
}  // namespace brivanta::ocr
