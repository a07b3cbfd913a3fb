/*
 * Turns text and formulas into shared raster pieces for a document picture. flatten_inline_pieces
 * walks the inline tree, sending text to split_text_pieces and formulas to formula_piece, and the
 * splitter has rasterize_text_piece draw its chunks. Both drawing functions look in the PieceCache
 * first and store what they make, so equal content at one size and style is drawn once. An error
 * ends the walk at once and leaves the pieces appended so far in the caller's list.
 */
#include "markdown/export/text_fragments.hpp"

#include <bit>
#include <cmath>
#include <functional>

#include "annotation/object.hpp"
#include "annotation/text/format.hpp"
#include "annotation/text/layout.hpp"
#include "formula/formula_layout.hpp"
#include "markdown/formula_preview.hpp"
#include "markdown/word_segments.hpp"
#include "ocr/graphemes.hpp"
#include "render/text_raster.hpp"

namespace brivanta::markdown {
namespace {

constexpr float kTextMargin = 3;
// The measuring box is this wide, so a line that needs more room wraps or overruns it and is
// refused.
constexpr float kLayoutWidth = 4'096;
constexpr std::uint32_t kSurfaceSide = 8'192;
constexpr std::uint64_t kSurfacePixels = 24'000'000;
constexpr std::size_t kChunkClusters = 32;

// Each flag has its own bit, so different styles give different numbers: bold with link is 1 + 16
// = 17.
std::uint8_t style_bits(PieceStyle style) {
    return static_cast<std::uint8_t>(style.bold | style.italic << 1 | style.strikethrough << 2 | style.code << 3 |
                                     style.link << 4);
}

core::Error text_failure(const char* zh, const char* en) { return {core::ErrorKind::internal, {zh, en}}; }

annotation::AnnotationStyle piece_text_style(float size, PieceStyle style) {
    annotation::AnnotationStyle s = annotation::default_annotation_style();
    s.color = 0x000000;
    s.width = 0;
    s.block_size = 16;
    s.opacity = 1.0F;
    s.font_size = size;
    s.bold = style.bold;
    s.text.italic = style.italic;
    s.text.strike = style.strikethrough;
    s.text.underline = style.link;
    // Code keeps its monospaced family only where it is installed; elsewhere the default face.
    if (const auto code = style.code ? annotation::find_font_family_index("Consolas") : std::nullopt) s.text.font.index = *code;
    s.text.outline = false;
    s.text.background = false;
    return s;
}

// The piece goes in before the count is checked, so after a refusal the list holds one entry over
// the limit.
core::Result<void> append(PieceList& pieces, SharedPiece piece) {
    pieces.push_back(std::move(piece));
    if (pieces.size() > kPieceListLimit) return document_too_large();
    return {};
}

}  // namespace

// Sizes are compared by bits to agree with the hash: 0.0 and -0.0 are different keys, and a NaN
// size equals itself, so it can be found again.
bool operator==(const PieceKey& a, const PieceKey& b) {
    return a.text == b.text && std::bit_cast<std::uint32_t>(a.size) == std::bit_cast<std::uint32_t>(b.size) &&
           a.style == b.style && a.formula == b.formula;
}

std::size_t PieceKeyHash::operator()(const PieceKey& key) const {
    std::size_t hash = std::hash<std::string>{}(key.text);
    // The fields do not overlap: the formula flag is bit 0, the five style bits are 1 to 5 and the
    // size bits start at 16.
    const std::uint64_t rest = std::uint64_t{std::bit_cast<std::uint32_t>(key.size)} << 16 |
                               std::uint64_t{style_bits(key.style)} << 1 | std::uint64_t{key.formula};
    return hash ^ (std::hash<std::uint64_t>{}(rest) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

core::Error document_too_large() {
    return core::Error::budget({"文档图片尺寸或复杂度超过上限，请分段复制",
                                "Document image exceeds size or complexity limits; copy a smaller section"});
}

// Null means a miss.
SharedPiece PieceCache::lookup(const PieceKey& key) const {
    const auto hit = pieces_.find(key);
    return hit == pieces_.end() ? nullptr : hit->second;
}

// The pixels are added before the check and stay added after a refusal, so once the budget is
// passed later stores fail too. Storing a key twice would count its pixels twice, which is why
// callers look it up first.
core::Result<SharedPiece> PieceCache::store(PieceKey key, ExportPiece piece) {
    pixels_ += std::uint64_t{piece.image.width} * piece.image.height;
    if (pixels_ > kPiecePixelBudget) return document_too_large();
    auto shared = std::make_shared<const ExportPiece>(std::move(piece));
    pieces_.insert_or_assign(std::move(key), shared);
    return shared;
}

// Works in two passes: the text is laid out in a wide box to measure its line, then drawn in a box
// cut to that measure.
core::Result<SharedPiece> rasterize_text_piece(PieceCache& cache, std::string_view text, float size, PieceStyle style) {
    PieceKey key{std::string(text), size, style, false};
    if (auto hit = cache.lookup(key)) return hit;
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {kTextMargin, kTextMargin}, piece_text_style(size, style));
    object.text = std::string(text);
    object.points = {{kTextMargin, kTextMargin}, {kLayoutWidth + kTextMargin, 4 * size + kTextMargin}};
    float w = 0;
    float h = 0;
    {
        const auto layout = annotation::layout_text_annotation(object);
        if (!layout) return text_failure("文档文字排版失败", "Document text layout failed");
        // More than one line means the text wrapped. The negated comparison also refuses a NaN
        // width.
        if (layout->lines.size() != 1 || !(layout->lines.front().width <= kLayoutWidth)) return document_too_large();
        w = layout->lines.front().width;
        h = std::max(size, layout->height);
    }
    // The surface is 8 pixels larger than the text each way, which takes in the margin: a width of
    // 100.2 gives 109.
    const double surface_w = std::max(std::ceil(static_cast<double>(w) + 8), 1.0);
    const double surface_h = std::ceil(static_cast<double>(h) + 8);
    // These checks must come before the casts to 32 bits, because converting a NaN or an
    // out-of-range value to an integer is undefined.
    if (!(surface_h >= 1) || surface_w > kSurfaceSide || surface_h > kSurfaceSide || surface_w * surface_h > kSurfacePixels)
        return document_too_large();
    // The box leaves one pixel beyond the measured width, and text of no width still gets a box.
    object.points[1] = {std::max(w, 1.0F) + kTextMargin + 1, kTextMargin + h};
    const image::PixelRect surface{0, 0, static_cast<std::uint32_t>(surface_w), static_cast<std::uint32_t>(surface_h)};
    const auto drawn = render::rasterize_rotated_text(object, surface);
    if (!drawn) return text_failure("文档文字绘制失败", "Document text drawing failed");
    // The outer result tells of a failed drawing, the inner one of a drawing that produced no
    // area.
    if (!*drawn) return text_failure("文档文字没有可绘制区域", "Document text has no drawable area");
    auto& [rect, image] = **drawn;
    // Taking the margin off makes the offset relative to the text origin: an image starting at x =
    // 2 gets -1, one pixel left of it.
    ExportPiece piece{std::move(image), w, h, static_cast<float>(rect.x) - kTextMargin, static_cast<float>(rect.y) - kTextMargin};
    return cache.store(std::move(key), std::move(piece));
}

core::Result<SharedPiece> formula_piece(PieceCache& cache, std::string_view source, float size) {
    // The style stays at its default, so a formula in bold text shares its piece with the same
    // formula elsewhere. The flag keeps it apart from plain text with the same characters.
    PieceKey key{std::string(source), size, {}, true};
    if (auto hit = cache.lookup(key)) return hit;
    // The typesetter runs the source through the formula checks itself.
    BRIVANTA_TRY(const auto typeset, formula::typeset_formula(source, false, size));
    BRIVANTA_TRY(auto cropped, crop_formula_image(typeset));
    // The size is read here because the image is moved into the piece below.
    const auto width = static_cast<float>(cropped.width);
    const auto height = static_cast<float>(cropped.height);
    return cache.store(std::move(key), ExportPiece{std::move(cropped), width, height, 0, 0});
}

core::Result<void> split_text_pieces(PieceCache& cache, std::string_view text, float size, PieceStyle style,
                                     float max_width, PieceList& pieces) {
    std::string copy;
    copy.reserve(text.size());
    for (const char c : text) {
        if (c == '\t') copy += "    ";
        else copy += c == '\r' ? '\n' : c;
    }
    std::size_t begin = 0;
    for (bool first = true;; first = false) {
        const std::size_t feed = copy.find('\n', begin);
        const std::string_view part = std::string_view(copy).substr(begin, feed == std::string::npos ? std::string::npos : feed - begin);
        // A null entry goes before each part but the first, so "a\n\nb" gives a, null, null, b,
        // and text ending in a line feed ends in a null.
        if (!first) BRIVANTA_TRY_VOID(append(pieces, nullptr));
        const auto words = plain_word_boundaries(part);
        // Boundaries are offsets including both ends, so neighbours delimit a word and a list of
        // fewer than two yields nothing.
        for (std::size_t w = 0; w + 1 < words.size(); ++w) {
            const auto segment = part.substr(words[w], words[w + 1] - words[w]);
            const auto clusters = ocr::grapheme_boundaries(segment);
            for (std::size_t c = 0; c + 1 < clusters.size(); c += kChunkClusters) {
                // With 70 clusters there are 71 boundaries, and the chunks run 0 to 32, 32 to 64
                // and 64 to 70.
                const std::size_t last = std::min(c + kChunkClusters, clusters.size() - 1);
                BRIVANTA_TRY(auto chunk, rasterize_text_piece(cache, segment.substr(clusters[c], clusters[last] - clusters[c]), size, style));
                // A chunk that is too wide is not placed, but it remains in the cache and its
                // pixels stay counted.
                if (chunk->width <= max_width) {
                    BRIVANTA_TRY_VOID(append(pieces, std::move(chunk)));
                    continue;
                }
                // A cluster wider than the line stays whole; the line flow shrinks it.
                for (std::size_t k = c; k < last; ++k) {
                    BRIVANTA_TRY(auto single, rasterize_text_piece(cache, segment.substr(clusters[k], clusters[k + 1] - clusters[k]), size, style));
                    BRIVANTA_TRY_VOID(append(pieces, std::move(single)));
                }
            }
        }
        if (feed == std::string::npos) return {};
        begin = feed + 1;
    }
}

core::Result<void> flatten_inline_pieces(PieceCache& cache, const std::vector<MarkdownInline>& inlines, float size,
                                         PieceStyle style, float max_width, std::size_t depth, PieceList& pieces) {
    using I = MarkdownInline::Kind;
    // The depth grows by one per nested container, which bounds the recursion.
    if (depth > kPieceDepthLimit) return document_too_large();
    for (const auto& item : inlines) {
        // A fresh copy for each item keeps one item's style from reaching its siblings, while
        // children inherit it: emphasis inside strong is both bold and italic.
        auto inner = style;
        switch (item.kind) {
            case I::Text: BRIVANTA_TRY_VOID(split_text_pieces(cache, item.text, size, style, max_width, pieces)); break;
            case I::Strong: inner.bold = true; break;
            case I::Emphasis: inner.italic = true; break;
            case I::Strikethrough: inner.strikethrough = true; break;
            case I::Link: inner.link = true; break;
            case I::Code:
                inner.code = true;
                BRIVANTA_TRY_VOID(split_text_pieces(cache, item.text, size, inner, max_width, pieces));
                break;
            case I::Math: {
                BRIVANTA_TRY(auto formula, formula_piece(cache, item.text, size));
                pieces.push_back(std::move(formula));
                break;
            }
            case I::SoftBreak: BRIVANTA_TRY_VOID(split_text_pieces(cache, " ", size, style, max_width, pieces)); break;
            case I::HardBreak: pieces.push_back(nullptr); break;
        }
        if (item.kind == I::Strong || item.kind == I::Emphasis || item.kind == I::Strikethrough || item.kind == I::Link)
            BRIVANTA_TRY_VOID(flatten_inline_pieces(cache, item.children, size, inner, max_width, depth + 1, pieces));
        // Formulas and hard breaks are pushed without append, so the limit is checked again after
        // each item.
        if (pieces.size() > kPieceListLimit) return document_too_large();
    }
    return {};
}

}  // namespace brivanta::markdown
