/*
 * Reads a math body from left to right by recursive descent and builds a tree of atoms, with no
 * separate token step. parse_list collects atoms until something closes the list and leaves the
 * reason in stop_, which its callers compare with the ending they need. parse_atom chooses between
 * a group, a command and a single character, and commands read their own arguments, which leads
 * back into parse_list. Position, depth, font and bracket mode are members shared by all levels,
 * so a command that changes font or bracket mode for its argument puts the outer value back. The
 * first error ends the whole parse.
 */
#include "formula/layout/latex_parser.hpp"

#include <algorithm>
#include <cctype>

#include "formula/layout/latex_symbols.hpp"
#include "formula/layout/typeset_errors.hpp"
#include "formula/latex_checks.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::formula {
namespace {

core::Error syntax() { return formula_syntax_error(); }

// Where a list of atoms ended.
enum class Stop : std::uint8_t { end, close_brace, close_bracket, right, end_environment, ampersand, new_row };

// How the rows and cells of one environment are set; environment() copies these values into the
// ArrayNode it builds.
struct Environment {
    std::string_view name;
    // Alignment letters passed on to the node. When empty, environment() collects them from the
    // braced argument instead, so such an entry also needs column_argument.
    std::string_view columns;
    double column_gap;
    bool pair_gaps;
    bool jot;
    // Set where the environment forces a style on its cells: display for aligned and gathered
    // rows, script for smallmatrix and subarray.
    std::optional<MathStyle> cell_style;
    // Zero means no delimiter on that side, so cases has a brace on the left and nothing on the
    // right.
    char32_t left;
    char32_t right;
    // Whether a braced argument follows the name. For array and subarray it holds the column
    // letters; for alignat and its relatives it is read past and not used.
    bool column_argument;
};

// Looked up by exact name, so a starred form needs its own entry. The fields are positional: a new
// member in Environment shifts the meaning of the values after it.
constexpr Environment kEnvironments[] = {
    {"matrix", "c", 1.0, false, false, std::nullopt, 0, 0, false},
    {"pmatrix", "c", 1.0, false, false, std::nullopt, '(', ')', false},
    {"bmatrix", "c", 1.0, false, false, std::nullopt, '[', ']', false},
    {"Bmatrix", "c", 1.0, false, false, std::nullopt, '{', '}', false},
    {"vmatrix", "c", 1.0, false, false, std::nullopt, '|', '|', false},
    {"Vmatrix", "c", 1.0, false, false, std::nullopt, U'‖', U'‖', false},
    {"smallmatrix", "c", 0.5, false, false, MathStyle::script, 0, 0, false},
    {"cases", "l", 1.0, false, true, std::nullopt, '{', 0, false},
    {"dcases", "l", 1.0, false, true, MathStyle::display, '{', 0, false},
    {"rcases", "l", 1.0, false, true, std::nullopt, 0, '}', false},
    {"array", "", 1.0, false, false, std::nullopt, 0, 0, true},
    {"subarray", "", 0.5, false, false, MathStyle::script, 0, 0, true},
    {"aligned", "rl", 0.0, true, true, MathStyle::display, 0, 0, false},
    {"align", "rl", 0.0, true, true, MathStyle::display, 0, 0, false},
    {"align*", "rl", 0.0, true, true, MathStyle::display, 0, 0, false},
    {"split", "rl", 0.0, true, true, MathStyle::display, 0, 0, false},
    {"flalign", "rl", 0.0, true, true, MathStyle::display, 0, 0, false},
    {"flalign*", "rl", 0.0, true, true, MathStyle::display, 0, 0, false},
    {"alignat", "rl", 0.0, true, true, MathStyle::display, 0, 0, true},
    {"alignat*", "rl", 0.0, true, true, MathStyle::display, 0, 0, true},
    {"alignedat", "rl", 0.0, true, true, MathStyle::display, 0, 0, true},
    {"gathered", "c", 0.0, false, true, MathStyle::display, 0, 0, false},
    {"gather", "c", 0.0, false, true, MathStyle::display, 0, 0, false},
    {"gather*", "c", 0.0, false, true, MathStyle::display, 0, 0, false},
    {"multline", "c", 0.0, false, true, MathStyle::display, 0, 0, false},
    {"multline*", "c", 0.0, false, true, MathStyle::display, 0, 0, false},
    {"equation", "c", 0.0, false, false, MathStyle::display, 0, 0, false},
    {"equation*", "c", 0.0, false, false, MathStyle::display, 0, 0, false},
};

// A command that puts its argument in a given face.
struct MathFontCommand {
    std::string_view name;
    FaceId face;
    // True when the argument is raw text for text_command; false when it is math that font_command
    // parses with the face imposed.
    bool text;
};

constexpr MathFontCommand kFontCommands[] = {
    {"mathrm", FaceId::main, false},          {"mathbf", FaceId::main_bold, false},
    {"mathit", FaceId::main_italic, false},   {"mathsf", FaceId::sans, false},
    {"mathtt", FaceId::typewriter, false},    {"mathbb", FaceId::ams, false},
    {"mathcal", FaceId::caligraphic, false},  {"mathfrak", FaceId::fraktur, false},
    {"mathscr", FaceId::script, false},       {"boldsymbol", FaceId::math_bold_italic, false},
    {"bm", FaceId::math_bold_italic, false},  {"mathnormal", FaceId::math_italic, false},
    {"text", FaceId::main, true},             {"textrm", FaceId::main, true},
    {"textnormal", FaceId::main, true},       {"textup", FaceId::main, true},
    {"mbox", FaceId::main, true},             {"hbox", FaceId::main, true},
    {"textbf", FaceId::main_bold, true},      {"textit", FaceId::main_italic, true},
    {"textsf", FaceId::sans, true},           {"texttt", FaceId::typewriter, true},
};

struct SpaceCommand {
    std::string_view name;
    double em;
};

// The ideographic space is an em wide and has no glyph to measure.
constexpr char32_t kIdeographicSpace = 0x3000;
// A word space is a third of an em; the math spaces count eighteenths of one.
constexpr double kWordSpace = 0.3333;
// Shared by parse_command and text_command, so a spacing command added here works in both math and
// text. A negative width, as for "!", draws the neighbours together.
constexpr SpaceCommand kSpaces[] = {
    {",", 3.0 / 18}, {"thinspace", 3.0 / 18}, {":", 4.0 / 18}, {">", 4.0 / 18}, {";", 5.0 / 18},
    {"!", -3.0 / 18}, {"quad", 1.0},          {"qquad", 2.0},  {" ", kWordSpace}, {"enspace", 0.5},
};

// Wraps any of the node types in a MathNode. The value is taken by copy or move and then moved in,
// so callers pass large nodes with std::move.
MathNode node(AtomClass atom, auto value) {
    MathNode made;
    made.atom = atom;
    made.value = std::move(value);
    return made;
}

// Holds the state of one parse. Nested calls overwrite stop_, so a caller must test it right after
// its parse_list returns and before it parses anything else.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Parses the whole body. A body without a top-level "&" or "\\" comes back as its plain list
    // of atoms; otherwise the rows are wrapped in a single ArrayNode.
    core::Result<MathList> parse_top() {
        BRIVANTA_TRY(auto first, parse_list());
        if (stop_ == Stop::end) return first;
        // Any other stop here is a closer without an opener, such as a stray "}" or \right.
        if (stop_ != Stop::ampersand && stop_ != Stop::new_row) return syntax();
        // Rows without an environment: aligned with "&", gathered without.
        ArrayNode rows;
        rows.jot = true;
        rows.cell_style = MathStyle::display;
        bool aligned = false;
        std::vector<MathList> row{std::move(first)};
        while (true) {
            const Stop at = stop_;
            if (at == Stop::ampersand) aligned = true;
            if (at == Stop::end) break;
            if (at != Stop::ampersand && at != Stop::new_row) return syntax();
            if (at == Stop::new_row) {
                rows.rows.push_back(std::move(row));
                // A moved-from vector has no promised contents, so it is emptied before it takes
                // the next row's cells.
                row.clear();
            }
            BRIVANTA_TRY(auto cell, parse_list());
            row.push_back(std::move(cell));
        }
        // No "\\" follows the last row, so the loop leaves it pending and it is stored here.
        rows.rows.push_back(std::move(row));
        drop_empty_last_row(rows);
        // One "&" anywhere makes the entire block aligned; rows without it keep their single cell
        // in the right-aligned first column.
        rows.columns = aligned ? "rl" : "c";
        rows.pair_gaps = aligned;
        rows.column_gap = 0;
        MathList list;
        list.push_back(node(AtomClass::ord, std::move(rows)));
        return list;
    }

private:
    std::string_view text_;
    // Byte offset of the next unread character; it can equal the size of the text, so it is
    // checked before text_ is indexed.
    std::size_t at_ = 0;
    // Levels now open: lists, unbraced arguments and environments. It is lowered only on success,
    // which is enough because an error abandons the parser.
    int depth_ = 0;
    // Why the most recently finished parse_list ended.
    Stop stop_ = Stop::end;
    // True while "]" closes the optional argument of \sqrt. Elsewhere "]" is an ordinary
    // character, so an interval such as "(0,1]" parses.
    bool in_bracket_ = false;
    // The face imposed by the enclosing math font command; without a value, characters keep the
    // face from plain_math_character.
    std::optional<FaceId> font_;

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // A "\\" after the final row opens one more row holding a single empty cell, which would add
    // blank height. A lone row is kept even when empty, so the array has at least one row.
    static void drop_empty_last_row(ArrayNode& array) {
        if (array.rows.size() > 1 && array.rows.back().size() == 1 && array.rows.back().front().empty())
            array.rows.pop_back();
    }

