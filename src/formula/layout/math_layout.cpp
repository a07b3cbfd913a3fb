/*
 * Turns a tree of math nodes into one flat box of placed glyphs and rules, following TeX's layout
 * rules. layout_math starts a Layouter in display style; its list and atom methods call each other
 * down the tree, and the methods for the node kinds build their parts as boxes around their own
 * origin and merge them with place. The Style passed down sets size and crampedness; y grows
 * upwards from the baseline, so a depth is positive below it. The one state that changes along the
 * way is a running item count, which ends the layout with an error once a formula grows too large.
 * check_math_layout is a separate test of the finished box.
 */
#include "formula/layout/math_layout.hpp"

#include <algorithm>
#include <cmath>

#include "formula/layout/typeset_errors.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::formula {
namespace {

// TeX's math font parameters of its standard symbol and extension fonts, in em.
constexpr double kXHeight = 0.431;
// Starting shifts of a fraction's parts from the baseline: kNum1 and kDenom1 in display style; in
// the others the numerator takes kNum2 with a bar or kNum3 without one, and the denominator
// kDenom2.
constexpr double kNum1 = 0.677;
constexpr double kNum2 = 0.394;
constexpr double kNum3 = 0.444;
constexpr double kDenom1 = 0.686;
constexpr double kDenom2 = 0.345;
// The least superscript shift: kSup1 in display style, even a cramped one, else kSup3 when cramped
// and kSup2 when not.
constexpr double kSup1 = 0.413;
constexpr double kSup2 = 0.363;
constexpr double kSup3 = 0.289;
// The least subscript shift: kSub1 for a subscript alone, kSub2 when a superscript stands above
// it.
constexpr double kSub1 = 0.15;
constexpr double kSub2 = 0.247;
// How far the scripts of a base that is not a single symbol start below its top and below its
// bottom. Both are scaled by the size of the script, not of the base.
constexpr double kSupDrop = 0.386;
constexpr double kSubDrop = 0.05;
// The total height of the delimiters around a fraction, in display and in the other styles; the
// fraction's own height plays no part.
constexpr double kDelim1 = 2.39;
constexpr double kDelim2 = 1.01;
constexpr double kAxis = 0.25;
constexpr double kRule = 0.04;
constexpr double kBigOpSpacing1 = 0.111;
constexpr double kBigOpSpacing2 = 0.166;
constexpr double kBigOpSpacing3 = 0.2;
constexpr double kBigOpSpacing4 = 0.6;
constexpr double kBigOpSpacing5 = 0.1;
constexpr double kScriptSpace = 0.05;
constexpr double kNullDelimiter = 0.12;
constexpr double kDelimiterFactor = 0.901;
constexpr double kDelimiterShortfall = 0.5;
// An array row is at least as tall and deep as LaTeX's strut; aligned rows add a jot.
constexpr double kStrutHeight = 0.84;
// With the height above this makes 1.2 em, the baseline distance of plain array rows before any
// jot.
constexpr double kStrutDepth = 0.36;
constexpr double kJot = 0.3;

// The TeX style a list is set in. Cramped styles set superscripts lower outside display style; the
// flag is handed down to nested lists, and the derived styles below either keep it or turn it on.
struct Style {
    MathStyle style = MathStyle::display;
    bool cramped = false;

