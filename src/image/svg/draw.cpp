/*
 * Draws a checked SVG document through cairo, and measures what that drawing will cost.
 * plan_svg_render and draw_svg_document send the same tree walk over the root's children: first
 * with a budget, which counts nodes and segments and records a box for each translucent element,
 * then without one, which paints and uses those boxes up in the same order. Both walks must
 * therefore take the same branches, and need the same document, size and output transform. On the
 * way down, style is resolved from style attributes, style sheets and presentation attributes and
 * handed to the children by value, while cairo's save and restore carry transforms and clips.
 * svg_document_size supplies the size that both calls take.
 */
#include "image/svg/draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "image/svg/cairo_library.hpp"
#include "image/svg/paint.hpp"
#include "image/svg/path_data.hpp"
#include "image/svg/prescan.hpp"
#include "image/svg/render_budget.hpp"
#include "image/svg/xml_library.hpp"

namespace brivanta::image {
namespace {

using core::Result;

// The view points into the XML tree, so it is valid only while the document lives.
std::string_view name_of(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Copies the value out, since xmlGetProp returns a string the caller has to free. It disregards
// namespaces, so asking for "href" also finds xlink:href. An absent attribute gives nullopt, an
// empty one an empty string.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xml_api().xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::nullopt;
    std::string text = reinterpret_cast<const char*>(value);
    (*xml_api().xmlFree)(value);
    return text;
}

// The rules of the document's style sheets for the simple selectors: a tag, ".class", "#id" and
// "tag.class", in comma lists. A later rule of equal or higher specificity wins.
class StyleSheet {
public:
    // Collects rules in document order, on which lookup relies to let later rules win. Text and
    // CDATA children are parsed one by one, so a rule has to lie whole within one of them.
    explicit StyleSheet(const SvgCheckedDocument& document) {
        for (const SvgGraphNode& element : document.elements) {
            if (name_of(element.node) != "style") continue;
            for (const xmlNode* child = element.node->children; child != nullptr; child = child->next)
                if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content != nullptr)
                    parse(reinterpret_cast<const char*>(child->content));
        }
    }

    // Scans all rules and keeps the best value so far. With "rect{fill:red} .a{fill:blue}
    // rect{fill:green}", a rect of class a gets red at 1, then blue at 10; green, at 1 again, is
    // passed over.
    std::optional<std::string> lookup(const xmlNode* node, std::string_view name) const {
        std::optional<std::string> found;
        int best = -1;
        for (const Rule& rule : rules_) {
            const int specificity = matches(rule.selector, node);
            if (specificity < 0 || specificity < best) continue;
            // The bar rises only when the rule really declares the property, so a "#id" rule that
            // sets just the stroke does not hide a fill from a weaker rule.
            if (const auto value = declaration(rule.declarations, name)) {
                found = std::string(*value);
                best = specificity;
            }
        }
        return found;
    }

    // Also serves the style attribute, which has the same "name: value;" form. The last
    // declaration of a name wins, so "fill:red;fill:blue" gives blue, and items without a colon
    // are passed over. The result is a view into `declarations`; callers copy it before that text
    // goes away.
    static std::optional<std::string_view> declaration(std::string_view declarations, std::string_view name) {
        std::optional<std::string_view> found;
        while (!declarations.empty()) {
            const std::size_t end = std::min(declarations.find(';'), declarations.size());
            const std::string_view item = declarations.substr(0, end);
            declarations = end < declarations.size() ? declarations.substr(end + 1) : std::string_view{};
            const std::size_t colon = item.find(':');
            if (colon != std::string_view::npos && trim_svg_space(item.substr(0, colon)) == name)
                found = trim_svg_space(item.substr(colon + 1));
        }
        return found;
    }

private:
    // Owns its text, because the views handled while parsing point into the XML node's content.
    struct Rule {
        std::string selector;
        std::string declarations;
    };

    // Cuts the sheet at braces and stores one rule per selector of a comma list: "rect,
    // .a{fill:red}" becomes two rules with the same declarations, each matched with its own
    // specificity. Parsing ends quietly at the first block that lacks a brace.
    void parse(std::string_view sheet) {
        while (true) {
            const std::size_t open = sheet.find('{');
            const std::size_t close = sheet.find('}', open);
            if (open == std::string_view::npos || close == std::string_view::npos) return;
            std::string_view selectors = sheet.substr(0, open);
            const std::string declarations(sheet.substr(open + 1, close - open - 1));
            while (!selectors.empty()) {
                const std::size_t comma = std::min(selectors.find(','), selectors.size());
                const std::string_view selector = trim_svg_space(selectors.substr(0, comma));
                if (!selector.empty()) rules_.push_back({std::string(selector), declarations});
                selectors = comma < selectors.size() ? selectors.substr(comma + 1) : std::string_view{};
            }
            sheet = sheet.substr(close + 1);
        }
    }

