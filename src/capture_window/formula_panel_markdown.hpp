#pragma once

#include "capture_view/formula_panel/formula_panel_state.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The formula panel's Markdown preview as elements: paragraphs as wrapping rows of their runs,
// headings, lists, quotes, code, formulas and tables in the theme's colours. Read-only: nothing
// in it reacts to clicks; the panel holding it scrolls it.
namespace brivanta::capture_window {

ui::Element render_markdown_preview(const capture_view::FormulaPanelShown& shown, const theme::ThemePalette& palette);

}  // namespace brivanta::capture_window
