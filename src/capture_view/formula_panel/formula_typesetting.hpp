#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "markdown/formula_preview.hpp"

// The local typesetting of the formula panel's source, off the UI thread: the preview of the
// source, the LaTeX of its formula for copying and a picture of the whole source. A source that
// is one formula (bare, or between one pair of math delimiters) is typeset; any other Markdown
// text is answered with the message that its preview is not built yet.
namespace brivanta::capture_view {

// The preview of one source: the formula drawn for the panel, the notes that keep it from being
// copied, and the images it holds.
struct FormulaPanelPreview {
    std::string source;
    bool dark = false;
    markdown::FormulaPreview formula;
    std::vector<std::string> notes;
    std::vector<std::shared_ptr<const image::BgraImage>> images;
};

struct FormulaTypesetOutput {
    // The preview, or the message of a source that could not be read.
    std::variant<FormulaPanelPreview, core::BilingualText> preview;
    std::optional<std::string> latex;
    // No picture, the message of one that failed, or the picture.
    std::variant<std::monostate, core::BilingualText, image::BgraImage> image;
};

// The panel's preview size and the copied picture's, in pixels to the em.
inline constexpr float kFormulaPanelFontSize = 17.0f;
inline constexpr float kFormulaPanelFormulaScale = 1.15f;
inline constexpr float kFormulaPictureFontSize = 26.0f;

// A text that is a formula without delimiters: one paragraph whose trimmed text starts with a
// command, or is ASCII with no run of three letters outside command names and holds one of
// `=+-*/_^<>(){}\`, or is one or two ASCII letters or digits.
bool is_bare_formula(std::string_view text);

FormulaTypesetOutput run_formula_typesetting(const std::string& text, bool dark);

}  // namespace brivanta::capture_view