    // The selector's specificity when it matches the element, else −1.
    static int matches(std::string_view selector, const xmlNode* node) {
        // An element without an id compares unequal to any text, so it never matches here.
        if (selector.starts_with('#')) return attribute(node, "id") == selector.substr(1) ? 100 : -1;
        const std::size_t dot = selector.find('.');
        // Without a dot the whole selector is taken as the tag. A combined selector such as "g
        // rect" is thus compared as one name and matches nothing.
        const std::string_view tag = selector.substr(0, dot);
        if (!tag.empty() && tag != "*" && tag != name_of(node)) return -1;
        if (dot == std::string_view::npos) return tag == "*" ? 0 : 1;
        const std::string_view wanted = selector.substr(dot + 1);
        const std::string classes = attribute(node, "class").value_or("");
        std::string_view rest = classes;
        // Compares whole words of the class list, so ".a" matches class="b a" but not class="ab".
        while (!rest.empty()) {
            const std::size_t space = std::min(rest.find(' '), rest.size());
            if (rest.substr(0, space) == wanted) return tag.empty() ? 10 : 11;
            rest = space < rest.size() ? rest.substr(space + 1) : std::string_view{};
        }
        return -1;
    }

    std::vector<Rule> rules_;
};

// A property from the style attribute, else the style sheets, else the presentation attribute.
std::optional<std::string> property(const StyleSheet& sheet, const xmlNode* node, std::string_view name) {
    // A style attribute that does not declare the property falls through to the next source
    // instead of ending the search.
    if (const auto style = attribute(node, "style"))
        if (const auto value = StyleSheet::declaration(*style, name)) return std::string(*value);
    if (auto value = sheet.lookup(node, name)) return value;
    return attribute(node, std::string(name).c_str());
}

// An absent attribute and one that parse_svg_length rejects both give the fallback, so callers
// need not tell them apart.
double number_or(const xmlNode* node, const char* name, double fallback, double reference = 0) {
    const auto text = attribute(node, name);
    if (!text) return fallback;
    return parse_svg_length(*text, reference).value_or(fallback);
}

// Holds what children inherit, starting from SVG's initial values. Opacity, clip-path, display and
// transform are left out on purpose: they act on an element as a whole, and handing them down
// would apply them again at each level.
struct Style {
    std::string fill = "black";
    std::string stroke = "none";
    std::string color = "black";
    double fill_opacity = 1, stroke_opacity = 1, stroke_width = 1, miter_limit = 4;
    bool even_odd = false, visible = true;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
};

// Values outside 0 to 1 are clamped, and an infinity or NaN counts as fully opaque, so cairo gets
// a finite alpha.
double opacity_value(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::clamp(std::isfinite(value) ? value : 1.0, 0.0, 1.0);
}

// Takes the parent's style by value and overwrites only the properties found on this node;
// siblings therefore never see each other's changes.
Style inherit_style(const StyleSheet& sheet, const xmlNode* node, Style style) {
    if (auto v = property(sheet, node, "fill")) style.fill = *v;
    if (auto v = property(sheet, node, "stroke")) style.stroke = *v;
    // `color` is kept as text beside the paints so that currentColor is resolved when a shape is
    // painted, with the color in force there, not where the fill was set.
    if (auto v = property(sheet, node, "color")) style.color = *v;
    if (auto v = property(sheet, node, "fill-opacity")) style.fill_opacity = opacity_value(*v);
    if (auto v = property(sheet, node, "stroke-opacity")) style.stroke_opacity = opacity_value(*v);
    // A width that cannot be parsed leaves the inherited one in place.
    if (auto v = property(sheet, node, "stroke-width")) style.stroke_width = parse_svg_length(*v).value_or(style.stroke_width);
    if (auto v = property(sheet, node, "stroke-miterlimit")) style.miter_limit = std::strtod(v->c_str(), nullptr);
    if (auto v = property(sheet, node, "fill-rule")) style.even_odd = *v == "evenodd";
    if (auto v = property(sheet, node, "visibility")) style.visible = *v != "hidden" && *v != "collapse";
    if (auto v = property(sheet, node, "stroke-linecap"))
        style.cap = *v == "round" ? CAIRO_LINE_CAP_ROUND : *v == "square" ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
    if (auto v = property(sheet, node, "stroke-linejoin"))
        style.join = *v == "round" ? CAIRO_LINE_JOIN_ROUND : *v == "bevel" ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER;
    return style;
}

// Applies an SVG transform list to cairo's current transform, left to right.
void apply_transform(cairo_t* cr, const std::optional<std::string>& text) {
    // Each cairo call puts its transform in front of the existing ones for later points, so
    // applying the list left to right gives SVG's nesting: in "translate(10) scale(2)" the point 3
    // is doubled first and lands at 16.
    if (!text) return;
    std::string_view rest = *text;
    while (true) {
        const std::size_t open = rest.find('(');
        const std::size_t close = rest.find(')');
        // Ends the list at its close or at the first broken pair of parentheses; the transforms
        // before it stay applied.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) return;
        const std::string_view name = trim_svg_space(rest.substr(0, open));
        std::string arguments(rest.substr(open + 1, close - open - 1));
        // strtod skips blanks but not commas, so commas become blanks first.
        std::replace(arguments.begin(), arguments.end(), ',', ' ');
        double v[6] = {};
        int count = 0;
        const char* cursor = arguments.c_str();
        while (count < 6) {
            char* end = nullptr;
            const double value = std::strtod(cursor, &end);
            // No progress means no further number; without this test the loop would keep storing
            // zeros until it had six.
            if (end == cursor) break;
            v[count++] = value;
            cursor = end;
        }
        // After the first transform, the text before "(" still begins with the separator, as in ",
        // scale"; the last word after a comma or blank is the name.
        const std::string_view name_part = name.substr(name.find_last_of(", \t\n") == std::string_view::npos ? 0 : name.find_last_of(", \t\n") + 1);
        if (name_part == "matrix" && count == 6) {
            cairo_matrix_t m;
            // SVG's a b c d e f is the same order as cairo's xx, yx, xy, yy, x0, y0, so the values
            // pass straight through.
            cairo_api().cairo_matrix_init(&m, v[0], v[1], v[2], v[3], v[4], v[5]);
            cairo_api().cairo_transform(cr, &m);
        } else if (name_part == "translate" && count >= 1) {
            cairo_api().cairo_translate(cr, v[0], count > 1 ? v[1] : 0);
        } else if (name_part == "scale" && count >= 1) {
            // A single factor scales both axes, while a single translate value leaves y at 0.
            cairo_api().cairo_scale(cr, v[0], count > 1 ? v[1] : v[0]);
        } else if (name_part == "rotate" && count >= 1) {
            const double radians = v[0] * std::numbers::pi / 180.0;
            // Moves the centre to the origin, turns, and moves back. Missing centre values are
            // still 0 and make both shifts do nothing. "rotate(90 10 10)" keeps (10,10) in place
            // and takes (20,10) to (10,20).
            cairo_api().cairo_translate(cr, v[1], v[2]);
            cairo_api().cairo_rotate(cr, radians);
            cairo_api().cairo_translate(cr, -v[1], -v[2]);
        } else if ((name_part == "skewX" || name_part == "skewY") && count == 1) {
            const double t = std::tan(v[0] * std::numbers::pi / 180.0);
            cairo_matrix_t m;
            cairo_api().cairo_matrix_init(&m, 1, name_part == "skewY" ? t : 0, name_part == "skewX" ? t : 0, 1, 0, 0);
            cairo_api().cairo_transform(cr, &m);
        }
        rest = rest.substr(close + 1);
    }
}

// Drops one reference only. cairo_set_source takes its own, so the context can go on using a
// gradient after the unique_ptr is gone.
struct PatternFree {
    void operator()(cairo_pattern_t* pattern) const { cairo_api().cairo_pattern_destroy(pattern); }
};

// Walks the document in drawing order. With a budget it only measures: every drawn element,
// segment and bound is counted and each translucent group's layer sized into `layers`, in the
// order the groups are opened. Without one it paints, pushing each group on the layer measured
// for it, so that no group costs more than the budget saw.
class Drawer {
public:
    // Keeps references to the document, sheet, layers and token, which must outlive the drawer. A
    // null budget selects painting. `layers` is filled by the measuring walk and read by the
    // painting walk.
    Drawer(const SvgCheckedDocument& document, const StyleSheet& sheet, cairo_t* cr, SvgRenderBudget* budget,
           std::vector<SvgDeviceBox>& layers, const core::CancelToken& cancel)
        : document_(document), sheet_(sheet), cr_(cr), budget_(budget), layers_(layers), cancel_(cancel) {}

