#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "markdown/export/text_fragments.hpp"
#include "markdown/markdown_document.hpp"

// Blocks of a Markdown document laid out top to bottom, their pieces flowed into lines, as
// placed pieces and black rectangles in content coordinates (the page adds its margin).
namespace brivanta::markdown {

struct LayoutItem {
    enum class Kind : std::uint32_t { Piece = 0, Rectangle = 1 };
    Kind kind = Kind::Piece;
    float x = 0;
    float y = 0;
    SharedPiece piece;  // Piece
    float width = 0;    // Rectangle
    float height = 0;
};

struct ExportLayout {
    std::vector<LayoutItem> items;
    float width = 0;
    float height = 0;
};

inline constexpr float kLayoutSideLimit = 8'152;
inline constexpr std::size_t kLayoutItemLimit = 32'768;
inline constexpr std::size_t kBlockDepthLimit = 16;

// The pieces in lines no wider than `width` (a piece wider than it is shrunk to it), each line at
// least 1.55 × `size` high and aligned as asked; an empty list is one empty line.
core::Result<ExportLayout> flow_pieces(const PieceList& pieces, float width, float size, TableAlignment alignment);

// The child's items moved by (x, y) into the parent, which grows to hold the child.
core::Result<void> merge_export_layout(ExportLayout& parent, ExportLayout child, float x, float y);

// The blocks one below the other, 0.65 × `size` apart, within `width`.
core::Result<ExportLayout> layout_markdown_blocks(PieceCache& cache, const std::vector<MarkdownBlock>& blocks, float width,
                                                  float size, std::size_t depth);

}  // namespace brivanta::markdown