    double size() const {
        switch (style) {
        case MathStyle::display:
        case MathStyle::text:
            return 1.0;
        case MathStyle::script:
            return 0.7;
        case MathStyle::scriptscript:
            return 0.5;
        }
        return 1.0;
    }
    bool display() const { return style == MathStyle::display; }
    bool script() const { return style == MathStyle::script || style == MathStyle::scriptscript; }
    // Display and text both step to script, anything smaller to scriptscript, where the descent
    // ends: scripts of scripts of scripts shrink no further.
    Style superscript() const {
        return {style == MathStyle::display || style == MathStyle::text ? MathStyle::script : MathStyle::scriptscript,
                cramped};
    }
    Style subscript() const { return {superscript().style, true}; }
    // One step down, unlike superscript: the parts of a display fraction are in text style and so
    // still full size, those of a text fraction at 0.7.
    Style numerator() const {
        const MathStyle next = style == MathStyle::display ? MathStyle::text
                               : style == MathStyle::text  ? MathStyle::script
                                                           : MathStyle::scriptscript;
        return {next, cramped};
    }
    Style denominator() const { return {numerator().style, true}; }
    Style cramp() const { return {style, true}; }
};

// Thin (1), medium (2) and thick (3) spaces between atom classes; a negative entry is left out
// in script styles.
constexpr int kSpacing[8][8] = {
    {0, 1, -2, -3, 0, 0, 0, -1},   {1, 1, 0, -3, 0, 0, 0, -1},    {-2, -2, 0, 0, -2, 0, 0, -2},
    {-3, -3, 0, 0, -3, 0, 0, -3},  {0, 0, 0, 0, 0, 0, 0, 0},      {0, 1, -2, -3, 0, 0, 0, -1},
    {-1, -1, 0, -1, -1, -1, -1, -1}, {-1, 1, -2, -3, -1, 0, -1, -1},
};

// The enumerator values index the table directly, so a change to the order or number of AtomClass
// values needs the same change in its rows and columns. The entry n gives (2 + |n|) / 18 of the
// style's size: 3/18 for thin, 4/18 for medium, 5/18 for thick.
double atom_space(AtomClass left, AtomClass right, Style style) {
    const int entry = kSpacing[static_cast<int>(left)][static_cast<int>(right)];
    if (entry == 0 || (entry < 0 && style.script())) return 0;
    return (2.0 + std::abs(entry)) / 18.0 * style.size();
}

void place(MathBox& into, MathBox&& part, double dx, double dy) {
    for (auto& glyph : part.glyphs) {
        glyph.x += dx;
        glyph.y += dy;
        into.glyphs.push_back(glyph);
    }
    for (auto& rule : part.rules) {
        rule.x += dx;
        rule.y += dy;
        into.rules.push_back(rule);
    }
    into.height = std::max(into.height, part.height + dy);
    into.depth = std::max(into.depth, part.depth - dy);
}

// The slanted faces, whose ink may reach past the advance; symbol and scripts must agree on this
// set, as one adds the overhang to the width and the other takes it off again for a subscript.
bool is_math_italic(FaceId face) {
    return face == FaceId::math_italic || face == FaceId::math_bold_italic || face == FaceId::main_italic ||
           face == FaceId::main_bold_italic;
}

// A face that has the character, with its measurements for a size of one em. The pointer is
// borrowed from MathFonts and is copied into the placed glyphs.
struct FoundGlyph {
    const text::GlyphFace* face = nullptr;
    text::GlyphBox box;
};

// Lays out one formula. It keeps references to the fonts and options, which must outlive it, and
// its item count is not reset, so a new formula needs a new object.
class Layouter {
public:
    Layouter(const MathFonts& fonts, const MathLayoutOptions& options) : fonts_(fonts), options_(options) {}

    // Sets nodes side by side on one baseline. The first pass settles the atom classes, since a
    // binary operator's class depends on both neighbours; the second lays out the boxes and adds
    // the space between classes.
    core::Result<MathBox> list(const MathList& nodes, Style style) {
        // TeX's rules for binary operators: one that cannot be binary becomes ordinary.
        std::vector<std::optional<AtomClass>> classes;
        classes.reserve(nodes.size());
        std::optional<AtomClass> previous;
        for (const auto& node : nodes) {
            if (std::holds_alternative<SpaceNode>(node.value)) {
                // A space keeps an empty entry so that classes stays in step with nodes, and
                // leaves previous alone: an operator after a space is judged by the atom before
                // it.
                classes.emplace_back();
                continue;
            }
            AtomClass atom = node.atom;
            // An operator with no left operand is ordinary: the minus in "-x", or the second sign
            // in "a + - b", where the first stays binary.
            if (atom == AtomClass::bin &&
                (!previous || *previous == AtomClass::bin || *previous == AtomClass::op || *previous == AtomClass::rel ||
                 *previous == AtomClass::open || *previous == AtomClass::punct))
                atom = AtomClass::ord;
            // The same from the right: in "a + = b" the plus has no right operand. The walk back
            // passes the empty entries of spaces and stops at the nearest atom, which is that
            // operator.
            if ((atom == AtomClass::rel || atom == AtomClass::close || atom == AtomClass::punct) && previous == AtomClass::bin)
                for (auto it = classes.rbegin(); it != classes.rend(); ++it)
                    if (*it) {
                        *it = AtomClass::ord;
                        break;
                    }
            classes.push_back(atom);
            previous = atom;
        }
        // A binary operator that ends the list has no right operand either, and no later atom
        // would have corrected it.
        if (previous == AtomClass::bin)
            for (auto it = classes.rbegin(); it != classes.rend(); ++it)
                if (*it) {
                    *it = AtomClass::ord;
                    break;
                }

        MathBox out;
        std::optional<AtomClass> last;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            BRIVANTA_TRY(auto box, atom(nodes[i], style));
            if (classes[i]) {
                // The gap goes before the current box, and last survives spaces, so an explicit
                // space adds to the space between classes instead of replacing it.
                if (last) out.width += atom_space(*last, *classes[i], style);
                last = classes[i];
            }
            const double width = box.width;
            place(out, std::move(box), out.width, 0);
            out.width += width;
        }
        return out;
    }

private:
    const MathFonts& fonts_;
    const MathLayoutOptions& options_;
    // Glyphs and rules made so far in the whole formula, nested lists included.
    std::size_t items_ = 0;

    // Called before a glyph or rule is added, so an oversized formula stops early instead of
    // building its whole box first. Reaching the limit exactly is still allowed.
    core::Result<void> count(std::size_t items) {
        items_ += items;
        if (items_ > kMathLayoutItemLimit) return formula_too_large();
        return {};
    }