    // Atoms up to the end, a closing brace, "]" inside an optional argument, \right, \end, "&" or
    // "\\"; `stop_` tells which, and the stopping token is consumed except for \right and \end.
    core::Result<MathList> parse_list() {
        // Counted before any recursion, so deeply nested braces fail with an error instead of
        // exhausting the stack.
        if (++depth_ > kLatexParseDepthLimit) return syntax();
        MathList list;
        while (true) {
            skip_space();
            if (at_ >= text_.size()) {
                stop_ = Stop::end;
                break;
            }
            const char c = text_[at_];
            if (c == '}') {
                ++at_;
                stop_ = Stop::close_brace;
                break;
            }
            if (c == ']' && in_bracket_) {
                ++at_;
                stop_ = Stop::close_bracket;
                break;
            }
            if (c == '&') {
                ++at_;
                stop_ = Stop::ampersand;
                break;
            }
            if (c == '^' || c == '_') {
                ++at_;
                BRIVANTA_TRY_VOID(script(list, c == '^'));
                continue;
            }
            // An apostrophe is shorthand for a superscript prime; going through attach lets "f''"
            // collect both primes in one superscript.
            if (c == '\'') {
                ++at_;
                MathList prime;
                prime.push_back(node(AtomClass::ord, SymbolNode{U'′', FaceId::main, false}));
                BRIVANTA_TRY_VOID(attach(list, true, std::move(prime)));
                continue;
            }
            if (c == '\\') {
                const auto [name, after] = read_latex_command_name(text_, at_);
                if (name == "\\") {
                    at_ = after;
                    skip_row_spacing();
                    stop_ = Stop::new_row;
                    break;
                }
                // Left unread so that the opener can step over the command itself and then read
                // what follows it: a delimiter after \right, a name after \end.
                if (name == "right" || name == "end") {
                    stop_ = name == "right" ? Stop::right : Stop::end_environment;
                    break;
                }
                // A style switch applies to everything up to the end of the current list, so the
                // remainder is parsed as a nested list and becomes the child of one StyleNode.
                if (name == "displaystyle" || name == "textstyle" || name == "scriptstyle" || name == "scriptscriptstyle") {
                    at_ = after;
                    const MathStyle style = name == "displaystyle" ? MathStyle::display
                                            : name == "textstyle"  ? MathStyle::text
                                            : name == "scriptstyle" ? MathStyle::script
                                                                    : MathStyle::scriptscript;
                    BRIVANTA_TRY(auto rest, parse_list());
                    list.push_back(node(AtomClass::ord, StyleNode{style, std::move(rest)}));
                    // The nested call has already consumed the closer and set stop_, and that
                    // result stands for this list too. In "{a \displaystyle b}" it takes the "}",
                    // and the group's caller still sees close_brace.
                    break;
                }
                // Changes the operator just before it, so it has to come ahead of the scripts: in
                // "\sum_i\limits" the last atom is already a ScriptsNode and the command is
                // refused.
                if (name == "limits" || name == "nolimits") {
                    at_ = after;
                    if (list.empty()) return syntax();
                    auto& last = list.back().value;
                    if (auto* op = std::get_if<BigOpNode>(&last)) op->limits = name == "limits";
                    else if (auto* named = std::get_if<OpNameNode>(&last)) named->limits = name == "limits";
                    else return syntax();
                    continue;
                }
            }
            BRIVANTA_TRY(auto atom, parse_atom());
            // Commands such as \hline succeed without an atom and add nothing to the list.
            if (atom) list.push_back(std::move(*atom));
        }
        --depth_;
        return list;
    }

