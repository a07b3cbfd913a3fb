/*
 * Checks how recognized lines become a text layout and how a range of it is copied, with wrapped
 * lines joined and side-by-side panes read one after the other. Most tests build a result from
 * text and boxes, turn it into a layout, and copy from that layout. Line geometry drives the
 * joining, so the box numbers matter as much as the words. Display offsets and copy offsets are
 * separate byte positions, tied together by the copied segments.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ocr/recognition_layout.hpp"

namespace brivanta::ocr {
namespace {

// A result whose lines sit at the given boxes, each line one word covering its box.
struct PlacedLine {
    std::string text;
    OcrBox box;
};

// Builds lines, words and boxes that agree with each other, with the full text derived from the
// lines. A result whose text no longer matches its lines gets no substitutions from the layout, so
// the joining tests depend on this agreement.
OcrResult result_of(const std::vector<PlacedLine>& placed) {
    OcrResult result;
    for (const auto& line : placed) {
        // Taken before the push, so it is the index of the line about to be added, which its words
        // then refer to.
        const std::uint64_t index = result.lines.size();
        result.lines.push_back({line.text, line.box, std::nullopt, false});
        std::size_t start = 0;
        std::vector<std::string> words;
        // Even an empty line adds one empty word before the loop breaks, so the division by the
        // word count below never divides by zero. Two spaces in a row would also produce an empty
        // word.
        while (start <= line.text.size()) {
            const auto space = line.text.find(' ', start);
            words.push_back(
                line.text.substr(start, space == std::string::npos ? space : space - start));
            if (space == std::string::npos) break;
            start = space + 1;
        }
        // Words share the line box evenly from left to right.
        const std::uint32_t width = line.box.width / static_cast<std::uint32_t>(words.size());
        // The integer division may leave pixels uncovered at the right: seven words in a 640 wide
        // line get 91 each, 637 in total.
        for (std::size_t i = 0; i < words.size(); ++i) {
            const OcrBox box{line.box.x + static_cast<std::uint32_t>(i) * width, line.box.y, width,
                             line.box.height};
            result.words.push_back({words[i], box, index, std::nullopt, false});
            result.boxes.push_back(box);
        }
    }
    result.text = join_line_texts(result.lines);
    return result;
}

// A failed copy becomes a marker string, so the comparison in the test reports it instead of
// dereferencing a missing value.
std::string copy_all(const OcrResult& result, bool join = true) {
    const auto layout = build_ocr_text_layout(result);
    auto copy = copy_text_for_ocr_range(layout, 0, layout.text.size(), join);
    return copy ? copy->text : "<error>";
}

TEST(OcrTextLayout, JoinsWrappedParagraphLines) {
    const auto result = result_of(
        {{"Hello there, this is a long line", {0, 0, 640, 20}}, {"of text", {0, 24, 140, 20}}});
    const auto layout = build_ocr_text_layout(result);
    const auto copy = copy_text_for_ocr_range(layout, 0, layout.text.size(), true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text, "Hello there, this is a long line of text");
    // The three pieces are the first line, the space standing in for the line break, and the
    // second line. The first line is 32 bytes long, so the break sits at display offset 32.
    ASSERT_EQ(copy->segments.size(), 3u);
    EXPECT_TRUE(copy->segments[1].substituted);
    EXPECT_EQ(copy->segments[1].display_start, 32u);
    EXPECT_EQ(*clipboard_text_for_ocr_range(layout, 0, layout.text.size()), copy->text);
    // A range ending right after the break keeps the break.
    EXPECT_EQ(copy_text_for_ocr_range(layout, 0, 33, true)->text,
              "Hello there, this is a long line\n");
    // Without joining, the copy equals the original text, line breaks included.
    EXPECT_EQ(copy_all(result, false), result.text);
}

TEST(OcrTextLayout, JoinRules) {
    struct Case {
        const char* name;
        std::vector<PlacedLine> lines;
        const char* copied;
    };
    // The joining pairs have a full first line, a short second one and a gap of only 4 (or 8 for
    // the taller CJK lines). The other cases change one aspect: a first line just 100 wide, a gap
    // of 30, a list marker or a shell prompt keeps the break. A trailing hyphen stays in the copy,
    // and only a lowercase continuation attaches to it without a space.
    const Case cases[] = {
        {"cjk joins without space",
         {{"这是一段很长的中文文字内容测试", {0, 0, 600, 40}}, {"继续", {0, 48, 80, 40}}},
         "这是一段很长的中文文字内容测试继续"},
        {"hyphenated word",
         {{"a rather long line that splits exam-", {0, 0, 720, 20}},
          {"ple words", {0, 24, 180, 20}}},
         "a rather long line that splits exam-ple words"},
        {"capital after hyphen",
         {{"a rather long line that splits exam-", {0, 0, 720, 20}},
          {"Ple words", {0, 24, 180, 20}}},
         "a rather long line that splits exam- Ple words"},
        {"short line",
         {{"Short", {0, 0, 100, 20}}, {"next line", {0, 24, 180, 20}}},
         "Short\nnext line"},
        {"large gap",
         {{"Hello there, this is a long line", {0, 0, 640, 20}}, {"of text", {0, 50, 140, 20}}},
         "Hello there, this is a long line\nof text"},
        {"list items",
         {{"- first item in a long list line", {0, 0, 640, 20}}, {"- second", {0, 24, 160, 20}}},
         "- first item in a long list line\n- second"},
        {"command line",
         {{"$ ls -la /usr/share/doc/examples", {0, 0, 640, 20}}, {"total 42", {0, 24, 160, 20}}},
         "$ ls -la /usr/share/doc/examples\ntotal 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copy_all(result_of(c.lines)), c.copied);
    }
}

TEST(OcrTextLayout, CopiesSideBySidePanesOneAfterTheOther) {
    // A sidebar beside a page: by height the lines interleave, and the page's first paragraph
    // wraps across a sidebar line.
    const auto result = result_of({{"Hello there, this is a long line", {400, 40, 640, 20}},
                                   {"General", {20, 50, 120, 20}},
                                   {"of text", {400, 64, 140, 20}},
                                   {"Display", {20, 108, 120, 20}},
                                   {"Another paragraph here.", {400, 130, 460, 20}},
                                   {"Network", {20, 166, 120, 20}}});
    const auto layout = build_ocr_text_layout(result);
    // Reading panes in block order affects only the copy; the displayed text keeps the order of
    // the result's lines.
    EXPECT_EQ(layout.text, result.text);
    const auto copy = copy_text_for_ocr_range(layout, 0, layout.text.size(), true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text, "General\nDisplay\nNetwork\nHello there, this is a long line of "
                          "text\nAnother paragraph here.");
    // The segments hold every piece of the text once: sorted by display position they tile it,
    // and in copy order they tile the copy.
    auto segments = copy->segments;
    std::uint64_t copied = 0;
    for (const auto& segment : segments) {
        EXPECT_EQ(segment.copy_start, copied);
        copied = segment.copy_end;
        // A substituted piece differs from what is displayed, a space for a line feed for example,
        // so only the other pieces can be compared byte for byte.
        if (!segment.substituted) {
            EXPECT_EQ(copy->text.substr(segment.copy_start, segment.copy_end - segment.copy_start),
                      layout.text.substr(segment.display_start,
                                         segment.display_end - segment.display_start));
        }
    }
    EXPECT_EQ(copied, copy->text.size());
    // The segments arrive in copy order, which differs from display order here because the sidebar
    // is copied first. Sorting a local copy allows the same no-gap, no-overlap check on the
    // display side.
    std::sort(segments.begin(), segments.end(),
              [](const auto& a, const auto& b) { return a.display_start < b.display_start; });
    std::uint64_t shown = 0;
    for (const auto& segment : segments) {
        EXPECT_EQ(segment.display_start, shown);
        shown = segment.display_end;
    }
    EXPECT_EQ(shown, layout.text.size());
    // Part of the text is a stretch of it as shown: it keeps the text's order, and a break
    // joined only in block order stays a break.
    const std::uint64_t third_line_end = result.lines[0].text.size() + 1 + 7 + 1 + 7;
    // The range ends at 32 + 1 + 7 + 1 + 7 = 48, after "of text". "General" lies between the two
    // halves of the paragraph, so joining them is not possible without reordering.
    EXPECT_EQ(copy_text_for_ocr_range(layout, 0, third_line_end, true)->text,
              "Hello there, this is a long line\nGeneral\nof text");
    EXPECT_EQ(copy_all(result, false), result.text);
}

TEST(OcrTextLayout, RangesAndMismatchedResults) {
    const auto empty = build_ocr_text_layout(OcrResult{});
    // Empty text still has one valid caret position, offset 0, and copying the empty range there
    // succeeds with no segments.
    EXPECT_EQ(empty.boundaries, (std::vector<std::uint64_t>{0}));
    const auto nothing = copy_text_for_ocr_range(empty, 0, 0, true);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->segments.empty());

    auto edited = result_of(
        {{"Hello there, this is a long line", {0, 0, 640, 20}}, {"of text", {0, 24, 140, 20}}});
    edited.text += "!";
    // The extra character makes the text disagree with its lines, so no line break is replaced.
    EXPECT_TRUE(build_ocr_text_layout(edited).substitutions.empty());

    // The two characters take 6 bytes: offset 1 falls inside the first, 3 to 0 runs backwards, and
    // 7 lies past the end.
    const auto cjk = build_ocr_text_layout(result_of({{"中文", {0, 0, 80, 40}}}));
    const auto inside = copy_text_for_ocr_range(cjk, 0, 1, true);
    ASSERT_FALSE(inside);
    EXPECT_EQ(inside.error().message().zh, "OCR 复制范围须位于原文 UTF-8 字素边界内");
    EXPECT_FALSE(copy_text_for_ocr_range(cjk, 3, 0, true));
    EXPECT_FALSE(copy_text_for_ocr_range(cjk, 0, 7, true));
    // The CJK character counts 2 columns and "a" counts 1, which leaves 2 for the ellipsis.
    EXPECT_EQ(text_display_columns("中a…"), 5);
}

TEST(LayoutLine, ListItemsPromptsAndPreformattedText) {
    for (const char* text :
         {"- buy milk", "• item", "① first", "❶ first", "(a) first", "iv) fourth", "12. twelve",
          "三、总则", "（1）内容", "【2】内容", "1."}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(is_list_item(text));
    }
    // A number needs a list mark after it, and a digit directly behind the mark, as in "1.5",
    // makes it a plain number. A bare "1." still counts as an item.
    for (const char* text : {"1.5 litres", "3:30 pm", "ab. text", "12", "Hello"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(is_list_item(text));
    }
    for (const char* text :
         {"box:~/src$ make", "$ ls", "C:\\Users>dir", "PS C:\\> Get-Item", "git status"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(is_shell_prompt_line(text));
    }
    // A dollar sign inside a sentence or a path without ">" is not a prompt, while "git status"
    // above passes without any prompt sign.
    for (const char* text : {"costs $ 5", "C:\\Users"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(is_shell_prompt_line(text));
    }
    const OcrLine line{"", OcrBox{0, 0, 400, 20}, std::nullopt, false};
    // Dereferencing is valid because this level line with its last flag false does produce a
    // layout line; the tilted and flagged lines below produce none.
    const auto preformatted = [&](const char* text) {
        return build_layout_line(text, line, {})->preformatted;
    };
    for (const char* text : {"int x = 1;", "end;", "Name  Value", "1,2,3", " lead"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(preformatted(text));
    }
    // Near misses of the group above: the semicolon is not at the end, the commas are followed by
    // spaces, or the comma stands between CJK characters.
    for (const char* text : {"a; b", "1, 2, 3", "中,文", "plain words"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(preformatted(text));
    }
    // The top edge falls 18 over a width of 400, about 2.6 degrees, which is already too much
    // tilt.
    const OcrQuad tilted{OcrPoint{0, 0}, {400, 18}, {400, 20}, {0, 2}};
    EXPECT_FALSE(build_layout_line("x", OcrLine{"x", OcrBox{0, 0, 400, 20}, tilted, false}, {}));
    EXPECT_FALSE(
        build_layout_line("x", OcrLine{"x", OcrBox{0, 0, 400, 20}, std::nullopt, true}, {}));
}

} // namespace
} // namespace brivanta::ocr