    const text::GlyphFace* face(FaceId id) const {
        const auto& slot = fonts_.faces[static_cast<std::size_t>(id)];
        return slot ? &*slot : nullptr;
    }

    // Takes a null face as one that lacks the character, so that callers can try missing font
    // slots without a test of their own.
    std::optional<FoundGlyph> in_face(const text::GlyphFace* face, char32_t character) const {
        if (face == nullptr) return std::nullopt;
        const auto box = face->measure(character);
        if (!box) return std::nullopt;
        return FoundGlyph{face, *box};
    }

    // The face that sets a character: the one asked for, then the main faces, then the
    // system faces with the sizes of the metrics table.
    core::Result<FoundGlyph> find(char32_t character, FaceId preferred) const {
        // The preferred face may come up a second time in this list; that costs one more lookup
        // and changes nothing.
        for (const FaceId id : {preferred, FaceId::main, FaceId::math_italic, FaceId::ams, FaceId::size1})
            if (auto found = in_face(face(id), character)) return *found;
        const text::GlyphFace* fallbacks[] = {fonts_.configured_fallback ? &*fonts_.configured_fallback : nullptr,
                                              fonts_.installed_fallback ? &*fonts_.installed_fallback : nullptr};
        // A character in the metrics table is drawn from the first fallback face that has it, but
        // takes the table's measurements in place of the face's. Its ink is given as running from
        // 0 to the advance, so it has no overhang. If neither fallback has it, the search below
        // fails too and the formula is rejected.
        if (options_.cjk_metrics != nullptr) {
            if (const auto entry = options_.cjk_metrics->find(character); entry != options_.cjk_metrics->end()) {
                for (const auto* fallback : fallbacks)
                    if (in_face(fallback, character)) {
                        const auto& m = entry->second;
                        return FoundGlyph{fallback, {m.width, 0, -m.depth, m.width, m.height}};
                    }
            }
        }
        for (const auto* fallback : fallbacks)
            if (auto found = in_face(fallback, character)) return *found;
        return formula_syntax_error();
    }

    // Makes a box with exactly one glyph at the origin; delimiter, radical and big_op rely on that
    // when they move or stretch glyphs.front(). Height and depth are held at zero or more, so a
    // mark floating above the baseline has depth 0, not a negative one.
    core::Result<MathBox> glyph_box(const FoundGlyph& found, char32_t character, double size, bool italic) {
        BRIVANTA_TRY_VOID(count(1));
        MathBox box;
        const double scale = size * options_.scale;
        box.width = found.box.advance * scale;
        // Slanted ink that passes the advance widens the box, so the next atom does not touch it:
        // an advance of 0.5 with ink up to 0.55 gives 0.55.
        if (italic) box.width += std::max(0.0, found.box.x_max - found.box.advance) * scale;
        box.height = std::max(found.box.y_max, 0.0) * scale;
        box.depth = std::max(-found.box.y_min, 0.0) * scale;
        box.glyphs.push_back({found.face, character, 0, 0, scale, 1});
        return box;
    }

    core::Result<MathBox> symbol(const SymbolNode& node, Style style) {
        BRIVANTA_TRY(const auto found, find(node.character, node.face));
        // Characters set as text keep their plain advance even in an italic face, so that words
        // are not spread apart.
        return glyph_box(found, node.character, style.size(), !node.text && is_math_italic(node.face));
    }

    // Uses the same floor at zero as glyph_box, so this times the scale equals the height plus
    // depth of the box made from the glyph.
    static double extent(const text::GlyphBox& box) { return std::max(box.y_max, 0.0) + std::max(-box.y_min, 0.0); }

    // The first size of a character (the main face, then the four size faces) whose height and
    // depth at `m` reach `total`, else its largest size; none when no such face has it.
    std::optional<FoundGlyph> tall_enough(char32_t character, double total, double m) const {
        std::optional<FoundGlyph> chosen;
        for (const FaceId id : {FaceId::main, FaceId::size1, FaceId::size2, FaceId::size3, FaceId::size4}) {
            const auto found = in_face(face(id), character);
            // A face without the character is passed over and does not end the search: a character
            // may exist in some sizes and not in others.
            if (!found) continue;
            // Stored before the size test, so that the last size found remains when none is tall
            // enough.
            chosen = found;
            if (extent(found->box) * m >= total) break;
        }
        return chosen;
    }