    // Drops the optional extra spacing after a row break, so "\\[2pt]" acts like "\\". Without a
    // closing "]" the bracket stays and is read as part of the next cell.
    void skip_row_spacing() {
        skip_space();
        if (at_ < text_.size() && text_[at_] == '[') {
            const auto close = text_.find(']', at_);
            if (close != std::string_view::npos) at_ = close + 1;
        }
    }

    // A superscript or subscript on the last atom (or on nothing).
    core::Result<void> script(MathList& list, bool sup) {
        BRIVANTA_TRY(auto argument, parse_argument());
        return attach(list, sup, std::move(argument));
    }

    // Puts a script on the last atom, wrapping it in a ScriptsNode the first time. For "x^a_b" the
    // "^" wraps x and fills sup, then "_" finds that same node and fills sub.
    core::Result<void> attach(MathList& list, bool sup, MathList argument) {
        ScriptsNode* scripts = list.empty() ? nullptr : std::get_if<ScriptsNode>(&list.back().value);
        if (scripts == nullptr) {
            ScriptsNode made;
            // The wrapper takes over the base's class, so an operator with limits is still an
            // operator to its neighbours. With nothing before the script the base stays empty and
            // counts as ordinary.
            AtomClass atom = AtomClass::ord;
            if (!list.empty()) {
                atom = list.back().atom;
                made.base.push_back(std::move(list.back()));
                list.pop_back();
            }
            list.push_back(node(atom, std::move(made)));
            scripts = &std::get<ScriptsNode>(list.back().value);
        }
        auto& slot = sup ? scripts->sup : scripts->sub;
        if (slot) {
            // Primes gather into one superscript; any other second script is an error.
            const bool prime = argument.size() == 1 && std::holds_alternative<SymbolNode>(argument.front().value) &&
                               std::get<SymbolNode>(argument.front().value).character == U'′';
            if (!prime) return syntax();
            slot->push_back(std::move(argument.front()));
            return {};
        }
        slot = std::move(argument);
        return {};
    }

