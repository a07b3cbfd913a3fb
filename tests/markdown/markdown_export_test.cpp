/*
 * Checks the way from Markdown source to a page image, stage by stage. Text is split into pieces,
 * drawn once and held in a PieceCache; pieces are flowed into lines, blocks are laid out from
 * those lines, and render_markdown_image puts the result on a white page. Tests of the earlier
 * stages bring their own cache and compare shared pointers, so an equal pointer proves that a
 * piece was reused. Tests of the last stage look at sizes, pixels and error texts.
 */
#include "markdown/export/page_image.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "formula/formula_layout.hpp"
#include "image/png/save.hpp"
#include "markdown/export/page_layout.hpp"
#include "markdown/export/text_fragments.hpp"
#include "settings/ui_language.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::markdown {
namespace {

constexpr char kTooLarge[] = "Document image exceeds size or complexity limits; copy a smaller section";
constexpr char kInvalid[] = "Invalid document export width or font size";
constexpr float kSize = 20;

class MarkdownExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        brivanta::testing::start_offscreen_qt();
        settings::resolve_ui_language(settings::UiLanguage::english);
    }
};

// EXPECT is used because ASSERT cannot leave a function that returns a value. After a failed parse
// the caller goes on with an empty document, with the failure already recorded.
MarkdownDocument document_of(std::string_view source) {
    auto document = parse_markdown_document(source, false);
    EXPECT_TRUE(document.has_value());
    return document ? *document : MarkdownDocument{};
}

// The pieces as the texts they were drawn from ("<br>" for a line break), found by looking each
// expected text up in the cache: equal pointers, so a piece is the very one of its text.
void expect_pieces(const PieceCache& cache, const PieceList& pieces, const std::vector<std::string>& texts,
                   PieceStyle style = {}, float size = kSize) {
    // Ends only this helper, not the calling test, and keeps the loop from indexing past the
    // shorter list.
    ASSERT_EQ(pieces.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        if (texts[i] == "<br>") {
            EXPECT_EQ(pieces[i], nullptr);
            continue;
        }
        const auto want = cache.lookup({texts[i], size, style, false});
        ASSERT_NE(want, nullptr) << texts[i];
        EXPECT_EQ(pieces[i], want) << texts[i];
    }
}

