/*
 * Gathers formula sources by walking the block and inline trees depth first, appending to one
 * list, and joins such a list into a single text.
 */
#include "markdown/formula_sources.hpp"

namespace brivanta::markdown {
namespace {

// A node's own formula comes before those of its children, which keeps document order.
void collect(const std::vector<MarkdownInline>& inlines, std::vector<std::string>& out) {
    for (const auto& item : inlines) {
        if (item.kind == MarkdownInline::Kind::Math) out.push_back(item.text);
        collect(item.children, out);
    }
}

// Visits the containers in a fixed order, with list items and quoted blocks calling back into this
// overload.
void collect(const std::vector<MarkdownBlock>& blocks, std::vector<std::string>& out) {
    for (const auto& block : blocks) {
        if (block.kind == MarkdownBlock::Kind::MathBlock) out.push_back(block.latex);
        collect(block.inlines, out);
        for (const auto& item : block.items) collect(item, out);
        collect(block.blocks, out);
        for (const auto& row : block.rows)
            for (const auto& cell : row) collect(cell, out);
    }
}

}  // namespace

std::vector<std::string> collect_formula_sources(const MarkdownDocument& document) {
    std::vector<std::string> out;
    collect(document.blocks, out);
    return out;
}

std::optional<std::string> join_formula_sources(const std::vector<std::string>& sources) {
    if (sources.empty()) return std::nullopt;
    std::string joined = sources.front();
    // The separator goes before each source after the first, so nothing trails: a, b, c give
    // "a\n\nb\n\nc".
    for (std::size_t i = 1; i < sources.size(); ++i) joined += "\n\n" + sources[i];
    return joined;
}

}  // namespace brivanta::markdown
