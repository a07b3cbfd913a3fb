/*
 * Turns the source text into what the panel shows and copies. One parsed document feeds the
 * preview, the LaTeX and the picture, so the three agree with each other. A source that cannot be
 * parsed yields its message alone, with no LaTeX and no picture.
 */
#include "capture_view/formula_panel/formula_typesetting.hpp"

#include "markdown/export/page_image.hpp"
#include "markdown/formula_sources.hpp"
#include "markdown/markdown_document.hpp"

namespace brivanta::capture_view {

FormulaTypesetOutput run_formula_typesetting(const std::string& text, bool dark) {
    FormulaTypesetOutput output;
    auto document = markdown::parse_markdown_document(text, true);
    if (!document) {
        output.preview = document.error().message();
        return output;
    }
    auto preview = markdown::build_markdown_preview(*document, dark, kFormulaPanelFontSize);
    output.latex = markdown::join_formula_sources(markdown::collect_formula_sources(*document));
    // A picture only of a preview without notes: the copy is always the light look.
    if (preview.notes.empty()) {
        auto picture = markdown::render_markdown_image(*document, kFormulaPicturePageWidth, kFormulaPictureFontSize);
        // A failed picture becomes a message in its own slot, so the preview and LaTeX remain
        // usable.
        if (picture) output.image = std::move(*picture);
        else output.image = picture.error().message();
    }
    output.preview = std::move(preview);
    return output;
}

}  // namespace brivanta::capture_view