    // A delimiter at least `total` high and deep, centred on the axis; the largest size is
    // stretched further. A zero character is the empty delimiter.
    core::Result<MathBox> delimiter(char32_t character, double total, Style style) {
        const double m = style.size() * options_.scale;
        if (character == 0) {
            // The empty delimiter still takes 0.12 em of width but adds no item to the count.
            MathBox empty;
            empty.width = kNullDelimiter * m;
            return empty;
        }
        auto chosen = tall_enough(character, total, m);
        if (!chosen) {
            // Characters in none of the five sized faces may still be in another face or a
            // fallback; such a glyph has one size and relies on the stretch below.
            BRIVANTA_TRY(const auto found, find(character, FaceId::main));
            chosen = found;
        }
        const double chosen_total = extent(chosen->box) * m;
        BRIVANTA_TRY(auto box, glyph_box(*chosen, character, style.size(), false));
        // The test against zero guards the division for a glyph without any extent.
        if (chosen_total < total && chosen_total > 0) {
            // A needed total of 3.6 from a glyph of 3.0 gives 1.2. Height and depth are scaled
            // with the glyph, so the centring below works on the stretched shape.
            const double stretch = total / chosen_total;
            box.glyphs.front().vertical_scale = stretch;
            box.height *= stretch;
            box.depth *= stretch;
        }
        // Moves the middle of the glyph to the axis, after which height minus depth is twice the
        // axis. At one em, height 1.0 and depth 1.0 give a lift of 0.25, hence 1.25 and 0.75.
        const double lift = kAxis * m - (box.height - box.depth) / 2;
        box.glyphs.front().y += lift;
        box.height += lift;
        box.depth -= lift;
        return box;
    }

    // The size \left and \right give a delimiter around a box, after TeX.
    double delimiter_size(const MathBox& body, Style style) const {
        const double m = style.size() * options_.scale;
        const double axis = kAxis * m;
        // The farther of the body's two edges from the axis. Delimiters are centred there, so they
        // must reach this distance both ways even if the body is lopsided.
        const double half = std::max(body.height - axis, body.depth + axis);
        // The delimiter may fall short of the body by about a tenth or by half an em, whichever
        // leaves it taller. At one em a half of 2 gives 3.604 rather than 3.5, and a half of 4
        // gives 7.5 rather than 7.208.
        return std::max(half * 2 * kDelimiterFactor, 2 * half - kDelimiterShortfall * m);
    }

    // Puts a body between two delimiters of one size, so that a pair matches. The size comes from
    // the caller, because fractions use a fixed one and other bodies are measured; measuring has
    // to come before the body is moved in here.
    core::Result<MathBox> delimited(char32_t left, MathBox body, char32_t right, Style style, double size) {
        BRIVANTA_TRY(auto open, delimiter(left, size, style));
        BRIVANTA_TRY(auto close, delimiter(right, size, style));
        MathBox out;
        const double open_width = open.width;
        place(out, std::move(open), 0, 0);
        out.width = open_width;
        const double body_width = body.width;
        place(out, std::move(body), out.width, 0);
        out.width += body_width;
        const double close_width = close.width;
        place(out, std::move(close), out.width, 0);
        out.width += close_width;
        return out;
    }

