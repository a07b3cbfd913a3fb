#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/bgra_image.hpp"
#include "markdown/formula_preview.hpp"
#include "markdown/markdown_document.hpp"

// A Markdown document made ready to draw: paragraphs as short runs a wrapping row can break
// between, formulas typeset once, tables measured. Built once off the UI thread under fixed
// budgets; whatever runs out of budget is shown as its source, with a note.
namespace brivanta::markdown {

struct PreviewRunStyle {
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool code = false;
    bool link = false;
    friend bool operator==(const PreviewRunStyle&, const PreviewRunStyle&) = default;
};

struct PreviewRun {
    enum class Kind : std::uint8_t { Text, Formula, LineBreak };
    Kind kind = Kind::Text;
    std::string text;  // Text: at most one word piece of 16 grapheme clusters
    PreviewRunStyle style;
    FormulaPreview formula;  // Formula
};

struct PreviewBlock {
    enum class Kind : std::uint8_t { Paragraph, Heading, List, BlockQuote, CodeBlock, MathBlock, Table, Rule };
    Kind kind = Kind::Paragraph;
    std::vector<PreviewRun> runs;                    // Paragraph, Heading
    std::uint8_t level = 0;                          // Heading
    std::optional<std::uint64_t> start;              // List
    std::vector<std::vector<PreviewBlock>> items;    // List
    std::vector<PreviewBlock> blocks;                // BlockQuote
    std::optional<std::string> language;             // CodeBlock
    std::string code;                                // CodeBlock
    FormulaPreview formula;                          // MathBlock
    std::vector<TableAlignment> alignments;          // Table
    std::vector<std::vector<std::vector<PreviewRun>>> rows;  // Table: one cell per column, header first
    std::vector<float> column_widths;                // Table, in pixels
};

struct MarkdownPreview {
    std::string source;
    std::vector<std::string> notes;  // the document's notes, then the preview's own
    std::vector<PreviewBlock> blocks;
    std::vector<std::shared_ptr<const image::BgraImage>> images;
    float font_size = 16;
    bool dark = false;
};

inline constexpr std::uint64_t kPreviewRunLimit = 24'000;
inline constexpr std::size_t kPreviewRunGraphemes = 16;

// How much larger than body text a heading of `level` (1 … 6) is set.
float heading_font_scale(std::uint8_t level);

// A font size that is not finite becomes 16; any other is held to 10 … 48.
float clamp_preview_font_size(float font_size);

// Never fails: every problem becomes a note and a fallback to source text.
MarkdownPreview build_markdown_preview(const MarkdownDocument& document, bool dark, float font_size);

}  // namespace brivanta::markdown
