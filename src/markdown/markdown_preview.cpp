/*
 * Turns a parsed Markdown document into drawable blocks in one recursive walk.
 * build_markdown_preview clamps the font size, lets PreviewBuilder::blocks convert the tree, then
 * has finish collect the result, in that order because finish moves the notes out. Inline trees
 * are flattened into short styled runs, while tables get estimated column widths and a second cut
 * of their cell text. One run counter is shared by the whole walk and never goes down, so once it
 * is used up the blocks that follow fall back to their source text with a note.
 */
#include "markdown/markdown_preview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "markdown/word_segments.hpp"
#include "ocr/graphemes.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::markdown {
namespace {

// Top-level blocks have depth 0, so depths 0 to 16 are converted and a block at depth 17 is shown
// as source.
inline constexpr std::size_t kBlockDepthLimit = 16;
inline constexpr std::size_t kInlineDepthLimit = 32;
inline constexpr std::size_t kTableColumnLimit = 32;
inline constexpr std::size_t kTableRowLimit = 512;
inline constexpr float kTableWidthLimit = 4'096;
// Also the floor when a wide table is shrunk: 32 columns of 80 need 2560, below the 4096 limit, so
// the shrinking in table() has room to share out.
inline constexpr float kColumnMinimum = 80;
inline constexpr float kCellMaximum = 420;
// Caps a formula only in the width estimate of its cell; the formula's own size is left as it is.
inline constexpr float kFormulaRunMaximum = 360;

// Made for one document: the run counter and the notes build up over the walk and are not reset.
class PreviewBuilder {
public:
    PreviewBuilder(const MarkdownDocument& document, bool dark, float font_size)
        : formulas_(dark), font_size_(font_size) {
        // Copied first, so the document's notes come before those added during the walk. Only the
        // message is kept, not the byte range.
        for (const auto& note : document.notes) notes_.push_back(note.message);
    }

    std::vector<PreviewBlock> blocks(const std::vector<MarkdownBlock>& blocks, std::size_t depth) {
        std::vector<PreviewBlock> out;
        for (const auto& block : blocks) {
            // A full budget stops conversion at every level, even for blocks that would add no
            // run, such as a rule.
            if (depth > kBlockDepthLimit || runs_ > kPreviewRunLimit - 1) {
                out.push_back(complex(block));
                continue;
            }
            auto converted = convert(block, depth);
            // A block that went over the budget while being converted is dropped whole for its
            // source. The counter stays over, so the enclosing list or quote is replaced too, up
            // to the top level, and each replacement adds its note. A block that ends exactly on
            // the limit is kept.
            out.push_back(runs_ > kPreviewRunLimit ? complex(block) : std::move(converted));
        }
        return out;
    }

    // Call once, after blocks(): the notes are moved out, and the images are those of the formulas
    // met during the walk.
    MarkdownPreview finish(const MarkdownDocument& document, std::vector<PreviewBlock> blocks, bool dark) {
        MarkdownPreview preview;
        preview.source = document.source;
        preview.notes = std::move(notes_);
        preview.blocks = std::move(blocks);
        preview.images = formulas_.images();
        preview.font_size = font_size_;
        preview.dark = dark;
        return preview;
    }

private:
    void note(std::string_view zh, std::string_view en) { notes_.emplace_back(settings::pick_ui_text(zh, en)); }

    // Uses the block's full source, not its code member, and leaves the language unset.
    static PreviewBlock source_code(const MarkdownBlock& block) {
        PreviewBlock code;
        code.kind = PreviewBlock::Kind::CodeBlock;
        code.code = block.source;
        return code;
    }

    PreviewBlock complex(const MarkdownBlock& block) {
        note("文档过于复杂，部分内容以源码显示", "Complex document; some content is shown as source");
        return source_code(block);
    }

