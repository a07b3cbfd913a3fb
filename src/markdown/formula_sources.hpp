#pragma once

#include <optional>
#include <string>
#include <vector>

#include "markdown/markdown_document.hpp"

// The formulas of a Markdown document as the formula panel copies them.
namespace brivanta::markdown {

// The LaTeX of every math block and inline formula in document order, looking inside lists,
// quotes, table cells, emphasis, strikethrough and links; code contributes nothing.
std::vector<std::string> collect_formula_sources(const MarkdownDocument& document);

// None for no formula, the one formula alone, several parted by a blank line.
std::optional<std::string> join_formula_sources(const std::vector<std::string>& sources);

}  // namespace brivanta::markdown
