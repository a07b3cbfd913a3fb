#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "markdown/markdown_preview.hpp"

// The local typesetting of the formula panel's source, off the UI thread: the Markdown preview of
// the source (a bare formula counts as one), the LaTeX of its formulas for copying and a picture
// for copying: the formula typeset alone, or the whole source as a Markdown page.
namespace brivanta::capture_view {

struct FormulaTypesetOutput {
    // The preview, or the message of a source that could not be read.
    std::variant<markdown::MarkdownPreview, core::BilingualText> preview;
    std::optional<std::string> latex;
    // No picture, the message of one that failed, or the picture.
    std::variant<std::monostate, core::BilingualText, image::BgraImage> image;
};

// The panel's preview size and the copied picture's, in pixels to the em.
inline constexpr float kFormulaPanelFontSize = 17.0f;
inline constexpr float kFormulaPictureFontSize = 26.0f;
// The copied picture's page width when the source is more than one formula.
inline constexpr std::uint32_t kFormulaPicturePageWidth = 720;

FormulaTypesetOutput run_formula_typesetting(const std::string& text, bool dark);

}  // namespace brivanta::capture_view