    // A braced group's atoms, one command with its arguments, or one character.
    core::Result<MathList> parse_argument() {
        skip_space();
        if (at_ >= text_.size()) return syntax();
        if (text_[at_] == '{') {
            ++at_;
            BRIVANTA_TRY(auto body, parse_list());
            if (stop_ != Stop::close_brace) return syntax();
            return body;
        }
        // These characters have a meaning of their own and cannot be an argument; parse_atom would
        // otherwise turn them into visible symbols.
        if (text_[at_] == '}' || text_[at_] == '&' || text_[at_] == '^' || text_[at_] == '_') return syntax();
        // An unbraced argument recurses without passing through parse_list, as in "\sqrt\sqrt\sqrt
        // x", so it must count its own level.
        if (++depth_ > kLatexParseDepthLimit) return syntax();
        BRIVANTA_TRY(auto atom, parse_atom());
        --depth_;
        MathList list;
        // A command that yields no atom gives an empty list, not an error.
        if (atom) list.push_back(std::move(*atom));
        return list;
    }

    // The raw text of a braced argument (a text command's, an environment's name).
    core::Result<std::string_view> raw_argument() {
        const auto argument = read_braced_argument(text_, at_);
        if (!argument) return syntax();
        at_ = argument->second;
        return argument->first;
    }