    core::Result<MathBox> scripts(const ScriptsNode& node, Style style) {
        // The first node of the base is the one that is set. Without a base the nucleus stays an
        // empty box and the scripts stand by themselves.
        const MathNode* base = node.base.empty() ? nullptr : &node.base.front();
        bool limits = false;
        // Limits go above and below in display style alone; elsewhere the same operator takes its
        // scripts at the side.
        if (base != nullptr && style.display()) {
            if (const auto* op = std::get_if<BigOpNode>(&base->value)) limits = op->limits;
            if (const auto* named = std::get_if<OpNameNode>(&base->value)) limits = named->limits;
        }
        MathBox nucleus;
        if (base != nullptr) {
            BRIVANTA_TRY(nucleus, atom(*base, style));
        }
        std::optional<MathBox> sup;
        std::optional<MathBox> sub;
        if (node.sup) {
            BRIVANTA_TRY(sup, list(*node.sup, style.superscript()));
        }
        if (node.sub) {
            BRIVANTA_TRY(sub, list(*node.sub, style.subscript()));
        }
        const double m = style.size() * options_.scale;
        if (limits) return with_limits(std::move(nucleus), std::move(sup), std::move(sub), m);

        // The italic correction of a slanted character: the superscript clears it, the
        // subscript tucks under it.
        double italic = 0;
        const auto* symbol = base != nullptr ? std::get_if<SymbolNode>(&base->value) : nullptr;
        if (symbol != nullptr && !nucleus.glyphs.empty() && !symbol->text && is_math_italic(symbol->face)) {
            // Measured again in the face the glyph was really set in, which may differ from the
            // one the node asked for.
            if (const auto found = in_face(nucleus.glyphs.front().face, symbol->character))
                italic = std::max(0.0, found->box.x_max - found->box.advance) * m;
        }
        if (const auto* op = base != nullptr ? std::get_if<BigOpNode>(&base->value) : nullptr; op != nullptr && !nucleus.glyphs.empty()) {
            if (const auto found = in_face(nucleus.glyphs.front().face, op->character))
                italic = std::max(0.0, found->box.x_max - found->box.advance) * nucleus.glyphs.front().size;
        }

        // u is the shift of the superscript up, v that of the subscript down, both from the base's
        // baseline.
        double u = 0;
        double v = 0;
        // Scripts of a single symbol start from zero and get their place from the minimums below,
        // so they line up across letters of different heights. Other bases hang them from their
        // top and bottom edges, so tall ones carry them outward.
        if (symbol == nullptr) {
            u = nucleus.height - kSupDrop * style.superscript().size() * options_.scale;
            v = nucleus.depth + kSubDrop * style.subscript().size() * options_.scale;
        }
        const double theta = kRule * m;
        if (sup) {
            const double p = style.display() ? kSup1 : style.cramped ? kSup3 : kSup2;
            // The last term keeps the bottom of the superscript at least a quarter of the x-height
            // above the baseline, however deep its content is.
            u = std::max({u, p * m, sup->depth + kXHeight * m / 4});
        }
        // A tall subscript alone is pushed down until its top is no higher than four fifths of the
        // x-height.
        if (sub && !sup) v = std::max({v, kSub1 * m, sub->height - 4 * kXHeight * m / 5});
        if (sub && sup) {
            v = std::max(v, kSub2 * m);
            // The free space between the superscript's bottom and the subscript's top; a negative
            // value means that they overlap.
            const double gap = (u - sup->depth) - (sub->height - v);
            if (gap < 4 * theta) {
                // Lowers the subscript until the gap is exactly four rule thicknesses. At one em,
                // with u 0.413, superscript depth 0.1, v 0.247 and subscript height 0.5, the gap
                // is 0.06, so v becomes 0.347.
                v = 4 * theta - (u - sup->depth) + sub->height;
                const double psi = 4 * kXHeight * m / 5 - (u - sup->depth);
                // If the superscript's bottom is still under four fifths of the x-height, both
                // scripts rise by the same amount, which keeps the gap. In the example psi is
                // 0.032, giving u 0.445 and v 0.315.
                if (psi > 0) {
                    u += psi;
                    v -= psi;
                }
            }
        }
        const double base_width = nucleus.width;
        MathBox out = std::move(nucleus);
        out.width = base_width;
        double script_width = 0;
        if (sup) {
            script_width = std::max(script_width, sup->width);
            place(out, std::move(*sup), base_width, u);
        }
        if (sub) {
            // The subscript starts further left by the italic correction, so it ends earlier by
            // the same amount: with a correction of 0.1, a subscript of 0.45 counts as 0.35
            // against the superscript.
            script_width = std::max(script_width, sub->width - italic);
            place(out, std::move(*sub), base_width - italic, -v);
        }
        out.width = base_width + script_width + kScriptSpace * m;
        return out;
    }

    // Stacks the limits over and under an operator that keeps its own baseline, centring the three
    // parts in the widest of them.
    core::Result<MathBox> with_limits(MathBox op, std::optional<MathBox> sup, std::optional<MathBox> sub, double m) {
        const double width = std::max({op.width, sup ? sup->width : 0.0, sub ? sub->width : 0.0});
        MathBox out;
        const double op_height = op.height;
        const double op_depth = op.depth;
        const double op_width = op.width;
        place(out, std::move(op), (width - op_width) / 2, 0);
        if (sup) {
            // The space over the operator is 0.2 em less the superscript's depth, but at least
            // 0.111 em. With operator height 1 and no depth the baseline is at 1.2; with depth
            // 0.15 it is 1 + 0.111 + 0.15 = 1.261.
            const double baseline = op_height + std::max(kBigOpSpacing1 * m, kBigOpSpacing3 * m - sup->depth) + sup->depth;
            const double top = baseline + sup->height + kBigOpSpacing5 * m;
            const double sup_width = sup->width;
            place(out, std::move(*sup), (width - sup_width) / 2, baseline);
            out.height = std::max(out.height, top);
        }
        if (sub) {
            // The mirror image below, measured to the subscript's top: operator depth 0.5 and
            // subscript height 0.45 leave the minimum space of 0.166, so the baseline is at
            // -1.116.
            const double baseline = -op_depth - std::max(kBigOpSpacing2 * m, kBigOpSpacing4 * m - sub->height) - sub->height;
            const double bottom = -baseline + sub->depth + kBigOpSpacing5 * m;
            const double sub_width = sub->width;
            place(out, std::move(*sub), (width - sub_width) / 2, baseline);
            out.depth = std::max(out.depth, bottom);
        }
        out.width = width;
        return out;
    }

