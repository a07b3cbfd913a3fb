#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "markdown/markdown_document.hpp"

// The pieces a Markdown picture is put together from: words and grapheme chunks of text, each
// drawn once as a single-line text annotation, and typeset formulas. The page never has text
// drawn on it directly; equal pieces are shared through one cache per export, whose new pixels
// are budgeted.
namespace brivanta::markdown {

struct PieceStyle {
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool code = false;
    bool link = false;
    friend bool operator==(const PieceStyle&, const PieceStyle&) = default;
};

struct PieceKey {
    std::string text;  // for a formula, its source as the document holds it
    float size = 0;    // compared and hashed by its bits
    PieceStyle style;
    bool formula = false;
    friend bool operator==(const PieceKey& a, const PieceKey& b);
};

struct PieceKeyHash {
    std::size_t operator()(const PieceKey& key) const;
};

// A rasterised piece, shared by the cache and every layout that places it.
struct ExportPiece {
    image::BgraImage image;
    float width = 0;   // the advance
    float height = 0;  // what the piece needs of a line
    float offset_x = 0;  // the image's top-left corner from the piece's origin
    float offset_y = 0;
};

using SharedPiece = std::shared_ptr<const ExportPiece>;
// Pieces in reading order; an empty entry is a line break.
using PieceList = std::vector<SharedPiece>;

inline constexpr std::size_t kPieceListLimit = 32'768;
inline constexpr std::uint64_t kPiecePixelBudget = 12'000'000;
inline constexpr std::size_t kPieceDepthLimit = 32;

class PieceCache {
public:
    SharedPiece lookup(const PieceKey& key) const;
    // Stores a new piece, which counts against the pixel budget; over it, the too-large message.
    core::Result<SharedPiece> store(PieceKey key, ExportPiece piece);
    std::uint64_t pixels() const { return pixels_; }

private:
    std::unordered_map<PieceKey, SharedPiece, PieceKeyHash> pieces_;
    std::uint64_t pixels_ = 0;
};

// "Document image exceeds size or complexity limits; copy a smaller section".
core::Error document_too_large();

// One line of text in black at `size` pixels, drawn on a transparent surface with a 3-pixel
// margin before its origin; refused when it would wrap or be wider than 4096 pixels.
core::Result<SharedPiece> rasterize_text_piece(PieceCache& cache, std::string_view text, float size, PieceStyle style);

// A formula typeset in the light look at `size` and cut to its ink.
core::Result<SharedPiece> formula_piece(PieceCache& cache, std::string_view source, float size);

// Appends the pieces of `text`: a line break at every carriage return or line feed, tabs as four
// spaces, words cut into chunks of at most 32 grapheme clusters, and a chunk wider than
// `max_width` cut into its clusters.
core::Result<void> split_text_pieces(PieceCache& cache, std::string_view text, float size, PieceStyle style,
                                     float max_width, PieceList& pieces);

// Appends the pieces of inline content, containers setting their style on their children.
core::Result<void> flatten_inline_pieces(PieceCache& cache, const std::vector<MarkdownInline>& inlines, float size,
                                         PieceStyle style, float max_width, std::size_t depth, PieceList& pieces);

}  // namespace brivanta::markdown