    // The raster box of what the children paint.
    Result<SvgDeviceBox> draw_children(const xmlNode* node, const Style& style) {
        // Boxes grow only while measuring; a painting walk gets default boxes back and its result
        // matters just for the error.
        SvgDeviceBox painted;
        for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            BRIVANTA_TRY(const SvgDeviceBox box, draw_element(child, style));
            painted.unite(box);
        }
        return painted;
    }

private:
    // Accepts both forms in use: a plain "#id" from href, and url(#id), with or without quotes,
    // from properties. An unknown id or a value that is not local gives null, and each caller
    // decides what that means.
    const xmlNode* referenced(const xmlNode* node, std::string_view value) const {
        std::string_view id = trim_svg_space(value);
        if (id.starts_with("url(")) {
            id = trim_svg_space(id.substr(4, id.find(')') - 4));
            if (!id.empty() && (id.front() == '"' || id.front() == '\'')) id = id.substr(1, id.size() - 2);
        }
        if (!id.starts_with('#')) return nullptr;
        const auto found = document_.ids.find(std::string(id.substr(1)));
        (void)node;
        return found == document_.ids.end() ? nullptr : document_.elements[found->second].node;
    }

    bool measuring() const { return budget_ != nullptr; }

    Result<SvgDeviceBox> draw_element(const xmlNode* node, const Style& inherited) {
        BRIVANTA_TRY_VOID(check_svg_canceled(cancel_));
        const std::string_view name = name_of(node);
        // These elements define things and draw nothing where they stand; gradients, clip paths
        // and symbols are reached through references instead.
        if (name == "defs" || name == "symbol" || name == "clipPath" || name == "linearGradient" ||
            name == "radialGradient" || name == "style" || name == "title" || name == "desc" || name == "metadata" ||
            name == "stop")
            return SvgDeviceBox{};
        // Skips the whole subtree before it is counted or given a layer. Both walks must make this
        // choice alike, or the layer indices would drift apart.
        if (property(sheet_, node, "display") == "none") return SvgDeviceBox{};
        if (measuring()) BRIVANTA_TRY_VOID(budget_->count_node());
        const Style style = inherit_style(sheet_, node, inherited);
        const double opacity = opacity_value(property(sheet_, node, "opacity").value_or("1"));
        const bool layered = opacity < 1;
        const xmlNode* clip_path = clip_path_of(node);
        // What a renderer composites apart (translucency, a clip mask, isolation or a blend
        // mode) costs a layer in the budget, even where cairo clips without one.
        const bool own_layer = layered || clip_path != nullptr || property(sheet_, node, "isolation") == "isolate" ||
                               property(sheet_, node, "mix-blend-mode").value_or("normal") != "normal";
        // The slot is reserved on entry, before the children are walked, so an outer group gets
        // index 0 and the group inside it index 1, which is the order in which painting opens
        // them. An index is kept instead of a reference, because nested groups may make the vector
        // reallocate.
        std::size_t layer = layers_.size();
        if (layered && measuring()) layers_.emplace_back();
        if (layered && !measuring()) {
            // More translucent groups than were measured means the plan does not belong to this
            // walk, so it stops with an error instead of pushing a group of unmeasured size.
            if (next_layer_ >= layers_.size()) return svg_invalid_error();
            layer = next_layer_++;
        }
        // Encloses the transform, the clip and the layer's limit, so that the one restore below
        // undoes all of them before the next sibling.
        cairo_api().cairo_save(cr_);
        apply_transform(cr_, attribute(node, "transform"));
        // Comes after the transform, because the clip path is given in the element's own user
        // space, and before the group is pushed, so that the clip also bounds the group's surface.
        Result<void> clipped = apply_clip(clip_path);
        if (layered && !measuring() && clipped) push_layer(layers_[layer]);
        Result<SvgDeviceBox> drawn = clipped ? draw_content(node, name, style) : std::unexpected(clipped.error());
        // Tests the same condition as the push and not whether the content succeeded: a group that
        // was pushed is popped even when drawing inside it failed.
        if (layered && !measuring() && clipped) {
            cairo_api().cairo_pop_group_to_source(cr_);
            // Opacity is applied once to the finished group, so overlapping children do not show
            // through each other. The clip that push_layer set is still in force here and limits
            // this paint too.
            cairo_api().cairo_paint_with_alpha(cr_, opacity);
        }
        cairo_api().cairo_restore(cr_);
        if (drawn && own_layer && measuring()) {
            // Runs after cairo_restore, so returning a budget error from here leaves no saved
            // state behind. The children's boxes are complete by now, and the box that the budget
            // returns is the one painting will use.
            BRIVANTA_TRY(const SvgDeviceBox box, budget_->add_layer(*drawn, clip_path != nullptr));
            if (layered) layers_[layer] = box;
        }
        return drawn;
    }

