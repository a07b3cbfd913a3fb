#pragma once

#include <string_view>

#include "core/error.hpp"
#include "formula/layout/math_nodes.hpp"

// The LaTeX math parser of the local typesetter: a prepared formula body into atoms. It knows
// the commands of plain formulas (symbols, fractions, roots, scripts, delimiters, operator names,
// font and text commands, spacing, accents) and the math environments (matrices, cases, arrays,
// aligned and gathered rows). Rows and columns written without an environment are set as
// aligned (with "&") or gathered rows.
namespace brivanta::formula {

// How deep groups, arguments and environments may nest in the parser, so that no text drives
// its recursion past the stack.
inline constexpr int kLatexParseDepthLimit = 128;

// The atoms of `body`, or the syntax message for an unknown command, a group or environment that
// does not close, a script without its argument, two superscripts on one atom, or nesting past
// the depth limit.
core::Result<MathList> parse_latex_math(std::string_view body);

}  // namespace brivanta::formula
