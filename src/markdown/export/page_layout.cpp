/*
 * Turns Markdown blocks into a flat list of positioned pieces and rectangles. Each block is laid
 * out from its own origin and then shifted into its parent by the merge, which also grows the
 * parent's size. Text and formulas become pieces that are broken greedily into lines, while quotes
 * and lists lay out their contents recursively at a smaller width and a greater depth. Size, item
 * and depth limits are checked along the way, and the first failure ends the whole layout.
 */
#include "markdown/export/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "image/lanczos_resize.hpp"
#include "markdown/markdown_preview.hpp"

namespace brivanta::markdown {
namespace {

// The line height, block gap, item gap, display formula and code factors multiply the font size,
// so a line at size 16 is at least 24.8 high. The other lengths are in pixels and do not grow with
// the font.
constexpr float kLineHeight = 1.55f;
constexpr float kBlockGap = 0.65f;
constexpr float kDisplayFormula = 1.15f;
constexpr float kListMarkerMinimum = 20;
constexpr float kListMarkerGap = 10;
constexpr float kListItemGap = 0.25f;
constexpr float kQuoteIndent = 14;
constexpr float kQuoteBar = 2;
constexpr float kCodeInset = 8;
constexpr float kCodeLanguage = 0.8f;
constexpr float kCodeText = 0.92f;
constexpr float kCellPadding = 8;
constexpr float kColumnMinimum = 80;
constexpr float kColumnMaximum = 360;
// With the closing border of 1 and two page margins of 20, the widest table comes to exactly 8192,
// the page's side limit.
constexpr float kTableWidthLimit = 8'151;
constexpr float kCellMeasureWidth = 4'096;
// Stops nesting that leaves no usable room. From a width of 120, six nested quotes leave 36; a
// seventh would leave 22 and is refused.
constexpr float kMinimumContentWidth = 24;
constexpr std::size_t kTableRowLimit = 512;
constexpr std::size_t kTableColumnLimit = 32;
constexpr std::size_t kTableCellLimit = 4'096;
constexpr std::uint32_t kScaledSide = 8'192;
constexpr std::uint64_t kScaledPixels = 24'000'000;

void add_rectangle(ExportLayout& layout, float x, float y, float width, float height) {
    layout.items.push_back({LayoutItem::Kind::Rectangle, x, y, nullptr, width, height});
}

core::Result<void> check_flow(const ExportLayout& layout) {
    if (layout.height > kLayoutSideLimit || layout.items.size() > kLayoutItemLimit) return document_too_large();
    return {};
}

struct Line {
    std::vector<SharedPiece> pieces;
    float sum = 0;
    float height = 0;
};

// Places the line at the layout's current height and then advances that height. In a width of 200,
// pieces totalling 120 leave 80 of room: centred they start at 40, right-aligned at 80.
void emit_piece_line(ExportLayout& layout, const Line& line, TableAlignment alignment) {
    const float room = std::max(layout.width - line.sum, 0.0f);
    float x = alignment == TableAlignment::Center ? room / 2 : alignment == TableAlignment::Right ? room : 0;
    for (const auto& piece : line.pieces) {
        // Centres each piece vertically in the line, so small text sits level with the middle of a
        // tall formula.
        layout.items.push_back({LayoutItem::Kind::Piece, x, layout.height + (line.height - piece->height) / 2, piece, 0, 0});
        x += piece->width;
    }
    layout.height += line.height;
}

// A copy of a piece wider than the line, shrunk to the line's width. It is not cached: it belongs
// to this flow's width alone.
core::Result<SharedPiece> shrink_piece(const ExportPiece& piece, float width) {
    // One factor scales both sides and the offsets: a piece 500 wide on a line of 200 gets 0.4,
    // and its 500 × 50 image becomes 200 × 20.
    const double e = static_cast<double>(width) / piece.width;
    const double w = std::max(std::round(e * piece.image.width), 1.0);
    const double h = std::max(std::round(e * piece.image.height), 1.0);
    // The negated comparisons also refuse NaN, before the casts below.
    if (!(w <= kScaledSide) || !(h <= kScaledSide) || w * h > kScaledPixels) return document_too_large();
    ExportPiece scaled;
    scaled.image = image::resize_lanczos3(piece.image, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    // The exact line width, not the rounded image width, so the result is sure to fit the line.
    scaled.width = width;
    scaled.height = static_cast<float>(e * piece.height);
    scaled.offset_x = static_cast<float>(e * piece.offset_x);
    scaled.offset_y = static_cast<float>(e * piece.offset_y);
    return std::make_shared<const ExportPiece>(std::move(scaled));
}

// The widest line of a piece list: the largest sum of widths between line breaks.
float natural_width(const PieceList& pieces) {
    float widest = 0;
    float sum = 0;
    for (const auto& piece : pieces) {
        // A null entry is a line break and restarts the sum: widths 30, 40, break, 50 give 70.
        sum = piece ? sum + piece->width : 0;
        widest = std::max(widest, sum);
    }
    return widest;
}

std::string list_marker(const MarkdownBlock& list, std::size_t k) {
    if (!list.start) return "\u2022";
    const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    // Compares by subtraction because the sum could wrap; numbers past the largest value repeat
    // it. A list starting at 3 marks its third item "5.".
    const std::uint64_t number = k > largest - *list.start ? largest : *list.start + k;
    return std::to_string(number) + ".";
}

// Lays out the blocks of one nesting level, which share a width, font size and depth. Nested
// content goes back through layout_markdown_blocks, which makes a new builder but passes on the
// same cache.
class BlockLayout {
public:
    BlockLayout(PieceCache& cache, float width, float size, std::size_t depth)
        : cache_(cache), width_(width), size_(size), depth_(depth) {}

    core::Result<ExportLayout> block(const MarkdownBlock& block) {
        using B = MarkdownBlock::Kind;
        switch (block.kind) {
            case B::Paragraph: return inline_flow(block.inlines, size_, {});
            case B::Heading: return inline_flow(block.inlines, heading_font_scale(block.level) * size_, {.bold = true});
            case B::MathBlock: {
                BRIVANTA_TRY(auto formula, formula_piece(cache_, block.latex, kDisplayFormula * size_));
                return flow_pieces({std::move(formula)}, width_, size_, TableAlignment::Left);
            }
            case B::List: return list(block);
            case B::BlockQuote: {
                BRIVANTA_TRY(auto child, layout_markdown_blocks(cache_, block.blocks, width_ - kQuoteIndent, size_, depth_ + 1));
                ExportLayout quote{{}, width_, 0};
                BRIVANTA_TRY_VOID(merge_export_layout(quote, std::move(child), kQuoteIndent, 0));
                // The bar can only be added after the merge, when the height of the quote is
                // known.
                add_rectangle(quote, 0, 0, kQuoteBar, quote.height);
                return quote;
            }
            case B::CodeBlock: return code(block);
            case B::Table: return table(block);
            case B::Rule: {
                ExportLayout rule{{}, width_, 4};
                add_rectangle(rule, 0, 1, rule.width, 1);
                return rule;
            }
        }
        return document_too_large();
    }

private:
    core::Result<ExportLayout> inline_flow(const std::vector<MarkdownInline>& inlines, float size, PieceStyle style) {
        PieceList pieces;
        BRIVANTA_TRY_VOID(flatten_inline_pieces(cache_, inlines, size, style, width_, 0, pieces));
        return flow_pieces(pieces, width_, size, TableAlignment::Left);
    }

    core::Result<ExportLayout> list(const MarkdownBlock& list) {
        ExportLayout out{{}, width_, 0};
        for (std::size_t k = 0; k < list.items.size(); ++k) {
            BRIVANTA_TRY(auto marker, rasterize_text_piece(cache_, list_marker(list, k), size_, {}));
            // Computed per item, so a wide marker indents only its own content: one 8 wide
            // reserves 30, one 36 wide reserves 46.
            const float column = std::max(marker->width, kListMarkerMinimum) + kListMarkerGap;
            BRIVANTA_TRY(auto item, layout_markdown_blocks(cache_, list.items[k], width_ - column, size_, depth_ + 1));
            const float y = out.height;
            // Read before the marker is moved into the items on the next line.
            const float marker_height = marker->height;
            out.items.push_back({LayoutItem::Kind::Piece, 0, y, std::move(marker), 0, 0});
            BRIVANTA_TRY_VOID(merge_export_layout(out, std::move(item), column, y));
            // The marker's height is the least an item takes, so an empty item still occupies its
            // line.
            out.height = std::max(out.height, y + marker_height) + kListItemGap * size_;
        }
        return out;
    }

    core::Result<ExportLayout> code(const MarkdownBlock& block) {
        const float inner = width_ - 2 * kCodeInset;
        PieceList pieces;
        if (block.language) {
            BRIVANTA_TRY_VOID(split_text_pieces(cache_, *block.language, kCodeLanguage * size_, {.bold = true, .code = true}, inner, pieces));
            // The break puts the language on a line of its own above the code.
            pieces.push_back(nullptr);
        }
        BRIVANTA_TRY_VOID(split_text_pieces(cache_, block.code, kCodeText * size_, {.code = true}, inner, pieces));
        BRIVANTA_TRY(auto flowed, flow_pieces(pieces, inner, size_, TableAlignment::Left));
        ExportLayout out{{}, width_, 0};
        BRIVANTA_TRY_VOID(merge_export_layout(out, std::move(flowed), kCodeInset, kCodeInset));
        // The merge already counted the top inset, so this adds the bottom one: a flow 50 high
        // becomes 58, then 66. The bar below needs the final height.
        out.height += kCodeInset;
        add_rectangle(out, 0, 0, 1, out.height);
        return out;
    }

    // Works in two passes: the first measures the cells to fix the column widths, the second flows
    // them again at those widths and places them row by row.
    core::Result<ExportLayout> table(const MarkdownBlock& block) {
        // Rows may differ in length, so the longest row or the alignment list decides the column
        // count. Missing cells are laid out empty and missing alignments count as left.
        std::size_t columns = block.alignments.size();
        for (const auto& row : block.rows) columns = std::max(columns, row.size());
        const std::size_t rows = block.rows.size();
        if (rows < 1 || rows > kTableRowLimit || columns < 1 || columns > kTableColumnLimit || rows * columns > kTableCellLimit)
            return document_too_large();
        const auto style_of = [](std::size_t r) { return PieceStyle{.bold = r == 0}; };
        std::vector<float> widths(columns, kColumnMinimum);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < block.rows[r].size(); ++c) {
                PieceList pieces;
                // Measured at a generous width, so that the result reflects the content and not a
                // column width that is still undecided.
                BRIVANTA_TRY_VOID(flatten_inline_pieces(cache_, block.rows[r][c], size_, style_of(r), kCellMeasureWidth, 0, pieces));
                // Keeps columns between 80 and 360 with padding included: content 20 wide gives
                // 80, 100 gives 116 and 500 gives 360.
                widths[c] = std::max(widths[c], std::min(natural_width(pieces) + 2 * kCellPadding, kColumnMaximum));
            }
        const auto total = [&] {
            float sum = 0;
            for (const float w : widths) sum += w;
            return sum;
        };
        float sum = total();
        if (sum > kTableWidthLimit) {
            const float minimum = kColumnMinimum * static_cast<float>(columns);
            // Shrinks only the part above the minimum, so no column falls below 80. With 32
            // columns of 360, the sum 11520 is reduced to 8151 and each column to about 254.7. The
            // divisor is positive, since 32 minimum columns need only 2560.
            for (float& w : widths) w = (w - kColumnMinimum) * (kTableWidthLimit - minimum) / (sum - minimum) + kColumnMinimum;
            sum = total();
        }
        ExportLayout out{{}, sum + 1, 0};
        float y = 0;
        const std::vector<MarkdownInline> empty;
        for (std::size_t r = 0; r < rows; ++r) {
            add_rectangle(out, 0, y, sum + 1, 1);
            float row_height = kLineHeight * size_ + 2 * kCellPadding;
            float x = 0;
            for (std::size_t c = 0; c < columns; ++c) {
                const auto& cell = c < block.rows[r].size() ? block.rows[r][c] : empty;
                const auto alignment = c < block.alignments.size() ? block.alignments[c] : TableAlignment::Left;
                const float inner = widths[c] - 2 * kCellPadding;
                PieceList pieces;
                BRIVANTA_TRY_VOID(flatten_inline_pieces(cache_, cell, size_, style_of(r), inner, 0, pieces));
                BRIVANTA_TRY(auto flowed, flow_pieces(pieces, inner, size_, alignment));
                // Must read the height before the flow is moved into the merge. The tallest cell
                // sets the row height.
                row_height = std::max(row_height, flowed.height + 2 * kCellPadding);
                BRIVANTA_TRY_VOID(merge_export_layout(out, std::move(flowed), x + kCellPadding, y + kCellPadding));
                x += widths[c];
            }
            y += row_height;
        }
        add_rectangle(out, 0, y, sum + 1, 1);
        // The vertical rules wait until the rows are placed, because they run the table's full
        // height.
        float x = 0;
        for (const float w : widths) {
            add_rectangle(out, x, 0, 1, y + 1);
            x += w;
        }
        add_rectangle(out, sum, 0, 1, y + 1);
        out.width = sum + 1;
        // Replaces the height that the merges accumulated, so that the bottom rule is included.
        out.height = y + 1;
        return out;
    }

    PieceCache& cache_;
    float width_;
    float size_;
    std::size_t depth_;
};

}  // namespace

// Fills lines greedily in the order given, with null entries as forced breaks. Consecutive breaks
// leave blank lines of the minimum height.
core::Result<ExportLayout> flow_pieces(const PieceList& pieces, float width, float size, TableAlignment alignment) {
    if (!std::isfinite(width) || width < 1) return document_too_large();
    ExportLayout layout{{}, width, 0};
    const float least = kLineHeight * size;
    Line line{{}, 0, least};
    for (const auto& entry : pieces) {
        if (!entry) {
            emit_piece_line(layout, line, alignment);
            line = {{}, 0, least};
        } else {
            SharedPiece piece = entry;
            if (piece->width > width) {
                BRIVANTA_TRY(piece, shrink_piece(*piece, width));
            }
            // The tolerance of 0.1 keeps float rounding in the sum from wrapping a line that fits.
            // The emptiness test prevents a blank line before a piece that fills the width alone.
            if (line.sum + piece->width > width + 0.1f && !line.pieces.empty()) {
                emit_piece_line(layout, line, alignment);
                line = {{}, 0, least};
            }
            line.height = std::max(line.height, piece->height);
            line.sum += piece->width;
            line.pieces.push_back(std::move(piece));
        }
        // Checked after each entry, so an oversized text stops early and does not build its whole
        // layout first.
        BRIVANTA_TRY_VOID(check_flow(layout));
    }
    // A trailing break adds no extra line, but an empty list still yields one, which gives an
    // empty paragraph or cell its height.
    if (!line.pieces.empty() || layout.height == 0) emit_piece_line(layout, line, alignment);
    BRIVANTA_TRY_VOID(check_flow(layout));
    return layout;
}

core::Result<void> merge_export_layout(ExportLayout& parent, ExportLayout child, float x, float y) {
    const float width = std::max(parent.width, child.width + x);
    const float height = std::max(parent.height, child.height + y);
    // The limits are tested before the parent is touched, so a refused merge leaves it unchanged.
    if (!std::isfinite(width) || !std::isfinite(height) || width > kLayoutSideLimit || height > kLayoutSideLimit ||
        parent.items.size() + child.items.size() > kLayoutItemLimit)
        return document_too_large();
    // A child wider than its parent widens it, which is how a wide table reaches the page width
    // through lists and quotes.
    parent.width = width;
    parent.height = height;
    for (auto& item : child.items) {
        item.x += x;
        item.y += y;
        parent.items.push_back(std::move(item));
    }
    return {};
}

core::Result<ExportLayout> layout_markdown_blocks(PieceCache& cache, const std::vector<MarkdownBlock>& blocks, float width,
                                                  float size, std::size_t depth) {
    // The negated comparison refuses a NaN width too.
    if (depth > kBlockDepthLimit || !(width >= kMinimumContentWidth)) return document_too_large();
    ExportLayout layout{{}, width, 0};
    BlockLayout builder(cache, width, size, depth);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) layout.height += kBlockGap * size;
        BRIVANTA_TRY(auto own, builder.block(blocks[i]));
        // The height already includes the gap here. At size 16, two blocks of 24.8 put the second
        // at 35.2 and end at 60.
        BRIVANTA_TRY_VOID(merge_export_layout(layout, std::move(own), 0, layout.height));
    }
    return layout;
}

}  // namespace brivanta::markdown
