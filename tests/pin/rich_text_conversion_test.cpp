/*
 * Exercises the checks and conversions between stored (wire) rich text and the annotation form.
 * The first two tests feed wire paragraphs and runs through check_wire_rich_text, and the first
 * also converts them both ways to show that only paragraphs differing from the default are stored.
 * The last test runs the same kind of check on a whole text pin object, where style, style extras
 * and rich text each give their own message. Expected messages are compared word for word, so
 * rewording one in the checks breaks these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pin/rich_text_conversion.hpp"

namespace brivanta::pin {
namespace {

// An empty result means the text was accepted, so tests compare with "" for success and with the
// exact message for a refusal.
std::string refusal(const pin::WireRichText& wire, std::string_view text) {
    auto result = check_wire_rich_text(wire, text);
    return result ? "" : result.error().message().zh;
}

// Turning wrap off makes the paragraph differ from the default, which is what earns it a stored
// entry; an entry equal to the default would not survive the round trip.
pin::WireParagraph stored_paragraph(std::uint32_t index) {
    pin::WireParagraph p;
    p.index = index;
    p.wrap = false;
    return p;
}

TEST(RichTextStoredForm, ParagraphsAreSparseAndOrdered) {
    const std::string three_lines = "a\nb\nc";
    pin::WireRichText wire;
    wire.paragraphs = {stored_paragraph(0), stored_paragraph(2)};
    // No runs are stored here, so no font name needs resolving and a constant family is enough.
    auto rich = rich_text_from_wire(wire, three_lines, [](std::string_view) { return annotation::FontFamily{0}; });
    ASSERT_TRUE(rich);
    // Two line feeds make three paragraphs. Index 1 has no stored entry and comes back as the
    // default with wrap on, while 0 and 2 keep their stored values.
    ASSERT_EQ(rich->paragraphs.size(), 3u);
    EXPECT_TRUE(rich->paragraphs[1].wrap);
    EXPECT_FALSE(rich->paragraphs[2].wrap);
    EXPECT_EQ(rich_text_to_wire(*rich), wire);

    struct Case {
        const char* name;
        std::vector<std::uint32_t> indexes;
        const char* want;
    };
    // Three lines allow indexes 0 to 2 in strictly rising order. The last case also holds the
    // invalid index 3, yet expects the count message, so the count is checked before the indexes.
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
    // 8192 line feeds make 8193 lines. The limit applies to the lines of the text itself, since no
    // paragraph entry is stored here.
    EXPECT_EQ(refusal({}, std::string(8192, '\n')), "文字段落数量超过限制");

    pin::WireRichText justify;
    justify.paragraphs = {stored_paragraph(0)};
    justify.paragraphs[0].align = "justify";
    EXPECT_EQ(refusal(justify, "a"), "文字段落对齐方式无效");

    // Only differences from the default paragraph are stored; -0.0 counts as zero.
    std::vector<annotation::Paragraph> paragraphs(2);
    paragraphs[0].indent = -0.0F;
    paragraphs[1].wrap = false;
    const auto stored = paragraphs_to_wire(paragraphs);
    ASSERT_EQ(stored.size(), 1u);
    // The stored entry carries its position among all paragraphs, not its position in the sparse
    // list.
    EXPECT_EQ(stored[0].index, 1u);
}

TEST(RichTextStoredForm, RunsCheckFontNamesBaselinesAndRanges) {
    pin::WireRichText wire;
    pin::WireRun run;
    // A run's end may equal the text length, 2 for "ab"; the last case below moves it to 3 and is
    // refused.
    run.end = 2;
    run.font = "Any Font";
    run.bold = true;
    run.baseline = "super";
    wire.runs = {run};
    EXPECT_EQ(refusal(wire, "ab"), "");
    // Baseline names are case-sensitive.
    wire.runs[0].baseline = "Super";
    EXPECT_EQ(refusal(wire, "ab"), "文字样式片段基线无效");
    // Each fault is undone before the next is set, so one refusal cannot hide another.
    wire.runs[0].baseline.reset();
    wire.runs[0].font = "tab\tname";
    EXPECT_EQ(refusal(wire, "ab"), "文字样式片段字体名无效");
    wire.runs[0].font.reset();
    wire.runs[0].end = 3;
    EXPECT_EQ(refusal(wire, "ab"), "文字样式片段范围或取值无效");
}

TEST(RichTextStoredForm, ChecksStoredTextPinObjects) {
    // A minimal accepted object; the refused cases below each change one value of it, so the
    // message can only come from that change.
    pin::WireTextObject base;
    base.text = "ab";
    base.style.font_size = 1;
    base.style.opacity = 1;
    base.style.font_name = "Microsoft YaHei UI";
    base.style.alignment = "left";
    const auto outcome = [](const pin::WireTextObject& object) {
        auto result = check_wire_text_object(object);
        return result ? std::string() : result.error().message().zh;
    };
    EXPECT_EQ(outcome(base), "");
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas in the tables capture nothing.
        void (*change)(pin::WireTextObject&);
    };
    const Case refused[] = {
        {"font size 0.5", [](pin::WireTextObject& o) { o.style.font_size = 0.5F; }},
        {"opacity 1.5", [](pin::WireTextObject& o) { o.style.opacity = 1.5F; }},
        {"empty font name", [](pin::WireTextObject& o) { o.style.font_name.clear(); }},
        {"257-byte font name", [](pin::WireTextObject& o) { o.style.font_name = std::string(257, 'a'); }},
        {"tab in font name", [](pin::WireTextObject& o) { o.style.font_name = "a\tb"; }},
        {"rotation 1000001", [](pin::WireTextObject& o) { o.rotation = 1'000'001.0F; }},
        {"alignment justify", [](pin::WireTextObject& o) { o.style.alignment = "justify"; }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        pin::WireTextObject object = base;
        c.change(object);
        EXPECT_EQ(outcome(object), "纯文字贴图的坐标、字体或样式无效");
    }
    pin::WireTextObject with_extras = base;
    // Values at the edge that must still pass: a block size of 0 and the largest radius, 65535.
    with_extras.style.extras = pin::WireTextStyleExtras{.block_size = 0,
                                                        .radius = 65535.0F,
                                                        .arrow_head = "dart",
                                                        .highlighter_blend = "multiply",
                                                        .highlighter_shape = "line"};
    EXPECT_EQ(outcome(with_extras), "");
    const Case refused_extras[] = {
        {"radius -1", [](pin::WireTextObject& o) { o.style.extras->radius = -1.0F; }},
        {"radius 65536", [](pin::WireTextObject& o) { o.style.extras->radius = 65536.0F; }},
        {"radius NaN", [](pin::WireTextObject& o) { o.style.extras->radius = std::nanf(""); }},
        {"arrow head Open", [](pin::WireTextObject& o) { o.style.extras->arrow_head = "Open"; }},
        {"blend screen", [](pin::WireTextObject& o) { o.style.extras->highlighter_blend = "screen"; }},
        {"shape empty", [](pin::WireTextObject& o) { o.style.extras->highlighter_shape.clear(); }},
    };
    for (const auto& c : refused_extras) {
        SCOPED_TRACE(c.name);
        pin::WireTextObject object = with_extras;
        c.change(object);
        EXPECT_EQ(outcome(object), "纯文字贴图的完整样式字段无效");
        // The rest of the style is checked first.
        object.style.alignment = "justify";
        EXPECT_EQ(outcome(object), "纯文字贴图的坐标、字体或样式无效");
    }
    pin::WireTextObject rich = base;
    rich.rich = pin::WireRichText{};
    pin::WireRun past_end;
    // One past the two bytes of "ab". The refusal is the rich text check's own message, not the
    // general style message.
    past_end.end = 3;
    past_end.bold = true;
    rich.rich->runs.push_back(past_end);
    EXPECT_EQ(outcome(rich), "文字样式片段范围或取值无效");
}

}  // namespace
}  // namespace brivanta::pin
