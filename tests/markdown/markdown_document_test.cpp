/*
 * Parses Markdown source into a tree of blocks and inlines and compares it with trees written out
 * by hand. Each block carries the exact bytes it came from, so most tests check both the block's
 * kind and its source. Constructs that cannot be shown keep their source and add a note with a
 * byte position, while a text that is too long or too deeply nested fails as a whole. The small
 * builders and the Shape type keep the expected trees short.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "markdown/markdown_document.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::markdown {
namespace {

using B = MarkdownBlock::Kind;
using I = MarkdownInline::Kind;

constexpr char kNotClosed[] = "Math delimiters are not closed; the source is preserved";
constexpr char kTableNote[] = "The table exceeds display limits; the complete source is preserved";
constexpr char kTooComplex[] = "The document structure is too complex; split it into smaller parts";

class MarkdownDocumentTest : public ::testing::Test {
protected:
    // Notes hold a single string in the resolved language, and the expected texts below are
    // English, so every test fixes the language first.
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
};

MarkdownInline text(std::string value) { return {I::Text, std::move(value), {}}; }
MarkdownInline math(std::string value) { return {I::Math, std::move(value), {}}; }
// Builds an inline with children; value carries extra data such as a link's target.
MarkdownInline with(I kind, std::vector<MarkdownInline> children, std::string value = {}) {
    return {kind, std::move(value), std::move(children)};
}

MarkdownDocument parse(std::string_view source, bool bare = false) {
    auto document = parse_markdown_document(source, bare);
    // EXPECT is used because ASSERT can only return from a void function. A failed parse is
    // reported with its source, and the caller goes on with an empty document.
    EXPECT_TRUE(document.has_value()) << source;
    return document ? std::move(*document) : MarkdownDocument{};
}

// The kinds and sources of a block list, as written out by hand from the text.
struct Shape {
    B kind;
    std::string source;
    friend bool operator==(const Shape&, const Shape&) = default;
};
// GoogleTest finds this by argument-dependent lookup and prints readable blocks when a comparison
// fails.
void PrintTo(const Shape& shape, std::ostream* out) { *out << int(shape.kind) << ":\"" << shape.source << "\""; }
// Lists just the given level; blocks nested in quotes or list items must be passed in separately.
std::vector<Shape> shapes(const std::vector<MarkdownBlock>& blocks) {
    std::vector<Shape> out;
    for (const auto& block : blocks) out.push_back({block.kind, block.source});
    return out;
}

TEST_F(MarkdownDocumentTest, BlocksKeepTheirOwnBytesOfAnUnevenDocument) {
    // Continuation lines with indentation, a lazy quote line and a setext heading: the parser's
    // positions for those lines are moved to where their text really stands.
    const std::string source =
        "# Title $a^2$\n"
        "para one\n"
        "   two $b$ end\n"
        "> q *e*\n"
        "lazy $c$\n"
        "\n"
        "3. x\n"
        "4. y $$d$$\n"
        "\n"
        "```py  extra\n"
        "$no$\n"
        "```\n"
        "Set $f$\n"
        "===\n"
        "---\n";
    const auto document = parse(source);
    EXPECT_TRUE(document.notes.empty());
    // Sources leave out the line break after a block but keep those inside it. The final "---" is
    // a rule, not a heading underline, because "===" has already closed the heading before it.
    EXPECT_EQ(shapes(document.blocks), (std::vector<Shape>{{B::Heading, "# Title $a^2$"},
                                                           {B::Paragraph, "para one\n   two $b$ end"},
                                                           {B::BlockQuote, "> q *e*\nlazy $c$"},
                                                           {B::List, "3. x\n4. y $$d$$"},
                                                           {B::CodeBlock, "```py  extra\n$no$\n```"},
                                                           {B::Heading, "Set $f$\n==="},
                                                           {B::Rule, "---"}}));
    EXPECT_EQ(document.blocks[0].inlines, (std::vector{text("Title "), math("a^2")}));
    // The three spaces before "two" stay in the block's source but are dropped from the inline
    // text.
    EXPECT_EQ(document.blocks[1].inlines,
              (std::vector{text("para one"), MarkdownInline{I::SoftBreak, {}, {}}, text("two "), math("b"), text(" end")}));
    // The lazy line has no ">" yet continues the quoted paragraph, so the quote holds one block,
    // not two.
    const auto& quote = document.blocks[2].blocks;
    ASSERT_EQ(quote.size(), 1u);
    EXPECT_EQ(quote[0].inlines, (std::vector{text("q "), with(I::Emphasis, {text("e")}), MarkdownInline{I::SoftBreak, {}, {}},
                                             text("lazy "), math("c")}));
    const auto& list = document.blocks[3];
    // Numbering starts from the first item's own number.
    EXPECT_EQ(list.start, 3u);
    ASSERT_EQ(list.items.size(), 2u);
    // A tight item's text is a paragraph; a display formula inside it is cut out as its own block.
    EXPECT_EQ(shapes(list.items[1]), (std::vector<Shape>{{B::Paragraph, "y "}, {B::MathBlock, "$$d$$"}}));
    EXPECT_EQ(list.items[1][1].latex, "d");
    // Only the first word of the fence's info string names the language.
    EXPECT_EQ(document.blocks[4].language, "py");
    // Code keeps its dollars as plain characters, and its last line break with them.
    EXPECT_EQ(document.blocks[4].code, "$no$\n");
    // An "===" underline makes a level 1 heading.
    EXPECT_EQ(document.blocks[5].level, 1);
    EXPECT_EQ(document.blocks[5].inlines, (std::vector{text("Set "), math("f")}));
}

TEST_F(MarkdownDocumentTest, FormulasTablesAndFallbacks) {
    struct Case {
        std::string source;
        std::vector<Shape> blocks;
        std::vector<MarkdownNote> notes;
    };
    // A lone $x$ stays inside a paragraph, while $$…$$ or \[…\] on its own becomes a math block.
    // In the last case the opener is never closed: the note covers its two bytes 0 to 2, and the
    // table after it is still recognised.
    const Case cases[] = {
        {"", {}, {}},
        {"$x$", {{B::Paragraph, "$x$"}}, {}},
        {"$$x$$\n", {{B::MathBlock, "$$x$$"}}, {}},
        {"\\[x\\]", {{B::MathBlock, "\\[x\\]"}}, {}},
        {"Price $5 and $6", {{B::Paragraph, "Price $5 and $6"}}, {}},
        {"a `$x$` b [$y$](u)", {{B::Paragraph, "a `$x$` b [$y$](u)"}}, {}},
        {"![$a$](u) <i>$b$</i>\n\n<div>$c$</div>", {{B::Paragraph, "![$a$](u) <i>$b$</i>"}, {B::Paragraph, "<div>$c$</div>"}}, {}},
        // A display formula across lines is joined by the masking and stays whole.
        {"$$a\n\nb$$", {{B::MathBlock, "$$a\n\nb$$"}}, {}},
        {"\\(x\n\n| a |\n|---|\n| b |\n", {{B::Paragraph, "\\(x"}, {B::Table, "| a |\n|---|\n| b |"}}, {{kNotClosed, 0, 2}}},
    };
    for (const auto& c : cases) {
        const auto document = parse(c.source);
        EXPECT_EQ(shapes(document.blocks), c.blocks) << c.source;
        EXPECT_EQ(document.notes, c.notes) << c.source;
    }
}

// Dollars in image text and HTML tags start no formula (text between two tags is ordinary text);
// the image keeps its source text, and a display formula inside a heading stays inline.
TEST_F(MarkdownDocumentTest, VerbatimPartsKeepTheirDollarsAndHeadingsKeepFormulasInline) {
    // Verbatim pieces next to ordinary text merge into one text inline, so the image source and
    // the opening tag come out together.
    EXPECT_EQ(parse("![$a$](u) <i>$b$</i> <b x=\"$c$\">").blocks.at(0).inlines,
              (std::vector{text("![$a$](u) <i>"), math("b"), text("</i> <b x=\"$c$\">")}));
    EXPECT_EQ(parse("# h $$x$$").blocks.at(0).inlines, (std::vector{text("h "), math("x")}));
}

TEST_F(MarkdownDocumentTest, TableCellsAlignmentsAndInlines) {
    const auto document = parse("| h | *i* |  c |\n|:--|:-:|--:|\n| $x$ | ~~s~~ |\n| [l](http://e) |`$` | 9 |\n");
    ASSERT_EQ(document.blocks.size(), 1u);
    const auto& table = document.blocks[0];
    ASSERT_EQ(table.kind, B::Table);
    EXPECT_EQ(table.alignments, (std::vector{TableAlignment::Left, TableAlignment::Center, TableAlignment::Right}));
    // The header counts as a row, the delimiter line does not: one header and two body rows.
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (std::vector<std::vector<MarkdownInline>>{{text("h")}, {with(I::Emphasis, {text("i")})}, {text("c")}}));
    EXPECT_EQ(table.rows[1][0], (std::vector{math("x")}));
    EXPECT_EQ(table.rows[1][1], (std::vector{with(I::Strikethrough, {text("s")})}));
    EXPECT_EQ(table.rows[2][0], (std::vector{with(I::Link, {text("l")}, "http://e")}));
    // The code span wins over the formula, so its lone dollar opens nothing and leaves no unclosed
    // delimiter.
    EXPECT_EQ(table.rows[2][1], (std::vector{MarkdownInline{I::Code, "$", {}}}));
}

// Builds a table whose row count includes the header, hence the body loop starting at 1;
// table_of(1, 513) has 512 body rows.
std::string table_of(std::size_t columns, std::size_t rows) {
    std::string head = "|", rule = "|", row = "|";
    for (std::size_t c = 0; c < columns; ++c) {
        head += " h |";
        rule += "---|";
        row += " v |";
    }
    std::string out = head + "\n" + rule + "\n";
    for (std::size_t r = 1; r < rows; ++r) out += row + "\n";
    return out;
}

TEST_F(MarkdownDocumentTest, OverLargeTablesKeepTheirSourceAndLaterSmallOnesStillCount) {
    // Each table breaks one limit alone. They hold just 66 and 513 cells, far fewer than the 2,000
    // of a table accepted further down, so the columns and the rows are what refuse them.
    const auto wide = table_of(33, 2);
    const auto tall = table_of(1, 513);
    for (const auto& big : {wide, tall}) {
        const auto small = table_of(2, 2);
        // The added line break leaves a blank line between the tables; without it the small one's
        // lines would read as further rows of the big one.
        const auto document = parse(big + "\n" + small);
        ASSERT_EQ(document.blocks.size(), 2u);
        // The table's bytes end with its last row, before the line break.
        const auto shown = big.substr(0, big.size() - 1);
        EXPECT_EQ(document.blocks[0].kind, B::Paragraph);
        EXPECT_EQ(document.blocks[0].inlines, (std::vector{text(shown)}));
        EXPECT_EQ(document.blocks[1].kind, B::Table);
        EXPECT_EQ(document.notes, (std::vector<MarkdownNote>{{kTableNote, 0, shown.size()}}));
    }
    // 4 × 1,000 cells fit; the next table of 100 cells passes the document's total.
    const auto fits = table_of(4, 500) + "\n" + table_of(4, 500) + "\n";
    // The first two tables use 4,000 cells, and 100 more are refused although a 10 × 10 table is
    // small in itself.
    const auto document = parse(fits + table_of(10, 10));
    ASSERT_EQ(document.blocks.size(), 3u);
    EXPECT_EQ(document.blocks[1].kind, B::Table);
    EXPECT_EQ(document.blocks[2].kind, B::Paragraph);
    ASSERT_EQ(document.notes.size(), 1u);
    // The note's position counts from the start of the document, not of the table.
    EXPECT_EQ(document.notes[0].start, fits.size());
}

TEST_F(MarkdownDocumentTest, LimitsRefuseTheWholeText) {
    // The longest accepted text is 262,144 bytes, and one byte more is refused.
    EXPECT_TRUE(parse_markdown_document(std::string(262'144, 'a'), false).has_value());
    const auto long_text = parse_markdown_document(std::string(262'145, 'a'), false);
    ASSERT_FALSE(long_text.has_value());
    EXPECT_EQ(long_text.error().message().en, "The document is too long; split it into smaller parts");
    // Each ">" opens one more quote level, so depth is the number of quotes around the paragraph;
    // 31 pass and 32 do not.
    const auto nested = [](std::size_t depth) { return std::string(depth, '>') + " a"; };
    EXPECT_TRUE(parse_markdown_document(nested(31), false).has_value());
    const auto deep = parse_markdown_document(nested(32), false);
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().message().en, kTooComplex);
}

TEST_F(MarkdownDocumentTest, BareFormulasBecomeOneMathBlockOnlyWhenAsked) {
    struct Case {
        std::string source;
        bool math;
    };
    // The refused texts are plain words, a formula that already has its delimiters, and two
    // paragraphs, even though one of those contains an equals sign.
    const Case cases[] = {{"E=mc^2", true}, {" x\n", true}, {"12", true}, {"\\frac{a}{b}", true},
                          {"abc", false},   {"a b", false}, {"$x$", false}, {"a\n\nb=c", false}};
    for (const auto& c : cases) {
        const auto document = parse(c.source, true);
        const bool one_formula = document.blocks.size() == 1 && document.blocks[0].kind == B::MathBlock;
        EXPECT_EQ(one_formula, c.math) << c.source;
        if (one_formula) {
            EXPECT_EQ(document.blocks[0].source, c.source);
            // The block's source keeps the surrounding blanks, while the LaTeX is trimmed: " x\n"
            // gives "x".
            EXPECT_EQ(std::string(document.blocks[0].latex), std::string(c.source == " x\n" ? "x" : c.source));
        }
        // Without the flag the same texts never become a math block. Taking front() relies on
        // every case having some content.
        EXPECT_NE(parse(c.source, false).blocks.front().kind, B::MathBlock) << c.source;
    }
}

TEST_F(MarkdownDocumentTest, RichContentIsAnythingBeyondPlainParagraphs) {
    struct Case {
        std::string source;
        bool rich;
    };
    // Soft and hard line breaks still count as plain, as the two trailing spaces after "lines"
    // show, and so does an empty document.
    const Case cases[] = {{"", false}, {"plain\nlines  \nhere", false}, {"a $x$", true}, {"# h", true},
                          {"a **b**", true}, {"- x", true}};
    for (const auto& c : cases) EXPECT_EQ(document_has_rich_content(parse(c.source)), c.rich) << c.source;
}

}  // namespace
}  // namespace brivanta::markdown
