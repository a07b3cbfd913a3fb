#include "capture_view/formula_panel/formula_typesetting.hpp"

#include "formula/formula_layout.hpp"
#include "formula/latex_checks.hpp"
#include "markdown/formula_sources.hpp"
#include "markdown/markdown_document.hpp"

namespace brivanta::capture_view {
namespace {

// The formula of a document that is nothing but one formula, on its own line or in a paragraph.
std::optional<std::string> sole_formula(const markdown::MarkdownDocument& document) {
    if (document.blocks.size() != 1) return std::nullopt;
    const auto& block = document.blocks.front();
    if (block.kind == markdown::MarkdownBlock::Kind::MathBlock) return block.latex;
    if (block.kind == markdown::MarkdownBlock::Kind::Paragraph && block.inlines.size() == 1 &&
        block.inlines.front().kind == markdown::MarkdownInline::Kind::Math)
        return block.inlines.front().text;
    return std::nullopt;
}

}  // namespace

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
    if (const auto formula = sole_formula(*document); formula && preview.notes.empty()) {
        const auto latex = formula::prepare_formula_latex(*formula);
        auto picture = latex ? formula::typeset_formula(*latex, false, kFormulaPictureFontSize) : core::Result<image::BgraImage>(latex.error());
        if (picture) output.image = std::move(*picture);
        else output.image = picture.error().message();
    }
    output.preview = std::move(preview);
    return output;
}

}  // namespace brivanta::capture_view