    core::Result<MathBox> fraction(const FractionNode& node, Style outer) {
        // A style fixed by the node replaces the surrounding one for the parts, the shifts and the
        // delimiters; crampedness is still inherited.
        const Style style = node.style ? Style{*node.style, outer.cramped} : outer;
        BRIVANTA_TRY(auto top, list(node.numerator, style.numerator()));
        BRIVANTA_TRY(auto bottom, list(node.denominator, style.denominator()));
        const double m = style.size() * options_.scale;
        const double theta = node.bar ? kRule * m : 0;
        double u = (style.display() ? kNum1 : node.bar ? kNum2 : kNum3) * m;
        double v = (style.display() ? kDenom1 : kDenom2) * m;
        const double axis = kAxis * m;
        if (node.bar) {
            const double phi = style.display() ? 3 * theta : theta;
            // The clear space between the numerator's bottom and the bar's upper edge. In display
            // at one em, a numerator depth of 0.35 leaves 0.677 - 0.35 - 0.27 = 0.057, under the
            // required 0.12, so u grows by 0.063.
            const double above = (u - top.depth) - (axis + theta / 2);
            if (above < phi) u += phi - above;
            const double below = (axis - theta / 2) - (bottom.height - v);
            if (below < phi) v += phi - below;
        } else {
            // Without a bar the parts must clear each other instead. theta is zero here, so the
            // distance is built from kRule: 0.28 em in display, 0.12 em otherwise.
            const double phi = (style.display() ? 7 : 3) * kRule * m;
            const double clearance = (u - top.depth) - (bottom.height - v);
            if (clearance < phi) {
                // The missing space is split evenly, so neither part moves more than the other.
                u += (phi - clearance) / 2;
                v += (phi - clearance) / 2;
            }
        }
        const double width = std::max(top.width, bottom.width);
        const double side = kNullDelimiter * m;
        MathBox out;
        const double top_width = top.width;
        const double bottom_width = bottom.width;
        place(out, std::move(top), side + (width - top_width) / 2, u);
        place(out, std::move(bottom), side + (width - bottom_width) / 2, -v);
        if (node.bar) {
            BRIVANTA_TRY_VOID(count(1));
            // A rule's y is its lower edge, so subtracting half the thickness centres the bar on
            // the axis.
            out.rules.push_back({side, axis - theta / 2, width, theta});
        }
        out.width = width + 2 * side;
        // One delimiter is enough to go on; the absent one then becomes the empty delimiter.
        if (node.left == 0 && node.right == 0) return out;
        return delimited(node.left, std::move(out), node.right, style, (style.display() ? kDelim1 : kDelim2) * m);
    }

    core::Result<MathBox> radical(const RadicalNode& node, Style style) {
        BRIVANTA_TRY(auto body, list(node.body, style.cramp()));
        const double m = style.size() * options_.scale;
        const double theta = kRule * m;
        // The least space between body and rule: at one em 0.04 + 0.431 / 4 = 0.148 in display,
        // and 0.05 in the other styles.
        double clearance = theta + (style.display() ? kXHeight * m : theta) / 4;
        const double needed = body.height + body.depth + clearance + theta;
        // The surd in the first size tall enough, the largest stretched.
        const auto surd = tall_enough(U'√', needed, m);
        const double surd_total = surd ? extent(surd->box) * m : 0;
        // Covers both a missing surd and one without extent, which would make the stretch below
        // divide by zero.
        if (surd_total <= 0) return formula_syntax_error();
        BRIVANTA_TRY(auto sign, glyph_box(*surd, U'√', style.size(), false));
        double stretch = 1;
        // Either the sign is too short and is stretched, or it is too tall and half of the excess
        // goes above the body. At one em, 1.2 available for 1.088 needed adds 0.056 to the
        // clearance.
        if (surd_total < needed) stretch = needed / surd_total;
        else clearance += (surd_total - needed) / 2;
        sign.glyphs.front().vertical_scale = stretch;
        const double rule_bottom = body.height + clearance;
        const double top = surd->box.y_max * m * stretch;
        // Brings the top of the stretched surd level with the upper edge of the rule, so that the
        // two join.
        const double lift = rule_bottom + theta - top;
        const double sign_right = surd->box.x_max * m;
        const double sign_width = sign.width;
        sign.glyphs.front().y = lift;
        sign.height = lift + top;
        sign.depth = surd_total * stretch - top - lift;
        MathBox out;
        double x = 0;
        if (!node.index.empty()) {
            // The index sits at three fifths of the sign's height, its end over the sign.
            BRIVANTA_TRY(auto index, list(node.index, Style{MathStyle::scriptscript, false}));
            // The height is counted from the lower of the body's and the sign's bottoms, so deep
            // content pulls the index down.
            const double raise = 0.6 * (rule_bottom + theta - std::max(body.depth, sign.depth));
            const double index_width = index.width;
            place(out, std::move(index), 5.0 / 18 * m, raise);
            // The index starts 5/18 em in, and the sign moves back 10/18 em under its end. At one
            // em an index of width 0.4 puts the sign at 0.122; one of 0.2 would give a negative
            // place and is held at 0.
            x = std::max(0.0, 5.0 / 18 * m + index_width - 10.0 / 18 * m);
        }
        place(out, std::move(sign), x, 0);
        // The body and its rule begin at the sign's ink edge if that lies beyond the advance, so
        // the rule does not overlap the sign.
        const double body_x = x + std::max(sign_width, sign_right);
        const double body_width = body.width;
        place(out, std::move(body), body_x, 0);
        BRIVANTA_TRY_VOID(count(1));
        out.rules.push_back({body_x, rule_bottom, body_width, theta});
        // One more rule thickness is kept free above the rule, so that it does not touch what is
        // stacked on top.
        out.height = std::max(out.height, rule_bottom + 2 * theta);
        out.width = body_x + body_width;
        return out;
    }

