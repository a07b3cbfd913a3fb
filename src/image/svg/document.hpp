#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

struct _xmlDoc;
struct _xmlNode;

namespace brivanta::image {

struct SvgXmlDocFree {
    void operator()(_xmlDoc* doc) const;
};
using SvgXmlDocument = std::unique_ptr<_xmlDoc, SvgXmlDocFree>;

// Parses the text (after its byte-order mark) with at most 16,384 nodes, no network, no DTD
// loading and no entity expansion; a parse error passes through with the parser's own words.
core::Result<SvgXmlDocument> parse_svg_xml(std::span<const std::uint8_t> text, const core::CancelToken& cancel);

// One element of the checked document, in document order (0 is the root).
struct SvgGraphNode {
    _xmlNode* node = nullptr;
    std::vector<std::size_t> edges; // child elements, then referenced elements
    std::size_t child_count = 0;    // how many of `edges` are children
    std::uint64_t weight = 4096;
    std::uint64_t path_bytes = 0;
    bool is_shape = false;
};

struct SvgCheckedDocument {
    std::vector<SvgGraphNode> elements;
    std::unordered_map<std::string, std::size_t> ids;
    std::uint64_t estimate = 0; // the document workspace estimate
};

// Refuses everything outside the supported element and attribute subset, resolves local
// references, measures the expanded reference graph (cycles refused) and returns the estimate.
core::Result<SvgCheckedDocument> check_svg_document(_xmlDoc* document, std::uint64_t source_length,
                                                    const core::CancelToken& cancel);

// The id after "#" of a local reference; anything else (a file, a data URL, an empty fragment) is
// refused as unsupported.
core::Result<std::string> parse_svg_local_reference(std::string_view value);

// Refuses back-slashes, comments, at-rules and effect properties in attribute values and style
// sheets; appends every url(#id) reference to `references`.
core::Result<void> scan_svg_css_text(std::string_view text, std::vector<std::string>& references);

std::string_view trim_svg_space(std::string_view text);

} // namespace brivanta::image
