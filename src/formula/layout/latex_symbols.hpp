#pragma once

#include <optional>
#include <string_view>

#include "formula/layout/math_nodes.hpp"

// The commands that stand for one character: letters, operators, relations, arrows, delimiters,
// big operators and accents, each with its atom class and face.
namespace brivanta::formula {

enum class SymbolKind : std::uint8_t { symbol, big_op, big_op_no_limits, accent, delimiter };

struct LatexSymbol {
    std::string_view name;
    char32_t character = 0;
    AtomClass atom = AtomClass::ord;
    FaceId face = FaceId::main;
    SymbolKind kind = SymbolKind::symbol;
};

// The entry of a command name (without its backslash).
std::optional<LatexSymbol> find_latex_symbol(std::string_view name);

// The character a delimiter token stands for: "(" itself, "\{" a brace, "." none (0); none when
// the token is no delimiter.
std::optional<char32_t> delimiter_character(std::string_view token);

// The atom class and face of a character written as itself in math.
LatexSymbol plain_math_character(char32_t character);

// Operator names set upright (\sin, \lim …), and whether their scripts go above and below in
// display style.
std::optional<bool> operator_name_limits(std::string_view name);

}  // namespace brivanta::formula