    // A group limited to its measured box: cairo sizes the pushed surface by the clip.
    void push_layer(const SvgDeviceBox& box) {
        cairo_matrix_t user;
        cairo_api().cairo_get_matrix(cr_, &user);
        // The box is in raster pixels, so the rectangle is drawn under the identity matrix. The
        // user matrix has to be back before the push, since the group's content is drawn with it.
        cairo_api().cairo_identity_matrix(cr_);
        // cairo_rectangle adds to the current path, and anything left there would become part of
        // the clip.
        cairo_api().cairo_new_path(cr_);
        cairo_api().cairo_rectangle(cr_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        cairo_api().cairo_clip(cr_);
        cairo_api().cairo_set_matrix(cr_, &user);
        cairo_api().cairo_push_group(cr_);
    }

    Result<SvgDeviceBox> draw_content(const xmlNode* node, std::string_view name, const Style& style) {
        if (name == "g" || name == "a" || name == "switch") return draw_children(node, style);
        if (name == "svg") {
            cairo_api().cairo_translate(cr_, number_or(node, "x", 0), number_or(node, "y", 0));
            return draw_children(node, style);
        }
        if (name == "use") {
            const auto href = attribute(node, "href");
            const xmlNode* target = href ? referenced(node, *href) : nullptr;
            // An unresolved reference draws nothing and is no error.
            if (target == nullptr) return SvgDeviceBox{};
            cairo_api().cairo_translate(cr_, number_or(node, "x", 0), number_or(node, "y", 0));
            // draw_element skips symbols, so a referenced symbol's children are drawn from here,
            // with the symbol's own properties laid over those of the `use`. Other targets take
            // the normal route with their own transform, clip and opacity. Nothing in this
            // recursion limits its depth; it depends on the document having no reference cycles.
            if (name_of(target) == "symbol") return draw_children(target, inherit_style(sheet_, target, style));
            return draw_element(target, style);
        }
        cairo_api().cairo_new_path(cr_);
        const std::uint64_t segments = append_shape(node, name);
        SvgDeviceBox painted;
        // Visibility is tested at the shape and not in draw_element, because a child may set
        // itself visible again inside a hidden group.
        if (segments > 0 && style.visible) {
            if (measuring()) {
                BRIVANTA_TRY_VOID(budget_->count_segments(segments));
                BRIVANTA_TRY(painted, painted_box(style));
            } else {
                paint_shape(style);
            }
        }
        // Filling and stroking keep the path, so it is cleared here.
        cairo_api().cairo_new_path(cr_);
        return painted;
    }

    // The raster box the current path covers when filled and stroked with `style`.
    Result<SvgDeviceBox> painted_box(const Style& style) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Gives the extents of the bare geometry in user space, without stroke or clip. They count
        // even when the fill is "none", so the box may be larger than what is painted.
        cairo_api().cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
        BRIVANTA_TRY(SvgDeviceBox box, svg_device_box(cr_, x1, y1, x2, y2));
        if (style.stroke_width > 0 && style.stroke != "none") {
            // cairo_stroke_extents works from the current line settings, so these must match the
            // ones paint_shape uses, or the layer could be measured too small.
            cairo_api().cairo_set_line_width(cr_, style.stroke_width);
            cairo_api().cairo_set_line_cap(cr_, style.cap);
            cairo_api().cairo_set_line_join(cr_, style.join);
            cairo_api().cairo_set_miter_limit(cr_, style.miter_limit);
            cairo_api().cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
            BRIVANTA_TRY(const SvgDeviceBox stroke, svg_device_box(cr_, x1, y1, x2, y2));
            box.unite(stroke);
        }
        return box;
    }

