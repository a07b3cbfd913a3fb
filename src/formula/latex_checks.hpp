#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.hpp"

// The gate every formula passes before local typesetting: its wrappers removed, plain
// mathematics only, balanced, and CJK text outside braces set as text.
namespace brivanta::formula {

// The LaTeX body to lay out, or the message of the first check it fails: too long, delimiters
// incomplete or mixed, empty, unbalanced, unescaped delimiters, non-mathematical commands,
// non-math environments, or a brace label on blank spacing.
core::Result<std::string> prepare_formula_latex(std::string_view source);

// The command name after the backslash at `at`: the longest run of letters, else the one
// character after it, else empty at the end of the text; and the position after it.
std::pair<std::string_view, std::size_t> read_latex_command_name(std::string_view text, std::size_t at);

// The content of the braced argument at `at` (after white space) and the position after its
// closing brace; none without an opening brace or when the text ends first.
std::optional<std::pair<std::string_view, std::size_t>> read_braced_argument(std::string_view text, std::size_t at);

// Whether a brace's base holds nothing visible: white space, braces, "~" and spacing commands.
bool is_blank_brace_base(std::string_view content);

bool is_math_environment(std::string_view name);

}  // namespace brivanta::formula
