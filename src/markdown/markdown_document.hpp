#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "markdown/markdown_note.hpp"

// A Markdown text as a tree of blocks and inlines, with its formulas cut out as their own
// elements. Nothing of the text is lost: what cannot be given structure keeps its source text,
// and each such fallback leaves a note with the bytes it concerns.
namespace brivanta::markdown {

enum class TableAlignment : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };

struct MarkdownInline {
    enum class Kind : std::uint8_t { Text, Strong, Emphasis, Strikethrough, Code, Math, Link, SoftBreak, HardBreak };
    Kind kind = Kind::Text;
    std::string text;                       // Text, Code, Math (without delimiters), Link (its target)
    std::vector<MarkdownInline> children;   // Strong, Emphasis, Strikethrough, Link
    friend bool operator==(const MarkdownInline&, const MarkdownInline&) = default;
};

struct MarkdownBlock {
    enum class Kind : std::uint8_t { Paragraph, Heading, List, BlockQuote, CodeBlock, MathBlock, Table, Rule };
    Kind kind = Kind::Paragraph;
    std::string source;                              // the text of the block's byte range
    std::vector<MarkdownInline> inlines;             // Paragraph, Heading
    std::uint8_t level = 0;                          // Heading: 1 … 6
    std::vector<std::vector<MarkdownBlock>> items;   // List
    std::optional<std::uint64_t> start;              // List: the first number of an ordered list
    std::vector<MarkdownBlock> blocks;               // BlockQuote
    std::optional<std::string> language;             // CodeBlock
    std::string code;                                // CodeBlock
    std::string latex;                               // MathBlock: without its delimiters
    std::vector<TableAlignment> alignments;          // Table: one per column of the delimiter row
    std::vector<std::vector<std::vector<MarkdownInline>>> rows;  // Table: the header row first
    friend bool operator==(const MarkdownBlock&, const MarkdownBlock&) = default;
};

struct MarkdownDocument {
    std::string source;
    std::vector<MarkdownBlock> blocks;
    std::vector<MarkdownNote> notes;
};

inline constexpr std::size_t kMarkdownSourceLimit = 262'144;

// The document of `text`. With `bare_formula_as_math`, a text that is nothing but one formula
// without delimiters becomes a single math block. Refused: a text over the length limit, and a
// structure too complex for the budgets (events, nesting, formula scan).
core::Result<MarkdownDocument> parse_markdown_document(std::string_view text, bool bare_formula_as_math);

// Whether the document has more than plain paragraphs of text and line breaks at its top level.
bool document_has_rich_content(const MarkdownDocument& document);

// Whether the trimmed text of a one-paragraph document is a formula without delimiters: it starts
// with a command, or is ASCII with no run of three letters outside command names and holds one of
// `=+-*/_^<>(){}\`, or is one or two ASCII letters or digits.
bool is_bare_formula(std::string_view trimmed);

}  // namespace brivanta::markdown