    // Only lists and quotes recurse, and both add to the same depth, so a list inside a quote
    // inside a list counts as three levels.
    PreviewBlock convert(const MarkdownBlock& block, std::size_t depth) {
        using B = MarkdownBlock::Kind;
        using P = PreviewBlock::Kind;
        PreviewBlock out;
        switch (block.kind) {
            case B::Paragraph:
                out.kind = P::Paragraph;
                out.runs = inline_runs(block.inlines, {}, font_size_, 0);
                break;
            case B::Heading:
                out.kind = P::Heading;
                out.level = block.level;
                // The scaled size reaches only the formulas of the heading, since text runs carry
                // no size; at 16 a level 1 heading has its formulas made at 24.8.
                out.runs = inline_runs(block.inlines, {.bold = true}, font_size_ * heading_font_scale(block.level), 0);
                break;
            case B::List:
                out.kind = P::List;
                out.start = block.start;
                for (const auto& item : block.items) out.items.push_back(blocks(item, depth + 1));
                break;
            case B::BlockQuote:
                out.kind = P::BlockQuote;
                out.blocks = blocks(block.blocks, depth + 1);
                break;
            case B::CodeBlock:
                out.kind = P::CodeBlock;
                out.language = block.language;
                out.code = block.code;
                break;
            case B::MathBlock:
                out.kind = P::MathBlock;
                out.formula = formula(block.latex, font_size_ * 1.15f);
                break;
            // Returned directly because table() may answer with a code block instead of a table.
            case B::Table: return table(block);
            case B::Rule: out.kind = P::Rule; break;
        }
        return out;
    }

    // The formula notes pile up over the whole walk, so only those past the earlier count are
    // copied: with 3 before and 4 after, just index 3. This keeps them in the order of the
    // document among the builder's other notes.
    FormulaPreview formula(std::string_view source, float size) {
        const std::size_t known = formulas_.notes().size();
        auto made = formulas_.preview(source, size);
        for (std::size_t i = known; i < formulas_.notes().size(); ++i) notes_.push_back(formulas_.notes()[i]);
        return made;
    }

    // Flattens the inline tree depth first. The style is passed by value and gains a flag at each
    // nested level, so bold inside a link carries both flags and the siblings are unaffected.
    std::vector<PreviewRun> inline_runs(const std::vector<MarkdownInline>& inlines, PreviewRunStyle style, float size,
                                        std::size_t depth) {
        using I = MarkdownInline::Kind;
        std::vector<PreviewRun> out;
        if (depth > kInlineDepthLimit) {
            // Nesting too deep is reported by overrunning the budget: the loops above stop, and
            // blocks() swaps the whole block for its source. Later blocks are shown as source as
            // well.
            runs_ = kPreviewRunLimit + 1;
            return out;
        }
        const auto nested = [&](const MarkdownInline& item, PreviewRunStyle inner) {
            auto runs = inline_runs(item.children, inner, size, depth + 1);
            std::ranges::move(runs, std::back_inserter(out));
        };
        for (const auto& item : inlines) {
            // Stopping halfway loses nothing, because blocks() discards the partial runs of a
            // block that is over the budget.
            if (runs_ > kPreviewRunLimit) break;
            auto inner = style;
            switch (item.kind) {
                case I::Text: text_runs(item.text, style, out); break;
                case I::Strong: inner.bold = true; nested(item, inner); break;
                case I::Emphasis: inner.italic = true; nested(item, inner); break;
                case I::Strikethrough: inner.strikethrough = true; nested(item, inner); break;
                case I::Code: inner.code = true; text_runs(item.text, inner, out); break;
                case I::Math: {
                    // A formula costs one run, however long it is.
                    ++runs_;
                    PreviewRun run;
                    run.kind = PreviewRun::Kind::Formula;
                    run.formula = formula(item.text, size);
                    out.push_back(std::move(run));
                    break;
                }
                // Only the flag is kept; the link target in item.text is not carried into the
                // runs.
                case I::Link: inner.link = true; nested(item, inner); break;
                case I::SoftBreak: text_runs(" ", style, out); break;
                case I::HardBreak: out.push_back({PreviewRun::Kind::LineBreak, {}, {}, {}}); break;
            }
        }
        return out;
    }

