#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the LaTeX parser makes of a formula: a list of atoms, each with its class (which decides
// the spacing between neighbours) and its content.
namespace brivanta::formula {

enum class AtomClass : std::uint8_t { ord, op, bin, rel, open, close, punct, inner };

// The faces a character can be set in.
enum class FaceId : std::uint8_t {
    main,
    main_bold,
    main_italic,
    main_bold_italic,
    math_italic,
    math_bold_italic,
    ams,
    caligraphic,
    fraktur,
    script,
    sans,
    typewriter,
    size1,
    size2,
    size3,
    size4,
};
inline constexpr std::size_t kFaceCount = 16;

enum class MathStyle : std::uint8_t { display, text, script, scriptscript };

struct MathNode;
using MathList = std::vector<MathNode>;

// One character; `text` ones come from text commands and keep their face's upright shape.
struct SymbolNode {
    char32_t character = 0;
    FaceId face = FaceId::main;
    bool text = false;
};
struct GroupNode {
    MathList body;
};
// A nucleus (none or one node) with its scripts; `limits` places them above and below.
struct ScriptsNode {
    MathList base;
    std::optional<MathList> sup;
    std::optional<MathList> sub;
};
struct FractionNode {
    MathList numerator;
    MathList denominator;
    bool bar = true;
    std::optional<MathStyle> style;  // \dfrac and \tfrac
    char32_t left = 0;               // \binom's parentheses
    char32_t right = 0;
};
struct RadicalNode {
    MathList body;
    MathList index;
};
// \left … \right; a zero delimiter is the empty one (".").
struct DelimitedNode {
    char32_t left = 0;
    char32_t right = 0;
    MathList body;
};
// \big … \Bigg: a delimiter of a fixed size, 1 to 4.
struct SizedDelimiterNode {
    char32_t character = 0;
    int size = 1;
};
struct BigOpNode {
    char32_t character = 0;
    bool limits = true;  // scripts above and below in display style
};
struct OpNameNode {
    std::string name;  // UTF-8, set upright
    bool limits = false;
};
// A space, in em of the style it stands in.
struct SpaceNode {
    double em = 0;
};
struct AccentNode {
    char32_t accent = 0;
    MathList body;
};
struct LineNode {
    MathList body;
    bool over = true;
};
struct StyleNode {
    MathStyle style = MathStyle::text;
    MathList body;
};
struct ArrayNode {
    std::vector<std::vector<MathList>> rows;
    std::string columns;  // one of 'l', 'c', 'r' a column; the last repeats
    double column_gap = 1.0;
    bool pair_gaps = false;  // aligned columns: no gap inside an r-l pair, 1 em between pairs
    bool jot = false;        // 0.3 em more between rows
    std::optional<MathStyle> cell_style;
    char32_t left = 0;
    char32_t right = 0;
};

struct MathNode {
    AtomClass atom = AtomClass::ord;
    std::variant<SymbolNode, GroupNode, ScriptsNode, FractionNode, RadicalNode, DelimitedNode, SizedDelimiterNode,
                 BigOpNode, OpNameNode, SpaceNode, AccentNode, LineNode, StyleNode, ArrayNode>
        value;
};

}  // namespace brivanta::formula