    // Appends the geometry of a shape element to the current path; its segment count, 0 for no
    // geometry.
    std::uint64_t append_shape(const xmlNode* node, std::string_view name) {
        if (name == "path") {
            const auto d = attribute(node, "d");
            return d ? append_svg_path_data(cr_, *d) : 0;
        }
        if (name == "polyline" || name == "polygon") {
            const auto points = attribute(node, "points");
            return points ? append_svg_points(cr_, *points, name == "polygon") : 0;
        }
        if (name == "line") {
            cairo_api().cairo_move_to(cr_, number_or(node, "x1", 0), number_or(node, "y1", 0));
            cairo_api().cairo_line_to(cr_, number_or(node, "x2", 0), number_or(node, "y2", 0));
            return 1;
        }
        if (name == "rect") {
            const double x = number_or(node, "x", 0), y = number_or(node, "y", 0);
            const double w = number_or(node, "width", 0), h = number_or(node, "height", 0);
            // Returning here also keeps the upper limit of the clamps below above zero.
            if (w <= 0 || h <= 0) return 0;
            const auto rx_text = attribute(node, "rx");
            const auto ry_text = attribute(node, "ry");
            // A missing radius takes the value of the other, so ry="5" alone rounds by 5 both
            // ways. The clamp holds each to half the side: a radius of 8 on a width of 10 becomes
            // 5.
            double rx = rx_text ? number_or(node, "rx", 0) : (ry_text ? number_or(node, "ry", 0) : 0);
            double ry = ry_text ? number_or(node, "ry", 0) : rx;
            rx = std::clamp(rx, 0.0, w / 2);
            ry = std::clamp(ry, 0.0, h / 2);
            // A radius of 0 must leave before the scaling below, which would divide by it and give
            // cairo a matrix it cannot invert.
            if (rx == 0 || ry == 0) {
                cairo_api().cairo_rectangle(cr_, x, y, w, h);
                return 4;
            }
            // Scales so that the elliptical corners become unit circles. cairo transforms points
            // as they are added and does not save the path with the state, so the restore undoes
            // the scaling but keeps the outline, and the stroke is not distorted.
            cairo_api().cairo_save(cr_);
            cairo_api().cairo_translate(cr_, x, y);
            cairo_api().cairo_scale(cr_, rx, ry);
            // The sides measured in radii. With w = 40 and rx = 10, iw is 4 and the right-hand
            // arcs are centred at 3, which is 30 in user units, one radius from the edge.
            const double iw = w / rx, ih = h / ry, pi = std::numbers::pi;
            // Keeps the first arc from being joined by a line to a shape already in the path, as
            // can happen in a clip path.
            cairo_api().cairo_new_sub_path(cr_);
            // cairo_arc draws a line from the current point to the start of each arc, so the four
            // corners bring the straight sides with them: four arcs and four sides make the 8
            // segments.
            cairo_api().cairo_arc(cr_, iw - 1, 1, 1, -pi / 2, 0);
            cairo_api().cairo_arc(cr_, iw - 1, ih - 1, 1, 0, pi / 2);
            cairo_api().cairo_arc(cr_, 1, ih - 1, 1, pi / 2, pi);
            cairo_api().cairo_arc(cr_, 1, 1, 1, pi, 3 * pi / 2);
            cairo_api().cairo_close_path(cr_);
            cairo_api().cairo_restore(cr_);
            return 8;
        }
        if (name == "circle" || name == "ellipse") {
            const double cx = number_or(node, "cx", 0), cy = number_or(node, "cy", 0);
            const double rx = name == "circle" ? number_or(node, "r", 0) : number_or(node, "rx", 0);
            const double ry = name == "circle" ? rx : number_or(node, "ry", 0);
            // A zero radius would make the scale below singular, so such shapes count as having no
            // geometry.
            if (rx <= 0 || ry <= 0) return 0;
            cairo_api().cairo_save(cr_);
            cairo_api().cairo_translate(cr_, cx, cy);
            cairo_api().cairo_scale(cr_, rx, ry);
            cairo_api().cairo_new_sub_path(cr_);
            cairo_api().cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_api().cairo_close_path(cr_);
            cairo_api().cairo_restore(cr_);
            return 4;
        }
        return 0;
    }