// The cases fix the cutting rules: a tab becomes four spaces, a lone carriage return breaks the
// line, Han characters and their punctuation stand alone, and a combining accent stays with its
// letter. Forty letters without a break are cut after 32, which leaves 8. The width of 4,000 is
// wide enough that no cut comes from the line.
TEST_F(MarkdownExportTest, TextIsCutIntoWordsLinesAndChunks) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::string forty(40, 'w');
    const Case cases[] = {
        {"a\tb", {"a", "    ", "b"}},
        {"x\ry", {"x", "<br>", "y"}},
        {"x\n\n", {"x", "<br>", "<br>"}},
        {"汉字，好", {"汉", "字", "，", "好"}},
        {forty, {std::string(32, 'w'), std::string(8, 'w')}},
        {"e\u0301 ab", {"e\u0301", " ", "ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PieceCache cache;
        PieceList pieces;
        ASSERT_TRUE(split_text_pieces(cache, c.text, kSize, {}, 4'000, pieces));
        expect_pieces(cache, pieces, c.pieces);
    }
}

// No letter fits a width of 1, so the chunks of 32 and 8 are cut again into single clusters: 40
// pieces, all the same cached "w".
TEST_F(MarkdownExportTest, AChunkWiderThanTheLineIsCutIntoItsClusters) {
    PieceCache cache;
    PieceList pieces;
    ASSERT_TRUE(split_text_pieces(cache, std::string(40, 'w'), kSize, {}, 1, pieces));
    expect_pieces(cache, pieces, std::vector<std::string>(40, "w"));
    // The chunks were drawn, found too wide and never placed.
    EXPECT_NE(cache.lookup({std::string(32, 'w'), kSize, {}, false}), nullptr);
}

// The source gives bold ab, space, ab, space, bold ab, space, ab: seven pieces, with the words at
// even indices and the spaces at odd ones.
TEST_F(MarkdownExportTest, EqualPiecesAreSharedAndStylesKeptApart) {
    const auto document = document_of("**ab** ab **ab**\nab");
    PieceCache cache;
    PieceList pieces;
    ASSERT_TRUE(flatten_inline_pieces(cache, document.blocks.at(0).inlines, kSize, {}, 4'000, 0, pieces));
    // The soft line break is a space, not a line break.
    ASSERT_EQ(pieces.size(), 7u);
    for (const auto& piece : pieces) EXPECT_NE(piece, nullptr);
    const auto bold = cache.lookup({"ab", kSize, {.bold = true}, false});
    const auto plain = cache.lookup({"ab", kSize, {}, false});
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(bold, plain);
    EXPECT_EQ(pieces[0], bold);
    EXPECT_EQ(pieces[4], bold);
    EXPECT_EQ(pieces[2], plain);
    EXPECT_EQ(pieces[6], plain);
    EXPECT_EQ(pieces[1], pieces[5]);
    // A formula never shares the piece of a text with the same source.
    EXPECT_EQ(cache.lookup({"ab", kSize, {}, true}), nullptr);
}

// The ink of a piece: alpha above a trace, and the colours it carries.
struct Ink {
    int rows_with_long_runs = 0;
    bool all_black = true;
};

// Scans the piece row by row. A visible pixel with a non-zero colour byte clears all_black, but
// only alpha above 128 extends a run, so faint edges do not join two strokes into one. A row
// counts when its longest run reaches 0.8 of the piece's width, as an underline does.
Ink ink_of(const ExportPiece& piece) {
    Ink ink;
    const auto& image = piece.image;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::uint32_t run = 0, longest = 0;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const auto* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
            if (p[3] > 0 && (p[0] | p[1] | p[2]) != 0) ink.all_black = false;
            run = p[3] > 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 0.8 * piece.width) ++ink.rows_with_long_runs;
    }
    return ink;
}

// The same text is drawn with and without the link style, so the long rows can only come from the
// underline. The equal offset_x shows that the underline does not move the text sideways.
TEST_F(MarkdownExportTest, LinksAreUnderlinedAndBlack) {
    PieceCache cache;
    const auto link = rasterize_text_piece(cache, "ooo", kSize, {.link = true});
    const auto plain = rasterize_text_piece(cache, "ooo", kSize, {});
    ASSERT_TRUE(link && plain);
    const auto linked = ink_of(**link);
    EXPECT_TRUE(linked.all_black);
    EXPECT_GT(linked.rows_with_long_runs, 0);
    EXPECT_EQ(ink_of(**plain).rows_with_long_runs, 0);
    EXPECT_EQ((*link)->offset_x, (*plain)->offset_x);
}

MarkdownInline nested_strong(std::size_t levels) {
    MarkdownInline inner{MarkdownInline::Kind::Text, "deep", {}};
    for (std::size_t i = 0; i < levels; ++i) inner = {MarkdownInline::Kind::Strong, {}, {inner}};
    return inner;
}

// The inlines are built by hand, so the exact depth reaches flatten_inline_pieces without a parser
// between. The text leaf is not a container: 32 levels around it pass and 33 are refused.
TEST_F(MarkdownExportTest, InlineNestingIsBoundedAtThirtyTwoContainers) {
    for (const std::size_t levels : {std::size_t{32}, std::size_t{33}}) {
        SCOPED_TRACE(levels);
        PieceCache cache;
        PieceList pieces;
        const auto done = flatten_inline_pieces(cache, {nested_strong(levels)}, kSize, {}, 4'000, 0, pieces);
        if (levels == 32) {
            ASSERT_TRUE(done) << done.error().message().en;
            EXPECT_EQ(pieces.size(), 1u);
        } else {
            ASSERT_FALSE(done);
            EXPECT_EQ(done.error().message().en, kTooLarge);
        }
    }
}

// The first image has 3,000 × 4,000 = 12,000,000 pixels and still fits, while a single pixel more
// is refused. Both pieces are stored with a layout size of 1 by 1, so the budget must follow the
// pixels held and not the size on the page.
TEST_F(MarkdownExportTest, NewPiecesAreBudgetedCacheHitsAreFree) {
    PieceCache cache;
    image::BgraImage image;
    image.width = 3'000;
    image.height = 4'000;
    image.pixels.assign(std::size_t{image.width} * image.height * 4, 0);
    ASSERT_TRUE(cache.store({"big", kSize, {}, false}, {image, 1, 1, 0, 0}));
    EXPECT_NE(cache.lookup({"big", kSize, {}, false}), nullptr);
    image.width = image.height = 1;
    image.pixels.assign(4, 0);
    const auto over = cache.store({"one more", kSize, {}, false}, {image, 1, 1, 0, 0});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en, kTooLarge);
}

// Distinct words whose pieces together pass the budget on a page that would hold them.
TEST_F(MarkdownExportTest, ADocumentOverThePieceBudgetFails) {
    std::string text;
    for (int i = 0; i < 4'000; ++i) {
        std::string word(32, 'a');
        // Writes i in base 26, lowest digit first, over the start of the word: 27 gives "bb" and
        // then 30 times "a". Three digits reach 17,576, so all 4,000 words differ. Repeated words
        // would be cache hits and would not use up the budget.
        for (int n = i, k = 0; n > 0; n /= 26, ++k) word[static_cast<std::size_t>(k)] = static_cast<char>('a' + n % 26);
        text += word + " ";
    }
    const auto image = render_markdown_image(document_of(text), 4'096, 10);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().message().en, kTooLarge);
}

TEST_F(MarkdownExportTest, PageWidthAndFontSizeAreChecked) {
    struct Case {
        std::uint32_t width;
        float size;
        bool accepted;
    };
    // Both ranges include their ends: 160 to 4,096 for the width and 10 to 64 for the font size.
    // NaN has a case of its own because it compares false with both bounds, so a check for "too
    // small or too large" would let it through.
    const Case cases[] = {{159, 26, false}, {4'097, 26, false}, {720, 9.9f, false}, {720, 64.5f, false},
                          {720, std::numeric_limits<float>::quiet_NaN(), false},
                          {160, 26, true}, {4'096, 26, true}, {720, 10, true}, {720, 64, true}};
    const auto document = document_of("a");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.size));
        const auto image = render_markdown_image(document, c.width, c.size);
        // Has to be an ASSERT: what follows reads the image or the error according to c.accepted,
        // and the one that is absent must not be read.
        ASSERT_EQ(image.has_value(), c.accepted);
        if (c.accepted) EXPECT_EQ(image->width, c.width);
        else EXPECT_EQ(image.error().message().en, kInvalid);
    }
}

// One formula with nothing but white space around it skips the page: no margins, and the formula's
// own width instead of 720. Both kinds of delimiter are compared with the same typeset call, so
// they give the same image.
TEST_F(MarkdownExportTest, OneFormulaAloneIsTheTypesetFormula) {
    for (const char* source : {"$$\\frac{a}{b}$$", "  $\\frac{a}{b}$  \n"}) {
        SCOPED_TRACE(source);
        const auto image = render_markdown_image(document_of(source), 720, 26);
        const auto typeset = formula::typeset_formula("\\frac{a}{b}", false, 26);
        ASSERT_TRUE(image && typeset);
        EXPECT_LT(image->width, 720u);
        EXPECT_EQ(image->width, typeset->width);
        EXPECT_EQ(image->height, typeset->height);
        EXPECT_EQ(image->pixels, typeset->pixels);
    }
    // With a word beside it, or a second formula, the document is a page.
    for (const char* source : {"$\\frac{a}{b}$ word", "$a$ $b$", "$$a$$\n\n- $b$"}) {
        SCOPED_TRACE(source);
        const auto image = render_markdown_image(document_of(source), 720, 26);
        ASSERT_TRUE(image) << image.error().message().en;
        EXPECT_EQ(image->width, 720u);
    }
}

TEST_F(MarkdownExportTest, ADocumentWithNotesIsRefusedWithTheFirst) {
    MarkdownDocument document = document_of("a");
    // The notes are put in by hand, since the parsed text is plain. Only the first is quoted, and
    // its message goes unchanged into both languages.
    document.notes = {{"first note", 0, 1}, {"second", 0, 1}};
    const auto image = render_markdown_image(document, 720, 26);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().message().en, "Document needs correction: first note");
    EXPECT_EQ(image.error().message().zh, "文档待校正：first note");
}

// The height of 40 is the margins alone, the same 40 by which the page is wider than its layout in
// the next test. All bytes at 255 mean opaque white.
TEST_F(MarkdownExportTest, AnEmptyDocumentIsABlankPageOfTheMargins) {
    const auto image = render_markdown_image(document_of(""), 333, 26);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 333u);
    EXPECT_EQ(image->height, 40u);
    EXPECT_EQ(image->pixels, std::vector<std::uint8_t>(333u * 40u * 4u, 255));
}

// The 32 headers of 30 letters want far more than the 680 offered. The layout stops at 8,152, and
// 40 of margins make the page 8,192 wide, although 720 was asked for.
TEST_F(MarkdownExportTest, AWideTableWidensThePageUpToTheLayoutLimit) {
    std::string header = "|", rule = "|", row = "|";
    for (int c = 0; c < 32; ++c) {
        header += " " + std::string(30, static_cast<char>('a' + c % 26)) + " |";
        rule += "-|";
        row += " x |";
    }
    const auto document = document_of(header + "\n" + rule + "\n" + row + "\n");
    PieceCache cache;
    const auto layout = layout_markdown_blocks(cache, document.blocks, 680, kSize, 0);
    ASSERT_TRUE(layout) << layout.error().message().en;
    EXPECT_FLOAT_EQ(layout->width, 8'152);
    const auto image = render_markdown_image(document, 720, kSize);
    ASSERT_TRUE(image) << image.error().message().en;
    EXPECT_EQ(image->width, 8'192u);
}

TEST_F(MarkdownExportTest, TableColumnsFitTheirWidestCellWithinBounds) {
    // Column widths: 80 (short), min(natural + 16, 360) (medium), 360 (long); three rows.
    const auto document = document_of("| a | medium text | " + std::string(60, 'l') + " |\n|:-:|--:|---|\n| b |\n| c | d | e |\n");
    PieceCache cache;
    // Narrower than the table, so the layout is as wide as the table itself.
    const auto layout = layout_markdown_blocks(cache, document.blocks, 200, kSize, 0);
    ASSERT_TRUE(layout) << layout.error().message().en;
    PieceList medium;
    // Header cells are bold, so the natural width has to be measured from bold pieces, with the
    // space between the words included.
    ASSERT_TRUE(split_text_pieces(cache, "medium text", kSize, {.bold = true}, 4'096, medium));
    float natural = 0;
    for (const auto& piece : medium) natural += piece->width;
    const float middle = std::min(natural + 16, 360.0f);
    // The final 1 is the closing vertical line, which starts at the right edge of the last column
    // and adds its own width.
    EXPECT_FLOAT_EQ(layout->width, 80 + middle + 360 + 1);
    // The vertical lines stand at the column edges and cross the whole table.
    std::vector<float> verticals;
    for (const auto& item : layout->items)
        if (item.kind == LayoutItem::Kind::Rectangle && item.width == 1 && item.height == layout->height) verticals.push_back(item.x);
    EXPECT_EQ(verticals, (std::vector<float>{0, 80, 80 + middle, 80 + middle + 360}));
    // The centred header "a" lies in the middle of its column.
    const auto a = cache.lookup({"a", kSize, {.bold = true}, false});
    ASSERT_NE(a, nullptr);
    for (const auto& item : layout->items) {
        if (item.piece == a) {
            // A column of 80 with 8 of padding on each side leaves 64 to centre the letter in.
            EXPECT_FLOAT_EQ(item.x, 8 + (64 - a->width) / 2);
        }
    }
}

TEST_F(MarkdownExportTest, BlocksKeepTheirLeastHeights) {
    PieceCache cache;
    const auto heading = layout_markdown_blocks(cache, document_of("# H").blocks, 680, kSize, 0);
    ASSERT_TRUE(heading);
    // The line factor 1.55 applied to a first-level heading font of 1.55 × 20 = 31 gives 48.05. It
    // is a lower bound because tall glyphs may raise the line.
    EXPECT_GE(heading->height, 1.55f * 1.55f * kSize);
    const auto empty_item = layout_markdown_blocks(cache, document_of("-\n").blocks, 680, kSize, 0);
    ASSERT_TRUE(empty_item);
    const auto bullet = cache.lookup({"\u2022", kSize, {}, false});
    ASSERT_NE(bullet, nullptr);
    // The height comes from the marker, not from an empty text line: the bullet's own height plus
    // a gap of 0.25 × 20 = 5.
    EXPECT_FLOAT_EQ(empty_item->height, bullet->height + 0.25f * kSize);
    const auto rule = layout_markdown_blocks(cache, document_of("---").blocks, 680, kSize, 0);
    ASSERT_TRUE(rule);
    EXPECT_FLOAT_EQ(rule->height, 4);
}

TEST_F(MarkdownExportTest, AnOrderedListNumbersFromItsStart) {
    PieceCache cache;
    const auto layout = layout_markdown_blocks(cache, document_of("7. a\n8. b\n9. c\n").blocks, 680, kSize, 0);
    ASSERT_TRUE(layout);
    std::vector<SharedPiece> markers;
    // The text of an item is indented past its marker, so a piece at x = 0 is a marker.
    for (const auto& item : layout->items)
        if (item.kind == LayoutItem::Kind::Piece && item.x == 0) markers.push_back(item.piece);
    ASSERT_EQ(markers.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(markers[k], cache.lookup({std::to_string(7 + k) + ".", kSize, {}, false}));
}

TEST_F(MarkdownExportTest, LinesAreAlignedWrappedAndOverWidePiecesShrunk) {
    PieceCache cache;
    const auto word = rasterize_text_piece(cache, "word", kSize, {});
    ASSERT_TRUE(word);
    const float w = (*word)->width;
    // Room for two words and half of a third. The first line has 0.5 w to spare and the second,
    // with one word, 1.5 w. Centring shifts by half of that, 0.25 w and 0.75 w, and right
    // alignment by all of it.
    const float width = 2.5f * w;
    struct Case {
        TableAlignment alignment;
        float x;
    };
    const Case cases[] = {{TableAlignment::None, 0}, {TableAlignment::Left, 0}, {TableAlignment::Center, 0.25f * w},
                          {TableAlignment::Right, 0.5f * w}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const auto flowed = flow_pieces({*word, *word, *word}, width, kSize, c.alignment);
        ASSERT_TRUE(flowed);
        ASSERT_EQ(flowed->items.size(), 3u);
        EXPECT_FLOAT_EQ(flowed->items[0].x, c.x);
        EXPECT_FLOAT_EQ(flowed->items[1].x, c.x + w);
        // The third word goes to the next line, alone.
        const float line = std::max(1.55f * kSize, (*word)->height);
        EXPECT_FLOAT_EQ(flowed->items[2].x, c.alignment == TableAlignment::Center ? 0.75f * w
                                            : c.alignment == TableAlignment::Right ? 1.5f * w : 0);
        // The piece is centred in the height of the second line, which starts one full line down.
        EXPECT_FLOAT_EQ(flowed->items[2].y, line + (line - (*word)->height) / 2);
        EXPECT_FLOAT_EQ(flowed->height, 2 * line);
    }
    // A piece wider than the line is scaled as a whole, here by 0.5. Its pixels shrink along with
    // its layout size, and the pixel width is rounded to a whole number.
    const float narrow = 0.5f * w;
    const auto shrunk = flow_pieces({*word}, narrow, kSize, TableAlignment::Left);
    ASSERT_TRUE(shrunk);
    const auto& piece = *shrunk->items.at(0).piece;
    EXPECT_FLOAT_EQ(piece.width, narrow);
    EXPECT_EQ(piece.image.width, static_cast<std::uint32_t>(std::round(0.5 * (*word)->image.width)));
    EXPECT_FLOAT_EQ(piece.height, 0.5f * (*word)->height);
    const auto empty = flow_pieces({}, 100, kSize, TableAlignment::Left);
    ASSERT_TRUE(empty);
    EXPECT_FLOAT_EQ(empty->height, 1.55f * kSize);
}

TEST_F(MarkdownExportTest, AWordWiderThanThePageIsShrunkToTheContentWidth) {
    const auto document = document_of(std::string(30, 'M'));
    PieceCache cache;
    const auto layout = layout_markdown_blocks(cache, document.blocks, 120, kSize, 0);
    ASSERT_TRUE(layout);
    float sum = 0;
    // Keeps the right-most edge that a piece reaches, not a total. The 0.1 below allows for
    // rounding in the added positions.
    for (const auto& item : layout->items) sum = std::max(sum, item.x + item.piece->width);
    EXPECT_LE(sum, 120.0f + 0.1f);
}

// The seventeenth nested quote fails the whole layout; it is not dropped or flattened.
TEST_F(MarkdownExportTest, BlockNestingIsBounded) {
    for (const int depth : {16, 17}) {
        SCOPED_TRACE(depth);
        std::string source(static_cast<std::size_t>(depth), '>');
        const auto document = document_of(source + " q");
        PieceCache cache;
        const auto layout = layout_markdown_blocks(cache, document.blocks, 680, kSize, 0);
        EXPECT_EQ(layout.has_value(), depth == 16);
    }
}

// A page of a heading, a paragraph with a formula, a table, a quote, a list and code matches the
// golden kept beside this test (a level or two of antialiasing may differ).
// LUMETRA_UPDATE_GOLDENS=1 writes it instead; look at it before keeping.
TEST_F(MarkdownExportTest, APageMatchesItsGolden) {
    const auto document = document_of(
        "# Results\n\nThe area grows as $x^2$, **not** *linearly*.\n\n"
        "| n | $x^2$ | note |\n|:-:|--:|---|\n| 1 | 1 | first |\n| 2 | 4 | ~~none~~ |\n\n"
        "> A quote\n\n3. three\n4. four\n\n```c\nint x;\n```\n\n---\n");
    const auto image = render_markdown_image(document, 720, 26);
    ASSERT_TRUE(image) << image.error().message().en;
    const auto path = std::filesystem::path(LUMETRA_TESTS_DIR) / "markdown" / "golden" / "table_formula_page.png";
    // Returns before the comparison, so a run with the variable set checks nothing beyond
    // rendering and saving.
    if (std::getenv("LUMETRA_UPDATE_GOLDENS") != nullptr) {
        ASSERT_TRUE(image::save_png_file(image->width, image->height, image->pixels, path));
        return;
    }
    // Format_ARGB32 lies in memory as B, G, R, A on a little-endian machine, the order of the
    // exported pixels, so the rows can be compared byte by byte.
    const QImage golden = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(golden.isNull()) << path;
    ASSERT_EQ(golden.width(), static_cast<int>(image->width));
    ASSERT_EQ(golden.height(), static_cast<int>(image->height));
    int worst = 0;
    for (int y = 0; y < golden.height(); ++y) {
        const auto* want = golden.constScanLine(y);
        const auto* got = image->pixels.data() + static_cast<std::size_t>(y) * image->width * 4;
        for (std::size_t i = 0; i < image->width * 4u; ++i) worst = std::max(worst, std::abs(int{want[i]} - int{got[i]}));
    }
    // The largest difference of a single channel decides, not an average, so one wrong pixel is
    // enough to fail.
    EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace brivanta::markdown
