/*
 * Paints a parsed document onto a single opaque bitmap. The request is checked first, and a
 * document that is one formula alone goes straight to the formula typesetter. Otherwise the block
 * layout returns items in coordinates that start at the content's top left corner. Its size plus
 * the margins gives the page size, which must pass the canvas check before pixels are allocated.
 * The items are then drawn in layout order, so later ones paint over earlier ones.
 */
#include "markdown/export/page_image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "annotation/object.hpp"
#include "formula/formula_layout.hpp"
#include "markdown/export/page_layout.hpp"
#include "render/raster.hpp"

namespace brivanta::markdown {
namespace {

constexpr std::uint32_t kMargin = 20;
constexpr std::uint32_t kPageSide = 8'192;
// This limit bites before the side limit does: a page 8192 wide can be at most 2929 high.
constexpr std::uint64_t kPagePixels = 24'000'000;

// The formula of a document that holds nothing else at its top level: a display formula, or
// inline ones in paragraphs with only blank text and line breaks around them. None when there is
// anything else, or a second formula.
std::optional<std::string> only_formula(const MarkdownDocument& document) {
    using B = MarkdownBlock::Kind;
    using I = MarkdownInline::Kind;
    std::optional<std::string> found;
    // Keeps the first formula and answers false for a second, which makes the caller give up on
    // the shortcut.
    const auto take = [&](const std::string& formula) {
        if (found) return false;
        found = formula;
        return true;
    };
    for (const auto& block : document.blocks) {
        if (block.kind == B::MathBlock) {
            if (!take(block.latex)) return std::nullopt;
            continue;
        }
        if (block.kind != B::Paragraph) return std::nullopt;
        for (const auto& item : block.inlines) {
            if (item.kind == I::SoftBreak || item.kind == I::HardBreak) continue;
            if (item.kind == I::Math) {
                if (!take(item.text)) return std::nullopt;
            } else if (item.kind != I::Text || !annotation::text_is_blank(item.text)) {
                return std::nullopt;
            }
        }
    }
    // Still empty for a document without blocks, which then becomes a blank page of margins, 40
    // pixels high.
    return found;
}

std::uint32_t saturate(double value) {
    // Written as a negation so that NaN gives 0 as well. Converting NaN or an out-of-range double
    // to an integer is undefined, so both ends are handled before the cast.
    if (!(value > 0)) return 0;
    return value >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : static_cast<std::uint32_t>(value);
}

// A page coordinate from a layout one: the margin added, rounded, negative ones held at 0.
std::uint32_t page_coordinate(float at) { return saturate(std::round(static_cast<double>(at) + kMargin)); }

void draw_rectangle(image::BgraImage& page, const LayoutItem& item) {
    const std::uint32_t x = page_coordinate(item.x);
    const std::uint32_t y = page_coordinate(item.y);
    const std::uint32_t w = std::max<std::uint32_t>(saturate(std::ceil(item.width)), 1);
    const std::uint32_t h = std::max<std::uint32_t>(saturate(std::ceil(item.height)), 1);
    // Must come before the subtractions below, which would wrap around for a start beyond the
    // page. A rectangle that begins inside is cut off at the edge.
    if (x >= page.width || y >= page.height) return;
    const std::uint32_t right = x + std::min(w, page.width - x);
    const std::uint32_t bottom = y + std::min(h, page.height - y);
    for (std::uint32_t row = y; row < bottom; ++row) {
        auto* pixel = page.pixels.data() + (std::size_t{row} * page.width + x) * 4;
        for (std::uint32_t column = x; column < right; ++column, pixel += 4) {
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = 255;
        }
    }
}

void draw_piece(image::BgraImage& page, const LayoutItem& item) {
    // Rectangles carry a null piece, so the caller has to choose by kind before coming here.
    const auto& piece = *item.piece;
    // The offset is added before rounding, so position and offset are rounded once together: 10.4
    // + 0.3 + 20 gives 31.
    const image::PixelRect source{page_coordinate(item.x + piece.offset_x), page_coordinate(item.y + piece.offset_y),
                                  piece.image.width, piece.image.height};
    render::blit_bgra_region(page, {0, 0, page.width, page.height}, piece.image, source);
}

}  // namespace

bool check_export_canvas(std::uint32_t width, std::uint32_t height) {
    return width >= 1 && height >= 1 && width <= kPageSide && height <= kPageSide &&
           std::uint64_t{width} * height <= kPagePixels;
}

core::Result<image::BgraImage> render_markdown_image(const MarkdownDocument& document, std::uint32_t page_width,
                                                     float font_size) {
    // The finiteness test is needed for NaN, which passes both range comparisons.
    if (page_width < 160 || page_width > 4096 || !std::isfinite(font_size) || font_size < 10 || font_size > 64)
        return core::Error::bad_input({"文档导出宽度或字号无效", "Invalid document export width or font size"});
    if (document.source.size() > kMarkdownSourceLimit) return document_too_large();
    if (!document.notes.empty()) {
        const std::string& note = document.notes.front().message;
        return core::Error::bad_input({"文档待校正：" + note, "Document needs correction: " + note});
    }
    if (const auto formula = only_formula(document)) return formula::typeset_formula(*formula, false, font_size);
    PieceCache cache;
    BRIVANTA_TRY(const auto layout, layout_markdown_blocks(cache, document.blocks, static_cast<float>(page_width - 2 * kMargin),
                                                           font_size, 0));
    const double content_width = std::isnan(layout.width) ? 0.0 : std::ceil(static_cast<double>(layout.width) + 2 * kMargin);
    // The requested width is a minimum. With 800 requested, a table laid out 901 wide makes the
    // page 941 wide.
    const std::uint32_t width = std::max(page_width, saturate(content_width));
    const std::uint32_t height = std::max<std::uint32_t>(saturate(std::ceil(static_cast<double>(layout.height) + 2 * kMargin)), 1);
    // Has to precede the allocation: it holds the buffer to 96,000,000 bytes.
    if (!check_export_canvas(width, height) || layout.items.size() > kLayoutItemLimit) return document_too_large();
    image::BgraImage page;
    page.width = width;
    page.height = height;
    page.pixels.assign(std::size_t{width} * height * 4, 255);
    for (const auto& item : layout.items) {
        if (item.kind == LayoutItem::Kind::Rectangle) draw_rectangle(page, item);
        else draw_piece(page, item);
    }
    return page;
}

}  // namespace brivanta::markdown