    void paint_shape(const Style& style) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Taken once, without the stroke width, as the bounding box for gradients of both the fill
        // and the stroke.
        cairo_api().cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
        const bool filled = set_paint(style.fill, style.fill_opacity, style.color, x1, y1, x2, y2);
        const bool stroked = style.stroke_width > 0 && style.stroke != "none";
        if (filled) {
            cairo_api().cairo_set_fill_rule(cr_, style.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            // Keeps the path for the stroke, which is painted second and so lies over the fill.
            cairo_api().cairo_fill_preserve(cr_);
        }
        // The source is set anew here, replacing the one used for the fill. A stroke whose paint
        // draws nothing is left out.
        if (stroked && set_paint(style.stroke, style.stroke_opacity, style.color, x1, y1, x2, y2)) {
            cairo_api().cairo_set_line_width(cr_, style.stroke_width);
            cairo_api().cairo_set_line_cap(cr_, style.cap);
            cairo_api().cairo_set_line_join(cr_, style.join);
            cairo_api().cairo_set_miter_limit(cr_, style.miter_limit);
            cairo_api().cairo_stroke_preserve(cr_);
        }
    }

    // Sets the source to a colour or gradient; false for "none" or a paint that draws nothing.
    bool set_paint(const std::string& paint, double opacity, const std::string& current_color, double x1, double y1,
                   double x2, double y2) {
        const std::string_view value = trim_svg_space(paint);
        if (value == "none" || value.empty()) return false;
        if (value.starts_with("url(")) {
            const xmlNode* gradient = referenced(nullptr, value);
            if (gradient == nullptr) {
                // Text after the parenthesis is the fallback for a reference that does not
                // resolve: "url(#gone) red" paints red, and without a fallback nothing is painted.
                const std::size_t close = value.find(')');
                const std::string_view fallback = close == std::string_view::npos ? "" : trim_svg_space(value.substr(close + 1));
                return !fallback.empty() && set_paint(std::string(fallback), opacity, current_color, x1, y1, x2, y2);
            }
            return set_gradient(gradient, opacity, x1, y1, x2, y2);
        }
        const std::string_view colour_text = value == "currentColor" ? std::string_view(current_color) : value;
        // A colour that cannot be parsed becomes the default SvgColor, and the shape is still
        // painted.
        const SvgColor colour = parse_svg_color(colour_text).value_or(SvgColor{});
        cairo_api().cairo_set_source_rgba(cr_, colour.r, colour.g, colour.b, opacity);
        return true;
    }

