/*
 * Parses SVG text with libxml2 and decides whether the tree may be drawn. parse_svg_xml comes
 * first, since it loads the library that the rest calls through xml_api. check_svg_document then
 * collects the elements and their ids in document order, scans attributes and style text for
 * references, adds these as edges beside the parent-child ones, and measures the graph with
 * references expanded. The result carries the memory estimate. Its elements point into the parsed
 * tree, so the document must outlive it.
 */
#include "image/svg/document.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/checked_math.hpp"
#include "image/svg/prescan.hpp"
#include "image/svg/xml_library.hpp"

namespace brivanta::image {
namespace {

using core::Result;

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
// Counts nodes of every kind in the child lists, such as text and comments, while the limit below
// counts elements alone.
constexpr std::size_t kMaxNodes = 16'384;
constexpr std::size_t kMaxElements = 8'192;
// Used for two depths: the nesting in the tree, and the longest chain in the graph once references
// are followed.
constexpr std::size_t kMaxDepth = 64;
constexpr std::uint64_t kMaxReferences = 32'768;

// An element outside this list refuses the whole document and is not skipped, so a name added here
// reaches the renderer.
constexpr std::array<std::string_view, 22> kElements = {
    "a",      "g",      "svg",     "use",      "defs",     "desc",     "path",     "rect",
    "line",   "stop",   "title",   "style",    "switch",   "symbol",   "circle",   "ellipse",
    "polygon", "metadata", "polyline", "clipPath", "linearGradient", "radialGradient"};
constexpr std::array<std::string_view, 7> kShapes = {"path", "rect", "line", "circle", "ellipse", "polygon", "polyline"};
// Must stay in lower case, because matches_without_case lowers only the text. The names serve both
// as attributes and as style properties.
constexpr std::array<std::string_view, 7> kEffects = {"mask", "filter", "marker", "marker-start", "marker-mid",
                                                      "marker-end", "stroke-dasharray"};

// Copies nothing, so the view lives as long as the tree. The pointer must not be null, as its
// length is measured.
std::string_view name_of(const xmlChar* name) { return reinterpret_cast<const char*>(name); }

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Compares the namespace itself and not the prefix, so a prefixed element passes if its prefix
// stands for SVG.
bool in_svg_namespace(const xmlNode* node) {
    return node->ns != nullptr && node->ns->href != nullptr && std::strcmp(reinterpret_cast<const char*>(node->ns->href), kSvgNamespace) == 0;
}

std::string attribute_text(const xmlAttr* attribute) {
    // The last argument asks for entities to be replaced by their content, which the parse did not
    // do. The result is a separate allocation that must go back through libxml2's own free
    // function; null becomes empty text.
    xmlChar* value = xml_api().xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    (*xml_api().xmlFree)(value);
    return text;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool matches_without_case(std::string_view text, std::size_t at, std::string_view word) {
    // `at` must not lie past the end, or this subtraction would wrap to a huge number.
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (ascii_lower(text[at + i]) != word[i]) return false;
    return true;
}

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' || text[at] == '\f')) ++at;
    return at;
}

// The expanded totals of the reference graph, memorised per element.
struct Totals {
    // Counted per use and not per element: something referenced twice adds its totals twice.
    std::uint64_t count = 0, weight = 0, path_bytes = 0, shapes = 0;
    // Elements on the longest chain downwards, 1 for a leaf.
    std::uint32_t height = 0;
};

// Walks the graph depth first and keeps each finished result, so a shared element is worked out
// once but added for every edge to it. If A has two edges to B and B two to C, the counts are 1
// for C, 3 for B and 7 for A. The node list is held by reference and must not change meanwhile.
class GraphMeasure {
public:
    GraphMeasure(const std::vector<SvgGraphNode>& nodes, const core::CancelToken& cancel)
        : nodes_(nodes), cancel_(cancel), state_(nodes.size(), 0), memo_(nodes.size()) {}