    // Cuts text at word boundaries first, then cuts each word into pieces of at most 16 grapheme
    // clusters, so a wrapping row can break inside a long word without splitting a character. A
    // word of 40 clusters gives pieces of 16, 16 and 8.
    void text_runs(std::string_view text, PreviewRunStyle style, std::vector<PreviewRun>& out) {
        const auto push = [&](std::string_view piece) { out.push_back({PreviewRun::Kind::Text, std::string(piece), style, {}}); };
        if (runs_ >= kPreviewRunLimit) return push(text);
        const auto words = word_boundaries(text);
        for (std::size_t w = 0; w + 1 < words.size(); ++w) {
            if (runs_ >= kPreviewRunLimit) {
                // Pushes the counter past the limit, which is what tells blocks() to replace this
                // block; merely reaching the limit would keep it.
                ++runs_;
                return push(text.substr(words[w]));
            }
            const auto segment = text.substr(words[w], words[w + 1] - words[w]);
            const auto clusters = ocr::grapheme_boundaries(segment);
            for (std::size_t c = 0; c + 1 < clusters.size(); c += kPreviewRunGraphemes) {
                const std::size_t end = clusters[std::min(c + kPreviewRunGraphemes, clusters.size() - 1)];
                push(segment.substr(clusters[c], end - clusters[c]));
                ++runs_;
            }
        }
    }

    // The width a cell's line is estimated at, without shaping: ASCII clusters by their bytes,
    // every other cluster one em; formulas by their image, up to the inline limit.
    float line_width(const std::vector<PreviewRun>& runs, std::size_t& at) const {
        float width = 0;
        // On return, at stands on the line break or at the end of the runs, and cell_width relies
        // on that to go on with the next line.
        for (; at < runs.size() && runs[at].kind != PreviewRun::Kind::LineBreak; ++at) {
            const auto& run = runs[at];
            if (run.kind == PreviewRun::Kind::Formula) {
                width += std::min(run.formula.width, kFormulaRunMaximum);
                continue;
            }
            const auto clusters = ocr::grapheme_boundaries(run.text);
            for (std::size_t c = 0; c + 1 < clusters.size(); ++c) {
                const auto cluster = std::string_view(run.text).substr(clusters[c], clusters[c + 1] - clusters[c]);
                const bool ascii = std::ranges::all_of(cluster, [](char b) { return static_cast<unsigned char>(b) < 0x80; });
                // At size 16, abc is estimated at 26.88 and one non-ASCII cluster at 16.
                width += ascii ? 0.56f * font_size_ * static_cast<float>(cluster.size()) : font_size_;
            }
        }
        return width;
    }

    float cell_width(const std::vector<PreviewRun>& runs) const {
        float widest = 0;
        std::size_t at = 0;
        // The body runs at least once, so an empty cell is measured as one line of width 0. The
        // increment in the condition steps over the line break; at the end of the runs it ends the
        // loop.
        do {
            widest = std::max(widest, line_width(runs, at));
        } while (at++ < runs.size());
        // The 24 is added before clamping: a widest line of 100 gives 124, and an empty cell gives
        // the minimum of 80.
        return std::clamp(widest + 24, kColumnMinimum, kCellMaximum);
    }