    bool set_gradient(const xmlNode* gradient, double opacity, double x1, double y1, double x2, double y2) {
        const bool linear = name_of(gradient) == "linearGradient";
        const bool user_space = attribute(gradient, "gradientUnits") == "userSpaceOnUse";
        const double reference = user_space ? 0 : 1;
        std::unique_ptr<cairo_pattern_t, PatternFree> pattern(
            linear ? cairo_api().cairo_pattern_create_linear(number_or(gradient, "x1", 0, reference), number_or(gradient, "y1", 0, reference),
                                                 number_or(gradient, "x2", 1, reference), number_or(gradient, "y2", 0, reference))
                   : [&] {
                         const double cx = number_or(gradient, "cx", 0.5, reference);
                         const double cy = number_or(gradient, "cy", 0.5, reference);
                         // The focus falls back to the centre, so a gradient without fx and fy is
                         // concentric.
                         return cairo_api().cairo_pattern_create_radial(number_or(gradient, "fx", cx, reference),
                                                            number_or(gradient, "fy", cy, reference), 0, cx, cy,
                                                            number_or(gradient, "r", 0.5, reference));
                     }());
        // Stops: the gradient's own, else those of the gradient it references.
        const xmlNode* stops = gradient;
        // Follows href until an element with stops is found. The hop limit ends the loop even if
        // gradients refer to each other in a circle.
        for (int hops = 0; hops < 8; ++hops) {
            bool has_stop = false;
            for (const xmlNode* c = stops->children; c != nullptr; c = c->next)
                has_stop = has_stop || (c->type == XML_ELEMENT_NODE && name_of(c) == "stop");
            const auto href = attribute(stops, "href");
            const xmlNode* next = href ? referenced(nullptr, *href) : nullptr;
            if (has_stop || next == nullptr) break;
            stops = next;
        }
        double last_offset = 0;
        for (const xmlNode* c = stops->children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE || name_of(c) != "stop") continue;
            const auto offset_text = attribute(c, "offset").value_or("0");
            double offset = std::strtod(offset_text.c_str(), nullptr);
            if (offset_text.find('%') != std::string::npos) offset /= 100.0;
            // Offsets may not run backwards: 0.5 followed by 0.3 is used as 0.5 and 0.5, which
            // gives a sharp change of colour.
            offset = std::max(last_offset, std::clamp(offset, 0.0, 1.0));
            last_offset = offset;
            const SvgColor colour = parse_svg_color(property(sheet_, c, "stop-color").value_or("black")).value_or(SvgColor{});
            // The fill or stroke opacity is multiplied into each stop, because a pattern source
            // has no alpha of its own to set.
            const double alpha = opacity_value(property(sheet_, c, "stop-opacity").value_or("1")) * opacity;
            cairo_api().cairo_pattern_add_color_stop_rgba(pattern.get(), offset, colour.r, colour.g, colour.b, alpha);
        }
        const auto spread = attribute(gradient, "spreadMethod");
        cairo_api().cairo_pattern_set_extend(pattern.get(), spread == "reflect" ? CAIRO_EXTEND_REFLECT
                                                : spread == "repeat" ? CAIRO_EXTEND_REPEAT
                                                                     : CAIRO_EXTEND_PAD);
        // The gradient space: the bounding box unless in user space, then its own transform.
        cairo_matrix_t space;
        cairo_api().cairo_matrix_init_identity(&space);
        if (!user_space) {
            // A shape without width or height, such as a horizontal line, has no box to stretch
            // the gradient over, and the matrix would be singular; nothing is painted.
            if (x2 - x1 <= 0 || y2 - y1 <= 0) return false;
            // Maps the unit square to the bounding box: (0,0) goes to (x1,y1) and (1,1) to
            // (x2,y2).
            cairo_api().cairo_matrix_init(&space, x2 - x1, 0, 0, y2 - y1, x1, y1);
        }
        // Borrows the context's matrix to multiply the box matrix and gradientTransform, starting
        // from the identity so that the element's own transform stays out. The current path is not
        // affected.
        cairo_api().cairo_save(cr_);
        cairo_api().cairo_identity_matrix(cr_);
        cairo_api().cairo_transform(cr_, &space);
        apply_transform(cr_, attribute(gradient, "gradientTransform"));
        cairo_matrix_t gradient_to_user;
        cairo_api().cairo_get_matrix(cr_, &gradient_to_user);
        cairo_api().cairo_restore(cr_);
        // cairo wants the opposite direction, from user space to pattern space, hence the inverse.
        // A singular gradientTransform has none, and the paint is dropped.
        if (cairo_api().cairo_matrix_invert(&gradient_to_user) != CAIRO_STATUS_SUCCESS) return false;
        cairo_api().cairo_pattern_set_matrix(pattern.get(), &gradient_to_user);
        // Must follow the restore: cairo fixes the pattern to the user space in force at this
        // call.
        cairo_api().cairo_set_source(cr_, pattern.get());
        return true;
    }

    // The clipPath element the element's clip-path names, if any.
    const xmlNode* clip_path_of(const xmlNode* node) const {
        const auto clip = property(sheet_, node, "clip-path");
        if (!clip || trim_svg_space(*clip) == "none") return nullptr;
        const xmlNode* clip_path = referenced(node, *clip);
        // A reference to some other kind of element, or to none, leaves the element unclipped.
        return clip_path != nullptr && name_of(clip_path) == "clipPath" ? clip_path : nullptr;
    }

    // Clips to the shapes of a clip path, in the element's user space; a measuring walk counts
    // their segments and checks their bounds.
    Result<void> apply_clip(const xmlNode* clip_path) {
        if (clip_path == nullptr) return {};
        cairo_api().cairo_new_path(cr_);
        // The saves here and around each child confine their transforms. The path outlives the
        // restores, so all children gather in one path, already transformed, and are clipped in
        // one go; one clip per child would leave just their intersection.
        cairo_api().cairo_save(cr_);
        apply_transform(cr_, attribute(clip_path, "transform"));
        bool even_odd = false;
        for (const xmlNode* c = clip_path->children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            BRIVANTA_TRY_VOID(check_svg_canceled(cancel_));
            cairo_api().cairo_save(cr_);
            apply_transform(cr_, attribute(c, "transform"));
            const std::uint64_t segments = append_shape(c, name_of(c));
            if (measuring() && segments > 0) {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // Covers the path gathered so far, earlier children included, not this child
                // alone.
                cairo_api().cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
                auto counted = budget_->count_segments(segments);
                auto bounded = counted ? svg_device_box(cr_, x1, y1, x2, y2) : std::unexpected(counted.error());
                if (!bounded) {
                    // Undoes the child's save and then the clip path's, which is why the error is
                    // not simply returned.
                    cairo_api().cairo_restore(cr_);
                    cairo_api().cairo_restore(cr_);
                    return std::unexpected(bounded.error());
                }
            }
            // One path can have one fill rule, so a single child with evenodd sets it for all of
            // them.
            even_odd = even_odd || property(sheet_, c, "clip-rule") == "evenodd";
            cairo_api().cairo_restore(cr_);
        }
        cairo_api().cairo_restore(cr_);
        // Set after the restores, which would otherwise put the earlier rule back. The clip then
        // narrows the one already in force and empties the path; with no geometry at all,
        // everything is clipped away.
        cairo_api().cairo_set_fill_rule(cr_, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_api().cairo_clip(cr_);
        return {};
    }

    const SvgCheckedDocument& document_;
    const StyleSheet& sheet_;
    cairo_t* cr_;
    SvgRenderBudget* budget_;
    std::vector<SvgDeviceBox>& layers_;
    // The next measured layer to use when painting; it advances on entry to each translucent
    // element, matching the order in which measuring reserved them.
    std::size_t next_layer_ = 0;
    const core::CancelToken& cancel_;
};

