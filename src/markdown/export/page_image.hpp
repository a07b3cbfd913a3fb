#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "markdown/markdown_document.hpp"

// A Markdown document as one picture: black on opaque white, `page_width` wide (wider when a
// table needs it) with a 20-pixel margin. A document of one formula alone is that formula
// typeset, without page or margin.
namespace brivanta::markdown {

// Refused: a width outside 160 … 4096 or a font size outside 10 … 64, a source over 256 KiB, a
// document with review notes (the first is quoted), and anything over the export's limits.
core::Result<image::BgraImage> render_markdown_image(const MarkdownDocument& document, std::uint32_t page_width,
                                                     float font_size);

// Whether a page may be made: each side 1 … 8192 and at most 24,000,000 pixels.
bool check_export_canvas(std::uint32_t width, std::uint32_t height);

}  // namespace brivanta::markdown
