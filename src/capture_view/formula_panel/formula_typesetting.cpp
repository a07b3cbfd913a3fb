#include "capture_view/formula_panel/formula_typesetting.hpp"

#include <algorithm>

#include "formula/formula_layout.hpp"
#include "formula/latex_checks.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::capture_view {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Pure ASCII without a run of three letters outside command names.
bool ascii_without_words(std::string_view text) {
    std::size_t run = 0;
    bool in_command = false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (c == '\\') {
            in_command = true;
            run = 0;
            continue;
        }
        if (!is_ascii_letter(c)) {
            in_command = false;
            run = 0;
            continue;
        }
        if (!in_command && ++run >= 3) return false;
    }
    return true;
}

// One formula between one pair of delimiters around the whole text.
bool is_delimited_formula(std::string_view trimmed) {
    return trimmed.starts_with('$') || trimmed.starts_with("\\[") || trimmed.starts_with("\\(");
}

}  // namespace

bool is_bare_formula(std::string_view text) {
    const auto trimmed = settings::trim_unicode(text);
    // More than one paragraph is never one formula.
    if (trimmed.empty() || trimmed.find("\n\n") != std::string_view::npos ||
        trimmed.find("\r\n\r\n") != std::string_view::npos)
        return false;
    if (trimmed.size() >= 2 && trimmed[0] == '\\' && is_ascii_letter(trimmed[1])) return true;
    if (!ascii_without_words(trimmed)) return false;
    if (trimmed.find_first_of("=+-*/_^<>(){}\\") != std::string_view::npos) return true;
    return trimmed.size() <= 2 && std::all_of(trimmed.begin(), trimmed.end(),
                                              [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); });
}

FormulaTypesetOutput run_formula_typesetting(const std::string& text, bool dark) {
    FormulaTypesetOutput output;
    const auto trimmed = settings::trim_unicode(text);
    const auto prepared = formula::prepare_formula_latex(trimmed);
    if (!is_bare_formula(trimmed) && !(is_delimited_formula(trimmed) && prepared)) {
        output.preview = core::BilingualText{"此功能尚未构建", "This feature is not built yet"};
        return output;
    }
    markdown::FormulaPreviews formulas(dark);
    FormulaPanelPreview preview;
    preview.source = text;
    preview.dark = dark;
    preview.formula = formulas.preview(trimmed, kFormulaPanelFontSize * kFormulaPanelFormulaScale);
    preview.notes = formulas.notes();
    preview.images = formulas.images();
    if (prepared) output.latex = *prepared;
    // A picture only of a preview without notes: the copy is always the light look.
    if (preview.notes.empty()) {
        if (auto picture = formula::typeset_formula(trimmed, false, kFormulaPictureFontSize)) {
            output.image = std::move(*picture);
        } else {
            output.image = picture.error().message();
        }
    }
    output.preview = std::move(preview);
    return output;
}

}  // namespace brivanta::capture_view