    PreviewBlock table(const MarkdownBlock& block) {
        std::size_t columns = block.alignments.size();
        // Rows may be longer than the delimiter row, so the widest of them sets the column count.
        for (const auto& row : block.rows) columns = std::max(columns, row.size());
        // Checked before any cell is converted, so a refused table uses none of the run budget.
        if (columns == 0 || columns > kTableColumnLimit || block.rows.size() > kTableRowLimit) {
            note("表格尺寸超过预览上限，已保留源码", "Table exceeds preview limits; the source is preserved");
            return source_code(block);
        }
        PreviewBlock out;
        out.kind = PreviewBlock::Kind::Table;
        out.alignments = block.alignments;
        out.column_widths.assign(columns, kColumnMinimum);
        for (const auto& row : block.rows) {
            auto& cells = out.rows.emplace_back();
            for (std::size_t c = 0; c < columns; ++c) {
                // Short rows are filled up with empty cells; the wrapping below indexes every row
                // by every column.
                cells.push_back(c < row.size() ? inline_runs(row[c], {}, font_size_, 0) : std::vector<PreviewRun>{});
                out.column_widths[c] = std::max(out.column_widths[c], cell_width(cells.back()));
            }
        }
        float sum = 0;
        for (const float width : out.column_widths) sum += width;
        // Shrinks only the part of each column above 80, all by the same factor, so the widths add
        // up to 4096 and none falls below the minimum. Twelve columns of 420 make 5040; the excess
        // of 340 each shrinks to about 261.3, giving 341.3 per column.
        if (sum > kTableWidthLimit) {
            const float n = static_cast<float>(columns);
            for (auto& width : out.column_widths)
                width = kColumnMinimum + (width - kColumnMinimum) * (kTableWidthLimit - kColumnMinimum * n) / (sum - kColumnMinimum * n);
        }
        for (std::size_t c = 0; c < columns; ++c) {
            // Needs the final widths, so it comes after the shrinking. At size 16 a column of 80
            // takes floor(60 / 17.6) = 3 clusters per run, and one of 420 takes 22, which leaves
            // runs of 16 whole.
            const auto per_run = static_cast<std::size_t>(std::max(1.0f, std::floor((out.column_widths[c] - 20) / (font_size_ * 1.1f))));
            for (auto& row : out.rows) row[c] = wrap_cell_runs(std::move(row[c]), per_run);
        }
        return out;
    }

    // Text runs cut to at most `per_run` clusters, so that cell text wraps inside its column.
    std::vector<PreviewRun> wrap_cell_runs(std::vector<PreviewRun> runs, std::size_t per_run) {
        std::vector<PreviewRun> out;
        for (auto& run : runs) {
            if (run.kind != PreviewRun::Kind::Text) {
                out.push_back(std::move(run));
                continue;
            }
            const auto clusters = ocr::grapheme_boundaries(run.text);
            std::size_t pieces = 0;
            for (std::size_t c = 0; c + 1 < clusters.size(); c += per_run, ++pieces) {
                const std::size_t end = clusters[std::min(c + per_run, clusters.size() - 1)];
                out.push_back({PreviewRun::Kind::Text, run.text.substr(clusters[c], end - clusters[c]), run.style, {}});
            }
            // A run without clusters is passed on unchanged, which also keeps pieces - 1 from
            // wrapping below zero. Otherwise only the extra pieces are charged: 16 clusters cut by
            // 3 make 6 pieces and add 5. This can still take the table over the budget, and
            // blocks() then shows its source.
            if (pieces == 0) out.push_back(std::move(run));
            else runs_ += pieces - 1;
        }
        return out;
    }

    FormulaPreviews formulas_;
    float font_size_;
    std::vector<std::string> notes_;
    std::uint64_t runs_ = 0;
};

}  // namespace

// Levels 4 to 6 share the default, as does any level out of range, so a heading's scale stays
// above body size.
float heading_font_scale(std::uint8_t level) {
    switch (level) {
        case 1: return 1.55f;
        case 2: return 1.35f;
        case 3: return 1.18f;
        default: return 1.05f;
    }
}

float clamp_preview_font_size(float font_size) {
    // Tested before clamping because a NaN would pass through std::clamp unchanged; an infinite
    // size also becomes 16 rather than a bound.
    if (!std::isfinite(font_size)) return 16;
    return std::clamp(font_size, 10.0f, 48.0f);
}

MarkdownPreview build_markdown_preview(const MarkdownDocument& document, bool dark, float font_size) {
    const float size = clamp_preview_font_size(font_size);
    PreviewBuilder builder(document, dark, size);
    auto blocks = builder.blocks(document.blocks, 0);
    return builder.finish(document, std::move(blocks), dark);
}

}  // namespace brivanta::markdown