    core::Result<MathBox> big_op(const BigOpNode& node, Style style) {
        // Display style takes the larger cut. If that face lacks the character, the usual search
        // finds another without regard to size.
        const FaceId id = style.display() ? FaceId::size2 : FaceId::size1;
        auto found = in_face(face(id), node.character);
        if (!found) {
            BRIVANTA_TRY(found, find(node.character, FaceId::main));
        }
        BRIVANTA_TRY(auto box, glyph_box(*found, node.character, style.size(), false));
        const double m = style.size() * options_.scale;
        // Centred on the axis like a delimiter. The box is lifted with the glyph, because scripts
        // and with_limits place their parts by its height and depth.
        const double lift = kAxis * m - (box.height - box.depth) / 2;
        box.glyphs.front().y = lift;
        box.height += lift;
        box.depth -= lift;
        return box;
    }

    // Sets a UTF-8 string one code point at a time, end to end. The characters count as text, so
    // neither atom spacing nor overhang is added between them.
    core::Result<MathBox> characters(std::string_view text, FaceId face_id, Style style) {
        MathBox out;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t length = 1;
            const char32_t character = settings::decode_utf8_at(text, at, length);
            at += length;
            BRIVANTA_TRY(auto box, symbol(SymbolNode{character, face_id, true}, style));
            const double width = box.width;
            place(out, std::move(box), out.width, 0);
            out.width += width;
        }
        return out;
    }

    core::Result<MathBox> accent(const AccentNode& node, Style style) {
        BRIVANTA_TRY(auto body, list(node.body, style.cramp()));
        BRIVANTA_TRY(const auto found, find(node.accent, FaceId::main));
        BRIVANTA_TRY(auto mark, glyph_box(found, node.accent, style.size(), false));
        const double m = style.size() * options_.scale;
        // The marks are drawn to sit over an x-height letter; a taller body lifts them.
        const double lift = std::max(0.0, body.height - kXHeight * m);
        // The middle of the mark's ink, not of its advance, is what has to lie over the middle of
        // the body.
        const double centre = (found.box.x_min + found.box.x_max) / 2 * m;
        const double body_width = body.width;
        MathBox out = std::move(body);
        // The width stays that of the body: a mark wider than its letter sticks out on both sides
        // without pushing the neighbours away.
        out.width = body_width;
        place(out, std::move(mark), body_width / 2 - centre, lift);
        return out;
    }

    core::Result<MathBox> line(const LineNode& node, Style style) {
        BRIVANTA_TRY(auto body, list(node.body, style.cramp()));
        const double theta = kRule * style.size() * options_.scale;
        BRIVANTA_TRY_VOID(count(1));
        if (node.over) {
            // Three thicknesses of space, one of rule and one of free space above it make up the
            // five added to the height. The rule has to be placed first, while the height is still
            // the body's own.
            body.rules.push_back({0, body.height + 3 * theta, body.width, theta});
            body.height += 5 * theta;
        } else {
            // Four thicknesses down, because y is the rule's lower edge; the space to the body is
            // again three.
            body.rules.push_back({0, -body.depth - 4 * theta, body.width, theta});
            body.depth += 5 * theta;
        }
        return body;
    }

    core::Result<MathBox> array(const ArrayNode& node, Style style) {
        // Cells start uncramped in their own style, whatever the surroundings, while the struts
        // and gaps below scale with the surrounding style.
        const Style cell_style{node.cell_style.value_or(MathStyle::text), false};
        const double m = style.size() * options_.scale;
        std::size_t columns = 0;
        // Rows may have different lengths; the longest sets the number of columns, and shorter
        // rows leave their last columns blank.
        for (const auto& row : node.rows) columns = std::max(columns, row.size());
        std::vector<std::vector<MathBox>> cells(node.rows.size());
        std::vector<double> widths(columns, 0);
        std::vector<double> heights(node.rows.size(), kStrutHeight * m);
        std::vector<double> depths(node.rows.size(), kStrutDepth * m);
        for (std::size_t r = 0; r < node.rows.size(); ++r) {
            for (std::size_t c = 0; c < node.rows[r].size(); ++c) {
                BRIVANTA_TRY(auto cell, list(node.rows[r][c], cell_style));
                widths[c] = std::max(widths[c], cell.width);
                heights[r] = std::max(heights[r], cell.height);
                depths[r] = std::max(depths[r], cell.depth);
                cells[r].push_back(std::move(cell));
            }
        }
        const auto alignment = [&](std::size_t c) {
            if (node.columns.empty()) return 'c';
            // With pair gaps the pattern repeats, so "rl" gives column 3 an 'l'; without them the
            // last letter carries on, so "lc" gives column 3 a 'c'.
            return node.pair_gaps ? node.columns[c % node.columns.size()] : node.columns[std::min(c, node.columns.size() - 1)];
        };
        std::vector<double> lefts(columns, 0);
        double x = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            // With pair gaps a column pair stands tight together and one em separates it from the
            // next. At one em, widths of 1, 2 and 1 start at 0, 1 and 4.
            if (c > 0) x += node.pair_gaps ? (c % 2 == 0 ? 1.0 * m : 0.0) : node.column_gap * m;
            lefts[c] = x;
            x += widths[c];
        }
        const double gap = node.jot ? kJot * m : 0;
        double total = 0;
        for (std::size_t r = 0; r < node.rows.size(); ++r) total += heights[r] + depths[r] + (r > 0 ? gap : 0);
        MathBox out;
        out.width = x;
        // The rows stacked from the top, the whole centred on the axis.
        double baseline = total / 2 + kAxis * m;
        for (std::size_t r = 0; r < cells.size(); ++r) {
            if (r > 0) baseline -= gap;
            baseline -= heights[r];
            for (std::size_t c = 0; c < cells[r].size(); ++c) {
                const double free = widths[c] - cells[r][c].width;
                const char align = alignment(c);
                const double dx = align == 'l' ? 0 : align == 'r' ? free : free / 2;
                place(out, std::move(cells[r][c]), lefts[c] + dx, baseline);
            }
            baseline -= depths[r];
        }
        // The placed cells may be smaller than their struts, so the stacked size is applied here;
        // otherwise the delimiters would be measured from the ink alone.
        out.height = std::max(out.height, total / 2 + kAxis * m);
        out.depth = std::max(out.depth, total / 2 - kAxis * m);
        if (node.left == 0 && node.right == 0) return out;
        const double size = delimiter_size(out, style);
        return delimited(node.left, std::move(out), node.right, style, size);
    }

    // Sends a node to the method for its kind. Kinds with a body come back to list, which makes
    // the tree walk recursive.
    core::Result<MathBox> atom(const MathNode& node, Style style) {
        const double m = style.size() * options_.scale;
        if (const auto* n = std::get_if<SymbolNode>(&node.value)) return symbol(*n, style);
        // The body is spaced as a list of its own; outside, the group counts as one atom with the
        // class of its node.
        if (const auto* n = std::get_if<GroupNode>(&node.value)) return list(n->body, style);
        if (const auto* n = std::get_if<ScriptsNode>(&node.value)) return scripts(*n, style);
        if (const auto* n = std::get_if<FractionNode>(&node.value)) return fraction(*n, style);
        if (const auto* n = std::get_if<RadicalNode>(&node.value)) return radical(*n, style);
        if (const auto* n = std::get_if<DelimitedNode>(&node.value)) {
            BRIVANTA_TRY(auto body, list(n->body, style));
            const double size = delimiter_size(body, style);
            return delimited(n->left, std::move(body), n->right, style, size);
        }
        if (const auto* n = std::get_if<SizedDelimiterNode>(&node.value)) {
            constexpr double kSizes[] = {1.2, 1.8, 2.4, 3.0};
            // Sizes outside 1 to 4 are held to the nearest end, so 0 gives 1.2 em and 9 gives 3.0
            // em.
            return delimiter(n->character, kSizes[std::clamp(n->size, 1, 4) - 1] * m, style);
        }
        if (const auto* n = std::get_if<BigOpNode>(&node.value)) return big_op(*n, style);
        if (const auto* n = std::get_if<OpNameNode>(&node.value)) return characters(n->name, FaceId::main, style);
        if (const auto* n = std::get_if<SpaceNode>(&node.value)) {
            MathBox space;
            space.width = n->em * m;
            return space;
        }
        if (const auto* n = std::get_if<AccentNode>(&node.value)) return accent(*n, style);
        if (const auto* n = std::get_if<LineNode>(&node.value)) return line(*n, style);
        // The new style reaches no further than this body, and the surrounding crampedness is
        // kept.
        if (const auto* n = std::get_if<StyleNode>(&node.value)) return list(n->body, Style{n->style, style.cramped});
        // The last kind is taken without a test, and std::get throws for a node of another kind,
        // so a new kind needs its branch before this line.
        return array(std::get<ArrayNode>(node.value), style);
    }
};

}  // namespace

// The glyphs of the result point to faces inside fonts, which therefore must outlive the box.
core::Result<MathBox> layout_math(const MathList& list, const MathFonts& fonts, const MathLayoutOptions& options) {
    return Layouter(fonts, options).list(list, Style{MathStyle::display, false});
}

// Tests a finished box against the limits on items and extent; layout_math does not call it. The
// finite test is needed because a comparison with NaN is false and would let such a box pass.
core::Result<void> check_math_layout(const MathBox& box) {
    const bool finite = std::isfinite(box.width) && std::isfinite(box.height) && std::isfinite(box.depth);
    if (!finite || box.item_count() > kMathLayoutItemLimit || box.width > kMathLayoutExtentLimit ||
        box.height + box.depth > kMathLayoutExtentLimit)
        return formula_too_large();
    return {};
}

}  // namespace brivanta::formula
