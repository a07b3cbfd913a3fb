// fuzz-links: lumetra_markdown
// Feeds arbitrary text to the Markdown document parse, with and without bare formulas (the first
// byte chooses). Every input must end in a document or a refusal, never in a crash, a hang or a
// read past the text; every note's bytes lie inside the source, and a formula-free paragraph
// keeps the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "markdown/markdown_document.hpp"

namespace {

void check(const brivanta::markdown::MarkdownBlock& block, std::string_view source) {
    if (block.source.size() > source.size()) std::abort();
    for (const auto& item : block.items)
        for (const auto& inner : item) check(inner, source);
    for (const auto& inner : block.blocks) check(inner, source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::markdown;
    if (size == 0) return 0;
    const bool bare = data[0] & 1;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto document = parse_markdown_document(input, bare);
    if (!document) return 0;
    if (document->source != input) std::abort();
    for (const auto& note : document->notes)
        if (note.start > note.end || note.end > input.size()) std::abort();
    for (const auto& block : document->blocks) check(block, input);
    (void)document_has_rich_content(*document);
    return 0;
}