    Result<Totals> measure(std::size_t index, std::uint32_t depth) {
        BRIVANTA_TRY_VOID(check_svg_canceled(cancel_));
        if (depth > kMaxDepth) return svg_budget_error();
        // Meeting an element that is still in progress means a cycle, such as a reference to one's
        // own ancestor, which has no finite expansion.
        if (state_[index] == 1) return svg_unsupported_error();
        if (state_[index] == 2) {
            // The stored result came from another depth, so the limit is tested anew: height 6 met
            // at depth 60 would reach 65 and is refused.
            if (depth + memo_[index].height - 1 > kMaxDepth) return svg_budget_error();
            return memo_[index];
        }
        state_[index] = 1;
        const SvgGraphNode& node = nodes_[index];
        Totals totals{1, node.weight, node.path_bytes, node.is_shape ? 1u : 0u, 1};
        for (const std::size_t edge : node.edges) {
            BRIVANTA_TRY(const Totals child, measure(edge, depth + 1));
            totals.count += child.count;
            totals.weight += child.weight;
            totals.path_bytes += child.path_bytes;
            totals.shapes += child.shapes;
            totals.height = std::max(totals.height, child.height + 1);
            // Tested after every edge, so a doubling chain ends early: with two edges per level
            // the count is 16,383 at 14 levels, and the 15th is refused.
            if (totals.height > kMaxDepth || totals.count > 16'384 || totals.weight > kSvgWorkspaceCeiling ||
                totals.path_bytes > 1'048'576)
                return svg_budget_error();
        }
        state_[index] = 2;
        memo_[index] = totals;
        return totals;
    }

private:
    const std::vector<SvgGraphNode>& nodes_;
    const core::CancelToken& cancel_;
    std::vector<std::uint8_t> state_; // 0 not visited, 1 in progress, 2 done
    std::vector<Totals> memo_;
};

bool inside_clip_path(const xmlNode* node) {
    // Starts with the element itself, so a clipPath with a clip-path of its own counts as inside.
    // The loop ends at the document node, which is not an element.
    for (const xmlNode* n = node; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent)
        if (name_of(n->name) == "clipPath") return true;
    return false;
}

// The attributes and style text of one element: weight, path bytes and references.
Result<std::vector<std::string>> examine_element(SvgGraphNode& element, const core::CancelToken& cancel) {
    std::vector<std::string> references;
    const std::string_view element_name = name_of(element.node->name);
    for (const xmlAttr* a = element.node->properties; a != nullptr; a = a->next) {
        BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        // The name without its prefix, so href is treated alike with and without one.
        const std::string_view name = name_of(a->name);
        const std::string value = attribute_text(a);
        if (value.size() > 131'072) return svg_budget_error();
        // The estimate takes 16 bytes for each byte of attribute or style text: a value of 1,000
        // bytes weighs 16,000.
        element.weight += 16 * value.size();
        if (name == "base" || name.starts_with("on")) return svg_unsupported_error();
        // These attributes are tolerated only with the value "none".
        if (one_of(name, kEffects) && trim_svg_space(value) != "none") return svg_unsupported_error();
        if (name == "href") {
            // Holds for every element that has the attribute, so a link to something outside the
            // document refuses the picture.
            BRIVANTA_TRY(std::string id, parse_svg_local_reference(value));
            if (references.size() >= kMaxReferences) return svg_budget_error();
            references.push_back(std::move(id));
        } else {
            // Any other value is read as style text, which is how a fill like url(#g) becomes a
            // reference.
            BRIVANTA_TRY_VOID(scan_svg_css_text(value, references));
        }
        if (name == "d" || name == "points") {
            element.path_bytes += value.size();
            if (element.path_bytes > 1'048'576) return svg_budget_error();
        }
        if (name == "clip-path" && trim_svg_space(value) != "none" && inside_clip_path(element.node))
            return svg_unsupported_error();
    }
    if (element_name == "style") {
        for (const xmlNode* child = element.node->children; child != nullptr; child = child->next) {
            // Comments inside the style element are passed over; its text may be split over
            // several nodes.
            if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) continue;
            const std::string_view text = child->content != nullptr ? name_of(child->content) : "";
            if (text.size() > 32'768 || std::count(text.begin(), text.end(), '{') > 256) return svg_budget_error();
            // A list of its own, because a reference in a style sheet is refused, while one in an
            // attribute is returned.
            std::vector<std::string> sheet_references;
            BRIVANTA_TRY_VOID(scan_svg_css_text(text, sheet_references));
            if (!sheet_references.empty()) return svg_unsupported_error();
            element.weight += 16 * text.size();
        }
    }
    return references;
}

// Collects the elements in document order with the structural refusals of the walk.
Result<SvgCheckedDocument> collect_elements(xmlNode* root, const core::CancelToken& cancel) {
    SvgCheckedDocument out;
    std::size_t attributes_total = 0;
    // A stack of its own replaces recursion, and SIZE_MAX marks the root as having no parent.
    std::vector<std::pair<xmlNode*, std::size_t>> stack{{root, SIZE_MAX}}; // node, parent element index
    while (!stack.empty()) {
        BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        auto [node, parent] = stack.back();
        stack.pop_back();
        if (node->type == XML_PI_NODE) return svg_unsupported_error();
        if (node->type != XML_ELEMENT_NODE) continue;
        if (out.elements.size() >= kMaxElements) return svg_budget_error();
        // The document node counts too, so the root has 1 ancestor and an element can be at most
        // the 63rd on its path.
        std::size_t ancestors = 0;
        for (const xmlNode* n = node->parent; n != nullptr; n = n->parent) ++ancestors;
        if (ancestors >= kMaxDepth) return svg_budget_error();
        if (!in_svg_namespace(node)) return svg_unsupported_error();
        const std::string_view name = name_of(node->name);
        if (!one_of(name, kElements)) return svg_unsupported_error();
        std::size_t attributes = 0;
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) ++attributes;
        attributes_total += attributes;
        if (attributes > 64 || attributes_total > 65'536) return svg_budget_error();
        // The position the element is about to take. Ids and edges store this number, and the root
        // always gets 0.
        const std::size_t index = out.elements.size();
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            // Only the id without a namespace names an element; a prefixed one is passed over.
            if (name_of(a->name) != "id" || a->ns != nullptr) continue;
            const std::string id = attribute_text(a);
            // emplace reports false for an id already present, so a duplicate is invalid just as
            // an empty or overlong one is.
            if (id.empty() || id.size() > 256 || !out.ids.emplace(id, index).second) return svg_invalid_error();
            break;
        }
        SvgGraphNode element;
        element.node = node;
        element.is_shape = one_of(name, kShapes);
        out.elements.push_back(std::move(element));
        if (parent != SIZE_MAX) {
            // Child edges are all added before any reference, so the first child_count edges are
            // the children and the rest are references.
            out.elements[parent].edges.push_back(index);
            ++out.elements[parent].child_count;
        }
        // Children in document order: pushed in reverse onto the stack.
        std::vector<xmlNode*> children;
        for (xmlNode* child = node->children; child != nullptr; child = child->next) children.push_back(child);
        // Nodes that are not elements are pushed too, so that a processing instruction at any
        // level is noticed.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, index);
    }
    return out;
}

} // namespace

void SvgXmlDocFree::operator()(_xmlDoc* doc) const { xml_api().xmlFreeDoc(doc); }

std::string_view trim_svg_space(std::string_view text) {
    // ASCII white space and the non-breaking and other Unicode spaces that appear in practice.
    const auto is_space = [](std::string_view t, std::size_t at, bool from_end) -> std::size_t {
        const unsigned char c = static_cast<unsigned char>(from_end ? t[t.size() - 1] : t[at]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        // The non-breaking space is the two bytes C2 A0 in UTF-8.
        if (!from_end && t.size() - at >= 2 && c == 0xC2 && static_cast<unsigned char>(t[at + 1]) == 0xA0) return 2;
        // Read from the end, A0 comes first. Without the test for C2 before it, a letter such as
        // C3 A0 would lose its second byte.
        if (from_end && t.size() >= 2 && c == 0xA0 && static_cast<unsigned char>(t[t.size() - 2]) == 0xC2) return 2;
        return 0;
    };
    while (!text.empty()) {
        const std::size_t n = is_space(text, 0, false);
        if (n == 0) break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const std::size_t n = is_space(text, 0, true);
        if (n == 0) break;
        text.remove_suffix(n);
    }
    return text;
}

Result<std::string> parse_svg_local_reference(std::string_view value) {
    const std::string_view trimmed = trim_svg_space(value);
    // The "#" and up to 256 bytes, the same limit that collect_elements sets for an id.
    if (trimmed.size() < 2 || trimmed.size() > 257 || trimmed[0] != '#') return svg_unsupported_error();
    const std::string_view id = trimmed.substr(1);
    // Refuses quotes, brackets and white space inside the name, and a second "#".
    if (id.find_first_of("\t\n\f\r \"#'()\\") != std::string_view::npos) return svg_unsupported_error();
    return std::string(id);
}

Result<void> scan_svg_css_text(std::string_view text, std::vector<std::string>& references) {
    // Each of these could hide a word from the plain search below, as an escape can spell url
    // without its letters, or bring in rules the search does not know.
    if (text.find('\\') != std::string_view::npos || text.find("/*") != std::string_view::npos ||
        text.find('@') != std::string_view::npos)
        return svg_unsupported_error();
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const std::string_view effect : kEffects) {
            if (!matches_without_case(text, at, effect)) continue;
            const std::size_t after = skip_space(text, at + effect.size());
            // Refused whatever value follows, "none" included. The match need not start a word, so
            // "my-filter:" is caught too.
            if (after < text.size() && text[after] == ':') return svg_unsupported_error();
        }
        if (!matches_without_case(text, at, "url")) continue;
        const std::size_t open = skip_space(text, at + 3);
        // The letters url without a bracket after them are ordinary text.
        if (open >= text.size() || text[open] != '(') continue;
        const std::size_t close = text.find(')', open);
        if (close == std::string_view::npos) return svg_invalid_error();
        std::string_view content = trim_svg_space(text.substr(open + 1, close - open - 1));
        if (!content.empty() && (content[0] == '"' || content[0] == '\'')) {
            // The length test keeps a single quote mark from passing as both the opening and the
            // closing one.
            if (content.size() < 2 || content.back() != content[0]) return svg_invalid_error();
            content = content.substr(1, content.size() - 2);
        }
        if (references.size() >= kMaxReferences) return svg_budget_error();
        // From url( '#g1' ) the white space, then the quotes and then the "#" are taken off, which
        // leaves g1.
        BRIVANTA_TRY(std::string id, parse_svg_local_reference(content));
        references.push_back(std::move(id));
        // Goes on behind the bracket, so the content of url() is not scanned again.
        at = close;
    }
    return {};
}

Result<SvgXmlDocument> parse_svg_xml(std::span<const std::uint8_t> text, const core::CancelToken& cancel) {
    // Has to come before xml_api, whose functions are bound by it.
    BRIVANTA_TRY_VOID(load_xml());
    const auto& xml = xml_api();
    const std::unique_ptr<xmlParserCtxt, decltype(xml.xmlFreeParserCtxt)> context(xml.xmlNewParserCtxt(),
                                                                                  xml.xmlFreeParserCtxt);
    if (!context) return core::Error::untranslated(core::ErrorKind::internal, "xmlNewParserCtxt failed");
    // No network, no DTD loading, no entity substitution; the text was checked to hold no DOCTYPE.
    SvgXmlDocument document(xml.xmlCtxtReadMemory(context.get(), reinterpret_cast<const char*>(text.data()),
                                                  static_cast<int>(text.size()), nullptr, "UTF-8",
                                                  XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
    // Asked before the outcome of the parse is looked at, so a cancel wins over a parse error.
    BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
    if (!document) {
        const xmlError* error = xml.xmlCtxtGetLastError(context.get());
        // Copied, because the error and its message belong to the parser context, which is freed
        // on return.
        std::string message = error != nullptr && error->message != nullptr ? error->message : "XML parse error";
        while (!message.empty() && message.back() == '\n') message.pop_back();
        return core::Error::untranslated(core::ErrorKind::bad_input, message);
    }
    std::size_t nodes = 0;
    std::vector<xmlNode*> stack{document->children};
    while (!stack.empty()) {
        // One entry stands for a whole list of siblings, which the inner loop walks.
        xmlNode* first = stack.back();
        stack.pop_back();
        for (xmlNode* n = first; n != nullptr; n = n->next) {
            if (++nodes > kMaxNodes) return svg_budget_error();
            if (n->children != nullptr && n->type == XML_ELEMENT_NODE) stack.push_back(n->children);
        }
    }
    return document;
}

Result<SvgCheckedDocument> check_svg_document(_xmlDoc* document, std::uint64_t source_length,
                                              const core::CancelToken& cancel) {
    xmlNode* root = xml_api().xmlDocGetRootElement(document);
    // The namespace is tested as well: an element merely named svg is not enough.
    if (root == nullptr || name_of(root->name) != "svg" || !in_svg_namespace(root)) return svg_invalid_error();
    // Covers the processing instructions beside the root, which collect_elements cannot meet
    // because it starts at the root.
    for (xmlNode* n = document->children; n != nullptr; n = n->next)
        if (n->type == XML_PI_NODE) return svg_unsupported_error();
    BRIVANTA_TRY(SvgCheckedDocument checked, collect_elements(root, cancel));

    std::uint64_t references_total = 0;
    // Stops are counted as they stand in the document, not per use as the shapes are.
    std::uint64_t stops = 0;
    for (SvgGraphNode& element : checked.elements) {
        if (name_of(element.node->name) == "stop") ++stops;
        BRIVANTA_TRY(const std::vector<std::string> references, examine_element(element, cancel));
        references_total += references.size();
        if (references_total > kMaxReferences) return svg_budget_error();
        for (const std::string& id : references) {
            const auto found = checked.ids.find(id);
            // All ids are known by now, so a reference may point forwards; one that finds nothing
            // is invalid.
            if (found == checked.ids.end()) return svg_invalid_error();
            // Naming the same id twice adds two edges, and its totals count twice.
            element.edges.push_back(found->second);
        }
    }
    // Made only after the last edge is in place, since results are kept and would not notice a
    // later one.
    GraphMeasure measure(checked.elements, cancel);
    BRIVANTA_TRY(const Totals totals, measure.measure(0, 1));
    // Sums 8 bytes per source byte, a fixed 16,777,216, the expanded weight, and 48 for each pair
    // of a drawn shape and a stop. With 10,000 source bytes, a weight of 32,000, 20 shapes and 5
    // stops that is 16,894,016.
    std::optional<std::uint64_t> estimate = core::checked_mul<std::uint64_t>(8, source_length);
    const auto add = [&estimate](std::optional<std::uint64_t> term) {
        // An overflow empties the estimate for good, so a single test at the end is enough.
        estimate = (estimate && term) ? core::checked_add(*estimate, *term) : std::nullopt;
    };
    add(std::uint64_t{16'777'216});
    add(totals.weight);
    const auto shapes = core::checked_mul<std::uint64_t>(48, totals.shapes);
    add(shapes ? core::checked_mul(*shapes, stops) : std::nullopt);
    if (!estimate || *estimate > kSvgWorkspaceCeiling) return svg_budget_error();
    checked.estimate = *estimate;
    return checked;
}

} // namespace brivanta::image
