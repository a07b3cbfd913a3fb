/*
 * Checks how a parsed document becomes the preview model: blocks with styled text runs, table
 * column widths, typeset formulas, and notes for what could not be shown. Tests of the model go
 * through preview_of, which parses the source and builds the preview at size 16, so the expected
 * widths are worked out from 16. The last test reads formula sources straight from the parsed
 * document, without a preview.
 */
#include "markdown/markdown_preview.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "markdown/formula_sources.hpp"
#include "settings/ui_language.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::markdown {
namespace {

using P = PreviewBlock::Kind;

constexpr char kComplex[] = "Complex document; some content is shown as source";

class MarkdownPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        brivanta::testing::start_offscreen_qt();
        settings::resolve_ui_language(settings::UiLanguage::english);
    }
};

// A failed parse is recorded and an empty document is built instead, so a test must check the
// number of blocks, or use at(), before it reads one.
MarkdownPreview preview_of(std::string_view source, float size = 16) {
    auto document = parse_markdown_document(source, false);
    EXPECT_TRUE(document.has_value());
    return build_markdown_preview(document ? *document : MarkdownDocument{}, false, size);
}

std::vector<std::string> texts(const std::vector<PreviewRun>& runs) {
    std::vector<std::string> out;
    for (const auto& run : runs) out.push_back(run.kind == PreviewRun::Kind::LineBreak ? "<br>" : run.text);
    return out;
}

TEST_F(MarkdownPreviewTest, FontSizesAreClamped) {
    // Sizes that are not finite fall back to 16, not to an end of the range; finite ones are held
    // between 10 and 48.
    const std::pair<float, float> cases[] = {{std::numeric_limits<float>::quiet_NaN(), 16}, {std::numeric_limits<float>::infinity(), 16},
                                             {4, 10}, {100, 48}, {17, 17}};
    for (const auto& [given, used] : cases) EXPECT_EQ(clamp_preview_font_size(given), used) << given;
}

// The 40 letters give 16 + 16 + 8, each space is a run of its own, and the backslash before the
// newline makes a hard break. Han characters share a run but are parted from the Latin letter,
// which keeps its extra accent.
TEST_F(MarkdownPreviewTest, TextIsCutAtWordsAndEverySixteenClusters) {
    const std::string word(40, 'w');
    const auto preview = preview_of(word + " a b\\\nc 汉字é\u0301");
    ASSERT_EQ(preview.blocks.size(), 1u);
    EXPECT_EQ(texts(preview.blocks[0].runs),
              (std::vector<std::string>{std::string(16, 'w'), std::string(16, 'w'), std::string(8, 'w'), " ", "a", " ", "b", "<br>",
                                        "c", " ", "汉字", "é\u0301"}));
}

TEST_F(MarkdownPreviewTest, HeadingsListsAndQuotesKeepTheirStructure) {
    const auto preview = preview_of("## Head *it*\n\n3. x\n4. **y**\n\n> q");
    ASSERT_EQ(preview.blocks.size(), 3u);
    const auto& heading = preview.blocks[0];
    EXPECT_EQ(heading.kind, P::Heading);
    EXPECT_EQ(heading.level, 2);
    ASSERT_EQ(heading.runs.size(), 3u);
    // The heading makes its runs bold and the emphasis inside adds italic, so nested styles
    // combine and do not replace each other.
    EXPECT_EQ(heading.runs[0].style, (PreviewRunStyle{.bold = true}));
    EXPECT_EQ(heading.runs[2].style, (PreviewRunStyle{.bold = true, .italic = true}));
    const auto& list = preview.blocks[1];
    EXPECT_EQ(list.start, 3u);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1][0].runs[0].style, (PreviewRunStyle{.bold = true}));
    EXPECT_EQ(preview.blocks[2].kind, P::BlockQuote);
    EXPECT_TRUE(preview.notes.empty());
}

TEST_F(MarkdownPreviewTest, QuotesDeeperThanSixteenFallBackToSource) {
    const auto nested = [](std::size_t depth) { return preview_of(std::string(depth, '>') + " deep"); };
    const auto sixteen = nested(16);
    EXPECT_TRUE(sixteen.notes.empty());
    const auto seventeen = nested(17);
    EXPECT_EQ(seventeen.notes, std::vector<std::string>{kComplex});
    const PreviewBlock* block = &seventeen.blocks.at(0);
    // Starts at the first quote and steps in 16 times to reach the seventeenth. That one is still
    // a quote; only its content is replaced by a code block holding the source.
    for (int depth = 1; depth < 17; ++depth) block = &block->blocks.at(0);
    ASSERT_EQ(block->kind, P::BlockQuote);
    ASSERT_EQ(block->blocks.at(0).kind, P::CodeBlock);
    EXPECT_EQ(block->blocks.at(0).code, "deep");
}