    // Reads one delimiter, either a command such as \langle or a single UTF-8 character. The
    // position moves only once the token is accepted, and a result of zero means the invisible
    // delimiter ".".
    core::Result<char32_t> parse_delimiter() {
        skip_space();
        if (at_ >= text_.size()) return syntax();
        std::size_t end = at_ + 1;
        if (text_[at_] == '\\') end = read_latex_command_name(text_, at_).second;
        else {
            std::size_t length = 1;
            (void)settings::decode_utf8_at(text_, at_, length);
            end = at_ + length;
        }
        const auto character = delimiter_character(text_.substr(at_, end - at_));
        if (!character) return syntax();
        at_ = end;
        return *character;
    }

    // Parses one atom at the current position. Callers must have skipped white space and made sure
    // that text remains, since the first byte is read unchecked. An empty optional means success
    // with nothing to set.
    core::Result<std::optional<MathNode>> parse_atom() {
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            BRIVANTA_TRY(auto body, parse_list());
            if (stop_ != Stop::close_brace) return syntax();
            return node(AtomClass::ord, GroupNode{std::move(body)});
        }
        if (c == '~') {
            ++at_;
            return node(AtomClass::ord, SpaceNode{kWordSpace});
        }
        if (c == '\\') return parse_command();
        std::size_t length = 1;
        const char32_t character = settings::decode_utf8_at(text_, at_, length);
        at_ += length;
        if (character == kIdeographicSpace) return node(AtomClass::ord, SpaceNode{1.0});
        auto symbol = plain_math_character(character);
        // Only letters, digits and Greek take the imposed face, so in \mathbf{a+b} the plus sign
        // keeps its own.
        if (font_ && (std::isalnum(static_cast<unsigned char>(c)) != 0 || (character >= U'Α' && character <= U'ω'))) {
            symbol.face = *font_;
            // Digits under \bm or \boldsymbol are upright bold: \bm{x1} sets x in bold italic and
            // 1 in main_bold.
            if (std::isdigit(static_cast<unsigned char>(c)) != 0 && *font_ == FaceId::math_bold_italic) symbol.face = FaceId::main_bold;
        }
        // Characters of other scripts (CJK and the like) stand upright as text.
        const bool text = character >= 0x2E80;
        return node(symbol.atom, SymbolNode{symbol.character, symbol.face, text});
    }

    // Dispatches on the command name, from the tables of spaces, symbols and operator names to the
    // commands with arguments. The position is moved past the name first, so each branch starts at
    // its arguments. A name that nothing claims is a syntax error.
    core::Result<std::optional<MathNode>> parse_command() {
        const auto [name, after] = read_latex_command_name(text_, at_);
        at_ = after;
        if (name.empty()) return syntax();
        for (const auto& space : kSpaces)
            if (space.name == name) return node(AtomClass::ord, SpaceNode{space.em});
        if (const auto symbol = find_latex_symbol(name)) return symbol_command(*symbol);
        if (const auto limits = operator_name_limits(name)) return node(AtomClass::op, OpNameNode{std::string(name), *limits});
        if (name == "operatorname" || name == "operatorname*") {
            // The name is taken as raw text, so commands inside the braces are not interpreted.
            BRIVANTA_TRY(const auto text, raw_argument());
            if (text.empty()) return syntax();
            return node(AtomClass::op, OpNameNode{std::string(text), name.ends_with('*')});
        }
        if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac" || name == "binom" ||
            name == "dbinom" || name == "tbinom") {
            FractionNode fraction;
            BRIVANTA_TRY(fraction.numerator, parse_argument());
            BRIVANTA_TRY(fraction.denominator, parse_argument());
            // The first letter selects the style; \frac and \binom keep the node's default. So
            // \tbinom gets text style and, from the next test, parentheses without a bar.
            if (name.starts_with('d') || name == "cfrac") fraction.style = MathStyle::display;
            if (name.starts_with('t')) fraction.style = MathStyle::text;
            if (name.ends_with("binom")) {
                fraction.bar = false;
                fraction.left = '(';
                fraction.right = ')';
            }
            return node(AtomClass::ord, std::move(fraction));
        }
        if (name == "sqrt") {
            RadicalNode radical;
            skip_space();
            if (at_ < text_.size() && text_[at_] == '[') {
                ++at_;
                // The old mode is saved because roots can nest in an index: in
                // "\sqrt[\sqrt[3]{2}]{x}" the inner "]" must not end bracket mode for the outer
                // index.
                const bool outer = in_bracket_;
                in_bracket_ = true;
                BRIVANTA_TRY(radical.index, parse_list());
                in_bracket_ = outer;
                if (stop_ != Stop::close_bracket) return syntax();
            }
            BRIVANTA_TRY(radical.body, parse_argument());
            return node(AtomClass::ord, std::move(radical));
        }
        if (name == "left") {
            DelimitedNode delimited;
            BRIVANTA_TRY(delimited.left, parse_delimiter());
            const bool outer = in_bracket_;
            // Inside \left...\right a "]" belongs to the formula, even when the pair stands in the
            // index of a root.
            in_bracket_ = false;
            BRIVANTA_TRY(delimited.body, parse_list());
            in_bracket_ = outer;
            if (stop_ != Stop::right) return syntax();
            // parse_list stopped in front of \right; this steps over the command so that its
            // delimiter is next.
            at_ = read_latex_command_name(text_, at_).second;
            BRIVANTA_TRY(delimited.right, parse_delimiter());
            return node(AtomClass::inner, std::move(delimited));
        }
        if (name == "middle") {
            // The delimiter becomes a relation symbol within the enclosing body, which is not
            // split at this point.
            BRIVANTA_TRY(const char32_t middle, parse_delimiter());
            return node(AtomClass::rel, SymbolNode{middle, FaceId::main, false});
        }
        // sized_delimiter settles the class and size from the name alone; the character follows in
        // the text and is filled in here.
        if (auto sized = sized_delimiter(name)) {
            BRIVANTA_TRY(sized->second.character, parse_delimiter());
            return node(sized->first, sized->second);
        }
        for (const auto& font : kFontCommands)
            if (font.name == name) return font.text ? text_command(font.face) : font_command(font.face);
        if (name == "overline" || name == "underline") {
            BRIVANTA_TRY(auto body, parse_argument());
            return node(AtomClass::ord, LineNode{std::move(body), name == "overline"});
        }
        if (name == "mathrel" || name == "mathbin" || name == "mathord" || name == "mathop" || name == "mathopen" ||
            name == "mathclose" || name == "mathpunct" || name == "mathinner") {
            BRIVANTA_TRY(auto body, parse_argument());
            // The group is treated by its neighbours as the named class, whatever its contents
            // are; \mathord falls through to the last case.
            const AtomClass atom = name == "mathrel"     ? AtomClass::rel
                                   : name == "mathbin"   ? AtomClass::bin
                                   : name == "mathop"    ? AtomClass::op
                                   : name == "mathopen"  ? AtomClass::open
                                   : name == "mathclose" ? AtomClass::close
                                   : name == "mathpunct" ? AtomClass::punct
                                   : name == "mathinner" ? AtomClass::inner
                                                         : AtomClass::ord;
            return node(atom, GroupNode{std::move(body)});
        }
        if (name == "not") return negation();
        // Accepted so that common table and numbering commands do not fail, but they leave no atom
        // behind.
        if (name == "hline" || name == "hdashline" || name == "nonumber" || name == "notag") return std::optional<MathNode>{};
        if (name == "begin") return environment();
        return syntax();
    }

    // Turns a table entry into a node. Only accents read an argument; big operators differ in
    // whether their scripts start out as limits, as for \sum but not \int.
    core::Result<std::optional<MathNode>> symbol_command(const LatexSymbol& symbol) {
        switch (symbol.kind) {
        case SymbolKind::big_op:
        case SymbolKind::big_op_no_limits:
            return node(AtomClass::op, BigOpNode{symbol.character, symbol.kind == SymbolKind::big_op});
        case SymbolKind::accent: {
            BRIVANTA_TRY(auto body, parse_argument());
            return node(AtomClass::ord, AccentNode{symbol.character, std::move(body)});
        }
        case SymbolKind::symbol:
        case SymbolKind::delimiter:
            // A named delimiter used without \left or \big is a plain symbol with its opening or
            // closing class, so "\{" does not need a partner.
            break;
        }
        return node(symbol.atom, SymbolNode{symbol.character, symbol.face, false});
    }

    // Splits a name into a size from 1 to 4 and a class suffix. "biggl" first matches "big", but
    // the rest "gl" is no suffix, so the search goes on to "bigg" with "l": an opening delimiter
    // of size 3.
    static std::optional<std::pair<AtomClass, SizedDelimiterNode>> sized_delimiter(std::string_view name) {
        static constexpr std::string_view kSizes[] = {"big", "Big", "bigg", "Bigg"};
        for (int size = 0; size < 4; ++size) {
            if (!name.starts_with(kSizes[size])) continue;
            const auto rest = name.substr(kSizes[size].size());
            AtomClass atom = AtomClass::ord;
            if (rest == "l") atom = AtomClass::open;
            else if (rest == "r") atom = AtomClass::close;
            else if (rest == "m") atom = AtomClass::rel;
            else if (!rest.empty()) continue;
            return std::pair{atom, SizedDelimiterNode{0, size + 1}};
        }
        return std::nullopt;
    }

    core::Result<std::optional<MathNode>> font_command(FaceId face) {
        const auto outer = font_;
        font_ = face;
        // The result is kept rather than passed on at once, so that the outer face is restored on
        // both paths. In \mathbf{a\mathrm{b}c} the c is bold again.
        auto body = parse_argument();
        font_ = outer;
        if (!body) return body.error();
        return node(AtomClass::ord, GroupNode{std::move(*body)});
    }

    // Text: its characters upright in the face, blanks as word spaces, escaped characters as
    // themselves; a nested formula is not set.
    core::Result<std::optional<MathNode>> text_command(FaceId face) {
        BRIVANTA_TRY(const auto text, raw_argument());
        MathList body;
        for (std::size_t at = 0; at < text.size();) {
            const char c = text[at];
            // Braces in text only group, so they are dropped; raw_argument has already found the
            // end of the argument.
            if (c == '{' || c == '}') {
                ++at;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '~') {
                body.push_back(node(AtomClass::ord, SpaceNode{kWordSpace}));
                ++at;
                continue;
            }
            if (c == '$' || c == '^' || c == '_' || c == '&') return syntax();
            if (c == '\\') {
                const auto [name, after] = read_latex_command_name(text, at);
                at = after;
                bool known = false;
                // Spacing commands are tried first, then the escapes: "\," becomes a space and
                // "\%" a percent sign. Any other command in text is refused.
                for (const auto& space : kSpaces)
                    if (space.name == name) {
                        body.push_back(node(AtomClass::ord, SpaceNode{space.em}));
                        known = true;
                    }
                if (!known && name.size() == 1 && std::string_view("%$#&_{}").find(name[0]) != std::string_view::npos) {
                    body.push_back(node(AtomClass::ord, SymbolNode{static_cast<char32_t>(name[0]), face, true}));
                    known = true;
                }
                if (!known) return syntax();
                continue;
            }
            std::size_t length = 1;
            const char32_t character = settings::decode_utf8_at(text, at, length);
            at += length;
            if (character == kIdeographicSpace) body.push_back(node(AtomClass::ord, SpaceNode{1.0}));
            else body.push_back(node(AtomClass::ord, SymbolNode{character, face, true}));
        }
        return node(AtomClass::ord, GroupNode{std::move(body)});
    }

    // Replaces the next symbol by its crossed form, so "\not\in" becomes ∉. No stroke is drawn
    // over other symbols: whatever is missing from the table is a syntax error.
    core::Result<std::optional<MathNode>> negation() {
        skip_space();
        if (at_ >= text_.size()) return syntax();
        BRIVANTA_TRY(auto negated, parse_atom());
        if (!negated) return syntax();
        const auto* symbol = std::get_if<SymbolNode>(&negated->value);
        if (symbol == nullptr) return syntax();
        static constexpr std::pair<char32_t, char32_t> kNegated[] = {
            {'=', U'≠'}, {U'∈', U'∉'}, {U'⊂', U'⊄'}, {U'⊃', U'⊅'}, {U'≡', U'≢'}, {'<', U'≮'}, {'>', U'≯'},
            {U'≤', U'≰'}, {U'≥', U'≱'}, {U'∼', U'≁'}, {U'≈', U'≉'}, {U'⊆', U'⊈'}, {U'⊇', U'⊉'}};
        for (const auto& [plain, crossed] : kNegated)
            if (symbol->character == plain) return node(AtomClass::rel, SymbolNode{crossed, FaceId::main, false});
        return syntax();
    }

    // Parses from the name after \begin to the matching \end and returns one ArrayNode. Cells come
    // from parse_list, whose stop tells whether the row goes on, a new one starts or the
    // environment is over.
    core::Result<std::optional<MathNode>> environment() {
        BRIVANTA_TRY(const auto name, raw_argument());
        const auto* found = std::find_if(std::begin(kEnvironments), std::end(kEnvironments),
                                         [name](const Environment& e) { return e.name == name; });
        if (found == std::end(kEnvironments)) return syntax();
        if (++depth_ > kLatexParseDepthLimit) return syntax();
        ArrayNode array;
        array.columns = found->columns;
        array.column_gap = found->column_gap;
        array.pair_gaps = found->pair_gaps;
        array.jot = found->jot;
        array.cell_style = found->cell_style;
        array.left = found->left;
        array.right = found->right;
        if (found->column_argument) {
            BRIVANTA_TRY(const auto spec, raw_argument());
            if (found->columns.empty()) {
                // Only the three alignment letters are kept, so "c|r" gives two columns, "cr". A
                // specification without one of them is refused.
                for (const char c : spec)
                    if (c == 'l' || c == 'c' || c == 'r') array.columns.push_back(c);
                if (array.columns.empty()) return syntax();
            }
        }
        const bool outer = in_bracket_;
        in_bracket_ = false;
        std::vector<MathList> row;
        while (true) {
            BRIVANTA_TRY(auto cell, parse_list());
            row.push_back(std::move(cell));
            // "&" ends a cell and not the row; the next pass adds another cell to the same row.
            if (stop_ == Stop::ampersand) continue;
            if (stop_ == Stop::new_row) {
                array.rows.push_back(std::move(row));
                row.clear();
                continue;
            }
            if (stop_ != Stop::end_environment) return syntax();
            break;
        }
        in_bracket_ = outer;
        array.rows.push_back(std::move(row));
        drop_empty_last_row(array);
        at_ = read_latex_command_name(text_, at_).second;
        BRIVANTA_TRY(const auto closing, raw_argument());
        // Nested environments must close in order: \begin{matrix} cannot be ended by
        // \end{pmatrix}.
        if (closing != name) return syntax();
        --depth_;
        return node(AtomClass::ord, std::move(array));
    }
};

}  // namespace

// Each call uses a fresh Parser, so no font, depth or position carries over between formulas.
core::Result<MathList> parse_latex_math(std::string_view body) { return Parser(body).parse_top(); }

}  // namespace brivanta::formula