// Returns x, y, width and height, or nothing if fewer than four numbers can be read or a side is
// not positive. Callers can therefore divide by both sides.
std::optional<std::array<double, 4>> view_box(const xmlNode* root) {
    auto text = attribute(root, "viewBox");
    if (!text) return std::nullopt;
    std::replace(text->begin(), text->end(), ',', ' ');
    std::array<double, 4> v{};
    const char* cursor = text->c_str();
    for (double& value : v) {
        char* end = nullptr;
        value = std::strtod(cursor, &end);
        if (end == cursor) return std::nullopt;
        cursor = end;
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return v;
}

} // namespace

SvgDocumentSize svg_document_size(const SvgCheckedDocument& document) {
    // Needs at least one element, since front() on an empty vector is undefined; element 0 is the
    // root.
    const xmlNode* root = document.elements.front().node;
    SvgDocumentSize size;
    const auto box = view_box(root);
    if (box) {
        size.has_view_box = true;
        size.view_x = (*box)[0];
        size.view_y = (*box)[1];
        size.view_width = (*box)[2];
        size.view_height = (*box)[3];
    }
    const auto width = attribute(root, "width");
    const auto height = attribute(root, "height");
    // Without a viewBox, a side that is missing or cannot be parsed becomes 100.
    const double box_width = box ? (*box)[2] : 100, box_height = box ? (*box)[3] : 100;
    size.width = width ? parse_svg_length(*width, box_width).value_or(box_width) : box_width;
    size.height = height ? parse_svg_length(*height, box_height).value_or(box_height) : box_height;
    // One size alone keeps the viewBox's aspect ratio.
    if (box && width && !height) size.height = size.width * box_height / box_width;
    if (box && height && !width) size.width = size.height * box_width / box_height;
    return size;
}

namespace {

// Walks (measuring or painting) the root's children under cr's output transform.
Result<void> walk_svg_document(const SvgCheckedDocument& document, const SvgDocumentSize& size, cairo_t* cr,
                               SvgRenderBudget* budget, std::vector<SvgDeviceBox>& layers,
                               const core::CancelToken& cancel) {
    const xmlNode* root = document.elements.front().node;
    cairo_api().cairo_save(cr);
    if (size.has_view_box) {
        // xMidYMid meet: the viewBox scaled uniformly to fit and centred.
        const double scale = std::min(size.width / size.view_width, size.height / size.view_height);
        cairo_api().cairo_translate(cr, (size.width - size.view_width * scale) / 2, (size.height - size.view_height * scale) / 2);
        cairo_api().cairo_scale(cr, scale, scale);
        // Issued last and so applied to points first: the viewBox's corner moves to the origin
        // before scaling and centring.
        cairo_api().cairo_translate(cr, -size.view_x, -size.view_y);
    }
    const StyleSheet sheet(document);
    Drawer drawer(document, sheet, cr, budget, layers, cancel);
    // The root is not passed to draw_element, so its inheritable properties are resolved here for
    // its children.
    const Style style = inherit_style(sheet, root, Style{});
    const Result<SvgDeviceBox> drawn = drawer.draw_children(root, style);
    // Comes before the result is tested, so that it runs on failure as well.
    cairo_api().cairo_restore(cr);
    if (!drawn) return std::unexpected(drawn.error());
    return {};
}

} // namespace

// Walks the document on `cr` with a budget for the fitted raster size. The boxes are in raster
// pixels, so `cr` needs the same output transform here as in the later draw_svg_document call.
Result<SvgRenderPlan> plan_svg_render(const SvgCheckedDocument& document, const SvgDocumentSize& size,
                                      const SvgRasterFit& fit, cairo_t* cr, const core::CancelToken& cancel) {
    SvgRenderBudget budget(fit.width, fit.height);
    SvgRenderPlan plan;
    BRIVANTA_TRY_VOID(walk_svg_document(document, size, cr, &budget, plan.layers, cancel));
    plan.layer_bytes = budget.layer_bytes();
    return plan;
}

Result<void> draw_svg_document(const SvgCheckedDocument& document, const SvgDocumentSize& size,
                               const SvgRenderPlan& plan, cairo_t* cr, const core::CancelToken& cancel) {
    // The walk takes a list it may change, and the plan is const. Painting only reads the copy, so
    // one plan can serve several draws.
    std::vector<SvgDeviceBox> layers = plan.layers;
    return walk_svg_document(document, size, cr, nullptr, layers, cancel);
}

} // namespace brivanta::image
