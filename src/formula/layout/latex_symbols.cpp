/*
 * Supplies the parser with what it needs to know about names and characters: which character
 * stands for a command, how it spaces against its neighbours and which face draws it. Named
 * commands come from a fixed table, characters typed directly go through a switch, and operator
 * words such as "sin" have a list of their own. delimiter_character builds on the symbol table and
 * narrows it to what may follow \left or \big. The lookups keep no state, and an unknown name
 * gives an empty optional, leaving the error to the caller.
 */
#include "formula/layout/latex_symbols.hpp"

#include <algorithm>
#include <array>

namespace brivanta::formula {
namespace {

using A = AtomClass;
using F = FaceId;
using K = SymbolKind;

// Each entry gives the name without its backslash, the character, the spacing class and the face;
// entries that leave out the kind take the default of LatexSymbol. The table is searched from the
// top, so for a duplicate name the first entry wins. Several names may share a character and still
// differ: \mid and \vert both draw a bar, but one is a relation and the other an ordinary symbol.
// The kind decides how the parser goes on: an accent reads an argument, and a big operator becomes
// a BigOpNode.
constexpr LatexSymbol kSymbols[] = {
    // Greek, lower case italic, upper case upright as in TeX.
    {"alpha", U'α', A::ord, F::math_italic}, {"beta", U'β', A::ord, F::math_italic},
    {"gamma", U'γ', A::ord, F::math_italic}, {"delta", U'δ', A::ord, F::math_italic},
    {"epsilon", U'ϵ', A::ord, F::math_italic}, {"varepsilon", U'ε', A::ord, F::math_italic},
    {"zeta", U'ζ', A::ord, F::math_italic}, {"eta", U'η', A::ord, F::math_italic},
    {"theta", U'θ', A::ord, F::math_italic}, {"vartheta", U'ϑ', A::ord, F::math_italic},
    {"iota", U'ι', A::ord, F::math_italic}, {"kappa", U'κ', A::ord, F::math_italic},
    {"lambda", U'λ', A::ord, F::math_italic}, {"mu", U'μ', A::ord, F::math_italic},
    {"nu", U'ν', A::ord, F::math_italic}, {"xi", U'ξ', A::ord, F::math_italic},
    {"pi", U'π', A::ord, F::math_italic}, {"varpi", U'ϖ', A::ord, F::math_italic},
    {"rho", U'ρ', A::ord, F::math_italic}, {"varrho", U'ϱ', A::ord, F::math_italic},
    {"sigma", U'σ', A::ord, F::math_italic}, {"varsigma", U'ς', A::ord, F::math_italic},
    {"tau", U'τ', A::ord, F::math_italic}, {"upsilon", U'υ', A::ord, F::math_italic},
    {"phi", U'ϕ', A::ord, F::math_italic}, {"varphi", U'φ', A::ord, F::math_italic},
    {"chi", U'χ', A::ord, F::math_italic}, {"psi", U'ψ', A::ord, F::math_italic},
    {"omega", U'ω', A::ord, F::math_italic},
    {"Gamma", U'Γ', A::ord, F::main}, {"Delta", U'Δ', A::ord, F::main}, {"Theta", U'Θ', A::ord, F::main},
    {"Lambda", U'Λ', A::ord, F::main}, {"Xi", U'Ξ', A::ord, F::main}, {"Pi", U'Π', A::ord, F::main},
    {"Sigma", U'Σ', A::ord, F::main}, {"Upsilon", U'Υ', A::ord, F::main}, {"Phi", U'Φ', A::ord, F::main},
    {"Psi", U'Ψ', A::ord, F::main}, {"Omega", U'Ω', A::ord, F::main},
    // Ordinary symbols.
    {"infty", U'∞', A::ord, F::main}, {"partial", U'∂', A::ord, F::main}, {"nabla", U'∇', A::ord, F::main},
    {"forall", U'∀', A::ord, F::main}, {"exists", U'∃', A::ord, F::main}, {"emptyset", U'∅', A::ord, F::main},
    {"varnothing", U'∅', A::ord, F::ams}, {"hbar", U'ℏ', A::ord, F::main}, {"ell", U'ℓ', A::ord, F::main},
    {"prime", U'′', A::ord, F::main}, {"angle", U'∠', A::ord, F::main}, {"triangle", U'△', A::ord, F::main},
    {"neg", U'¬', A::ord, F::main}, {"lnot", U'¬', A::ord, F::main}, {"aleph", U'ℵ', A::ord, F::main},
    {"Re", U'ℜ', A::ord, F::main}, {"Im", U'ℑ', A::ord, F::main}, {"wp", U'℘', A::ord, F::main},
    {"imath", U'ı', A::ord, F::math_italic}, {"jmath", U'ȷ', A::ord, F::math_italic},
    {"ldots", U'…', A::inner, F::main}, {"dots", U'…', A::inner, F::main}, {"cdots", U'⋯', A::inner, F::main},
    {"vdots", U'⋮', A::ord, F::main}, {"ddots", U'⋱', A::inner, F::main},
    {"%", U'%', A::ord, F::main}, {"$", U'$', A::ord, F::main}, {"#", U'#', A::ord, F::main},
    {"&", U'&', A::ord, F::main}, {"_", U'_', A::ord, F::main}, {"backslash", U'\\', A::ord, F::main},
    {"degree", U'°', A::ord, F::main}, {"circ", U'∘', A::bin, F::main},
    {"colon", U':', A::punct, F::main}, {"vert", U'|', A::ord, F::main}, {"Vert", U'‖', A::ord, F::main},
    {"|", U'‖', A::ord, F::main}, {"mid", U'∣', A::rel, F::main}, {"parallel", U'∥', A::rel, F::main},
    // Binary operators.
    {"pm", U'±', A::bin, F::main}, {"mp", U'∓', A::bin, F::main}, {"times", U'×', A::bin, F::main},
    {"div", U'÷', A::bin, F::main}, {"cdot", U'⋅', A::bin, F::main}, {"ast", U'∗', A::bin, F::main},
    {"bullet", U'∙', A::bin, F::main}, {"cup", U'∪', A::bin, F::main}, {"cap", U'∩', A::bin, F::main},
    {"wedge", U'∧', A::bin, F::main}, {"land", U'∧', A::bin, F::main}, {"vee", U'∨', A::bin, F::main},
    {"lor", U'∨', A::bin, F::main}, {"setminus", U'∖', A::bin, F::main}, {"oplus", U'⊕', A::bin, F::main},
    {"ominus", U'⊖', A::bin, F::main}, {"otimes", U'⊗', A::bin, F::main}, {"odot", U'⊙', A::bin, F::main},
    {"star", U'⋆', A::bin, F::main}, {"diamond", U'⋄', A::bin, F::main},
    // Relations and arrows.
    {"leq", U'≤', A::rel, F::main}, {"le", U'≤', A::rel, F::main}, {"geq", U'≥', A::rel, F::main},
    {"ge", U'≥', A::rel, F::main}, {"neq", U'≠', A::rel, F::main}, {"ne", U'≠', A::rel, F::main},
    {"leqslant", U'⩽', A::rel, F::ams}, {"geqslant", U'⩾', A::rel, F::ams},
    {"approx", U'≈', A::rel, F::main}, {"equiv", U'≡', A::rel, F::main}, {"sim", U'∼', A::rel, F::main},
    {"simeq", U'≃', A::rel, F::main}, {"cong", U'≅', A::rel, F::main}, {"propto", U'∝', A::rel, F::main},
    {"ll", U'≪', A::rel, F::main}, {"gg", U'≫', A::rel, F::main}, {"prec", U'≺', A::rel, F::main},
    {"succ", U'≻', A::rel, F::main}, {"perp", U'⊥', A::rel, F::main},
    {"in", U'∈', A::rel, F::main}, {"ni", U'∋', A::rel, F::main}, {"notin", U'∉', A::rel, F::main},
    {"subset", U'⊂', A::rel, F::main}, {"supset", U'⊃', A::rel, F::main},
    {"subseteq", U'⊆', A::rel, F::main}, {"supseteq", U'⊇', A::rel, F::main},
    {"to", U'→', A::rel, F::main}, {"rightarrow", U'→', A::rel, F::main}, {"leftarrow", U'←', A::rel, F::main},
    {"gets", U'←', A::rel, F::main}, {"leftrightarrow", U'↔', A::rel, F::main},
    {"Rightarrow", U'⇒', A::rel, F::main}, {"Leftarrow", U'⇐', A::rel, F::main},
    {"Leftrightarrow", U'⇔', A::rel, F::main}, {"implies", U'⟹', A::rel, F::main},
    {"iff", U'⟺', A::rel, F::main}, {"mapsto", U'↦', A::rel, F::main},
    {"longrightarrow", U'⟶', A::rel, F::main}, {"longleftarrow", U'⟵', A::rel, F::main},
    {"uparrow", U'↑', A::rel, F::main}, {"downarrow", U'↓', A::rel, F::main},
    // Big operators.
    {"sum", U'∑', A::op, F::size1, K::big_op}, {"prod", U'∏', A::op, F::size1, K::big_op},
    {"coprod", U'∐', A::op, F::size1, K::big_op}, {"bigcup", U'⋃', A::op, F::size1, K::big_op},
    {"bigcap", U'⋂', A::op, F::size1, K::big_op}, {"bigvee", U'⋁', A::op, F::size1, K::big_op},
    {"bigwedge", U'⋀', A::op, F::size1, K::big_op}, {"bigoplus", U'⨁', A::op, F::size1, K::big_op},
    {"bigotimes", U'⨂', A::op, F::size1, K::big_op}, {"bigodot", U'⨀', A::op, F::size1, K::big_op},
    {"int", U'∫', A::op, F::size1, K::big_op_no_limits}, {"iint", U'∬', A::op, F::size1, K::big_op_no_limits},
    {"iiint", U'∭', A::op, F::size1, K::big_op_no_limits}, {"oint", U'∮', A::op, F::size1, K::big_op_no_limits},
    // Accents.
    {"hat", U'ˆ', A::ord, F::main, K::accent}, {"widehat", U'ˆ', A::ord, F::main, K::accent},
    {"tilde", U'˜', A::ord, F::main, K::accent}, {"widetilde", U'˜', A::ord, F::main, K::accent},
    {"bar", U'ˉ', A::ord, F::main, K::accent}, {"vec", U'⃗', A::ord, F::main, K::accent},
    {"dot", U'˙', A::ord, F::main, K::accent}, {"ddot", U'¨', A::ord, F::main, K::accent},
    {"breve", U'˘', A::ord, F::main, K::accent}, {"check", U'ˇ', A::ord, F::main, K::accent},
    {"acute", U'ˊ', A::ord, F::main, K::accent}, {"grave", U'ˋ', A::ord, F::main, K::accent},
    // Delimiters by name.
    {"{", U'{', A::open, F::main, K::delimiter}, {"}", U'}', A::close, F::main, K::delimiter},
    {"lbrace", U'{', A::open, F::main, K::delimiter}, {"rbrace", U'}', A::close, F::main, K::delimiter},
    {"langle", U'⟨', A::open, F::main, K::delimiter}, {"rangle", U'⟩', A::close, F::main, K::delimiter},
    {"lfloor", U'⌊', A::open, F::main, K::delimiter}, {"rfloor", U'⌋', A::close, F::main, K::delimiter},
    {"lceil", U'⌈', A::open, F::main, K::delimiter}, {"rceil", U'⌉', A::close, F::main, K::delimiter},
    {"lvert", U'|', A::open, F::main, K::delimiter}, {"rvert", U'|', A::close, F::main, K::delimiter},
    {"lVert", U'‖', A::open, F::main, K::delimiter}, {"rVert", U'‖', A::close, F::main, K::delimiter},
    {"lbrack", U'[', A::open, F::main, K::delimiter}, {"rbrack", U']', A::close, F::main, K::delimiter},
};

// Words set as operators, with true where scripts go above and below as limits, as in "lim", and
// false where they stay at the side, as in "sin". The array size has to match the list: a larger
// number would pad it with nameless entries, a smaller one does not compile.
constexpr std::array<std::pair<std::string_view, bool>, 37> kOperatorNames{{
    {"sin", false}, {"cos", false}, {"tan", false}, {"cot", false}, {"sec", false}, {"csc", false},
    {"arcsin", false}, {"arccos", false}, {"arctan", false}, {"sinh", false}, {"cosh", false},
    {"tanh", false}, {"coth", false}, {"log", false}, {"ln", false}, {"lg", false}, {"exp", false},
    {"arg", false}, {"deg", false}, {"dim", false}, {"hom", false}, {"ker", false}, {"lim", true},
    {"liminf", true}, {"limsup", true}, {"max", true}, {"min", true}, {"sup", true}, {"inf", true},
    {"det", true}, {"gcd", true}, {"Pr", true}, {"argmax", true}, {"argmin", true}, {"sgn", false},
    {"tr", false}, {"rank", false},
}};

}  // namespace

// A linear search by exact, case-sensitive name, so "pi" and "Pi" are different letters. The entry
// is returned by value, and its name still points into the constant table.
std::optional<LatexSymbol> find_latex_symbol(std::string_view name) {
    for (const auto& entry : kSymbols)
        if (entry.name == name) return entry;
    return std::nullopt;
}

// Maps a whole token, backslash included, to the character of a delimiter. An empty optional means
// the token cannot be one, while a contained zero is a valid answer: the invisible side in "\left.
// x \right|".
std::optional<char32_t> delimiter_character(std::string_view token) {
    if (token == ".") return char32_t{0};
    if (token.size() == 1 && std::string_view("()[]|/<>").find(token[0]) != std::string_view::npos) {
        // As delimiters the comparison signs stand for angle brackets, so "\left<" gives the same
        // character as "\left\langle".
        if (token[0] == '<') return U'⟨';
        if (token[0] == '>') return U'⟩';
        return static_cast<char32_t>(token[0]);
    }
    if (!token.starts_with('\\')) return std::nullopt;
    const auto entry = find_latex_symbol(token.substr(1));
    if (!entry) return std::nullopt;
    // Besides the entries marked as delimiters, a few ordinary symbols and relations may serve as
    // one. They are listed by name because their own kind and class must stay as they are for use
    // outside \left and \right. A symbol such as \alpha is found in the table but refused here.
    if (entry->kind == SymbolKind::delimiter || entry->name == "vert" || entry->name == "Vert" || entry->name == "|" ||
        entry->name == "backslash" || entry->name == "uparrow" || entry->name == "downarrow")
        return entry->character;
    return std::nullopt;
}

// Classifies a character typed directly rather than by command. The name is left empty, and every
// character gets an answer, so unlisted ones are ordinary symbols in the main face.
LatexSymbol plain_math_character(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return {{}, c, A::ord, F::math_italic};
    // Only lower-case Greek is italic. Capitals such as Γ reach the default case and stand
    // upright, which agrees with the table entry for \Gamma.
    if (c >= U'α' && c <= U'ω') return {{}, c, A::ord, F::math_italic};
    switch (c) {
    case '+':
        return {{}, c, A::bin, F::main};
    case '-':
        // A typed hyphen becomes the true minus sign, which differs from the hyphen in code point
        // and shape.
        return {{}, U'−', A::bin, F::main};
    case '*':
        // The same character as \ast, so "a*b" and "a \ast b" come out alike.
        return {{}, U'∗', A::bin, F::main};
    case '=':
    case '<':
    case '>':
    // A typed colon is a relation, as in a ratio; \colon in the table is the punctuation form, as
    // in "f\colon A \to B".
    case ':':
        return {{}, c, A::rel, F::main};
    case ',':
    case ';':
        return {{}, c, A::punct, F::main};
    case '(':
    case '[':
        return {{}, c, A::open, F::main};
    case ')':
    case ']':
    // These two follow what they belong to, so "n!" is spaced as if a bracket closed after the n.
    case '!':
    case '?':
        return {{}, c, A::close, F::main};
    // Digits, the full stop, "/" and "|" end here, as do characters of other scripts.
    default:
        return {{}, c, A::ord, F::main};
    }
}

// Gives three answers: no value when the word is not an operator name, otherwise whether its
// scripts are set as limits. Callers must test for a value first, since a contained false still
// means the name was found.
std::optional<bool> operator_name_limits(std::string_view name) {
    const auto found = std::find_if(kOperatorNames.begin(), kOperatorNames.end(),
                                    [name](const auto& entry) { return entry.first == name; });
    if (found == kOperatorNames.end()) return std::nullopt;
    return found->second;
}

}  // namespace brivanta::formula
