#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "markdown/markdown_document.hpp"
#include "markdown/math_scan.hpp"

// The CommonMark (with GitHub tables and strikethrough) structure of a text as a tree of nodes
// that each know the bytes of the text they cover, within the event and nesting budgets.
namespace brivanta::markdown {

struct ParseNode {
    enum class Kind : std::uint8_t {
        Paragraph, Heading, BlockQuote, CodeBlock, HtmlBlock, List, Item, Table, TableRow, TableCell,
        Emphasis, Strong, Strikethrough, Link, Image, OtherContainer,
        Text, Code, Math, HtmlInline, SoftBreak, HardBreak, Rule,
    };
    Kind kind = Kind::Text;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;  // the parser's text: Text, Code, a code block's code, a link's destination
    std::optional<std::string> info;             // a fenced code block's info string
    std::uint8_t level = 0;                      // Heading
    std::optional<std::uint64_t> list_start;     // List, when ordered
    std::vector<TableAlignment> alignments;      // Table
    bool display = false;                        // Math
    std::vector<ParseNode> children;
};

inline constexpr std::size_t kMarkdownEventLimit = 32'768;
inline constexpr std::size_t kMarkdownNestingLimit = 32;

struct CommonMarkTree {
    std::vector<ParseNode> roots;
    // The bytes the parser keeps verbatim (code, HTML, links, images), sorted by start.
    std::vector<ByteRange> protected_ranges;
};

// Refused as too complex past the event budget or the nesting limit.
core::Result<CommonMarkTree> parse_commonmark(std::string_view text);

}  // namespace brivanta::markdown