TEST_F(MarkdownPreviewTest, TablesAreMeasuredPaddedAndWrapped) {
    const std::string long_cell(100, 'z');
    const auto preview = preview_of("| a | " + long_cell + " |\n|---|--:|\n| 汉字 |\n");
    ASSERT_EQ(preview.blocks.size(), 1u);
    const auto& table = preview.blocks[0];
    ASSERT_EQ(table.kind, P::Table);
    // "a": 0.56 × 16 + 24 is under the 80 minimum; 100 letters are over the 420 maximum.
    EXPECT_EQ(table.column_widths, (std::vector<float>{80, 420}));
    ASSERT_EQ(table.rows.size(), 2u);
    ASSERT_EQ(table.rows[1].size(), 2u);
    // The source row has one cell, and the missing one is filled in empty, so the row matches the
    // column count.
    EXPECT_TRUE(table.rows[1][1].empty());
    // (420 − 20) ÷ (16 × 1.1) = 22.7: pieces of 22 clusters; the word's 16-cluster runs stay.
    const auto pieces = texts(table.rows[0][1]);
    ASSERT_FALSE(pieces.empty());
    for (const auto& piece : pieces) EXPECT_LE(piece.size(), 16u);
    EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::string()), long_cell);
    // The narrowest column cuts every run to (80 − 20) ÷ 17.6 = 3 clusters.
    const auto narrow = preview_of("| abcd |\n|---|\n");
    EXPECT_EQ(texts(narrow.blocks[0].rows[0][0]), (std::vector<std::string>{"abc", "d"}));
}

TEST_F(MarkdownPreviewTest, WideTablesAreScaledToTheLimit) {
    std::string head = "|", rule = "|";
    for (int c = 0; c < 32; ++c) {
        head += std::string(60, static_cast<char>('a' + c % 26)) + "|";
        rule += "---|";
    }
    const auto preview = preview_of(head + "\n" + rule + "\n");
    const auto& widths = preview.blocks.at(0).column_widths;
    ASSERT_EQ(widths.size(), 32u);
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0f), 4096.0f, 0.5f);
    // 60 × 0.56 × 16 + 24 = 561.6 → 420 each; 80 + 340 × (4096 − 2560) ÷ (13440 − 2560).
    for (const float width : widths) EXPECT_NEAR(width, 80 + 340.0f * 1536 / 10880, 0.01f);
}

TEST_F(MarkdownPreviewTest, FormulasAreTypesetOnceAndFailuresNotedOnce) {
    // Two formulas are used twice each: the good one must share one image, and the broken one must
    // leave a single note.
    const auto preview = preview_of("$x^2$ and $x^2$ and $\\frac{a}$ $\\frac{a}$\n\n$$y$$");
    ASSERT_EQ(preview.blocks.size(), 2u);
    std::vector<const FormulaPreview*> formulas;
    for (const auto& run : preview.blocks[0].runs)
        if (run.kind == PreviewRun::Kind::Formula) formulas.push_back(&run.formula);
    ASSERT_EQ(formulas.size(), 4u);
    ASSERT_TRUE(formulas[0]->image);
    EXPECT_EQ(formulas[0]->image, formulas[1]->image);
    EXPECT_TRUE(formulas[2]->error);
    ASSERT_EQ(preview.notes.size(), 1u);
    EXPECT_EQ(preview.notes[0], *formulas[2]->error);
    // The display formula is set 1.15 times larger than the inline one of the same base size.
    ASSERT_TRUE(preview.blocks[1].formula.image);
    EXPECT_EQ(preview.images.size(), 2u);
}

TEST_F(MarkdownPreviewTest, FormulaSourcesInDocumentOrder) {
    auto document = parse_markdown_document("$a$ `$no$`\n\n> - *$b$*\n\n| $c$ |\n|---|\n| [$d$](u) ~~$e$~~ |\n\n$$f$$", false);
    ASSERT_TRUE(document.has_value());
    // Quotes, lists, tables and struck-out text are searched in document order. The dollars inside
    // code are no formula, and the formula in the link text is left out.
    const auto sources = collect_formula_sources(*document);
    EXPECT_EQ(sources, (std::vector<std::string>{"a", "b", "c", "e", "f"}));
    EXPECT_EQ(join_formula_sources(sources), "a\n\nb\n\nc\n\ne\n\nf");
    EXPECT_EQ(join_formula_sources({"one"}), "one");
    // An empty list gives no value rather than an empty string, so a caller can tell that there
    // was nothing to join.
    EXPECT_EQ(join_formula_sources({}), std::nullopt);
}

}  // namespace
}  // namespace brivanta::markdown
