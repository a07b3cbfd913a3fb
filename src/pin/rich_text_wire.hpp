#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "annotation/text/rich_text.hpp"
#include "pin/wire_read.hpp"

namespace brivanta::pin {

// The stored form of a text annotation's rich text: offsets are UTF-8 byte offsets into the
// owning object's text; paragraphs are stored sparsely by index. All five records refuse keys
// they do not know.

struct WireRun {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::optional<std::string> font;
    std::optional<float> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<std::uint32_t> background;
    std::optional<std::uint16_t> link;
    std::optional<std::string> baseline;
    friend bool operator==(const WireRun&, const WireRun&) = default;
};

struct WireParagraph {
    std::uint32_t index = 0;
    std::optional<std::string> align;
    float indent = 0.0F;
    float first_indent = 0.0F;
    float space_before = 0.0F;
    float space_after = 0.0F;
    std::optional<float> line_height;
    bool wrap = true;
    std::optional<std::uint32_t> background;
    std::optional<std::uint32_t> quote_bar;
    std::optional<std::uint32_t> rule_after;
    std::optional<std::array<std::uint16_t, 2>> table_row;
    friend bool operator==(const WireParagraph&, const WireParagraph&) = default;
};

// Tables and their cells are stored exactly as the live rich text holds them.
using WireCell = annotation::Cell;
using WireTable = annotation::Table;

struct WireRichText {
    std::vector<WireRun> runs;
    std::vector<WireParagraph> paragraphs;
    std::vector<WireTable> tables;
    std::vector<std::string> links;
    std::optional<std::uint32_t> card_fill;
    bool plain = false;
    friend bool operator==(const WireRichText&, const WireRichText&) = default;
};

}  // namespace brivanta::pin

// Tables and cells are the live rich text's own records, so their descriptions stand in their
// namespace, where the record readers look them up.
namespace brivanta::annotation {

constexpr auto describe(core::json::Type<Cell>) {
    using core::json::field;
    using core::json::Presence;
    using core::json::Write;
    return core::json::record("WireCell", core::json::UnknownKeys::refuse, field("row", &Cell::row),
                              field("col", &Cell::col),
                              field("colSpan", &Cell::col_span, Presence::defaulted, Write::unless_default),
                              field("header", &Cell::header, Presence::defaulted, Write::unless_empty),
                              field("background", &Cell::background, Presence::defaulted, Write::unless_empty));
}

constexpr auto describe(core::json::Type<Table>) {
    using core::json::field;
    using core::json::Presence;
    using core::json::Write;
    return core::json::record("WireTable", core::json::UnknownKeys::refuse, field("columns", &Table::columns),
                              field("border", &Table::border, Presence::defaulted, Write::unless_empty),
                              field("padding", &Table::padding, Presence::defaulted, Write::unless_empty),
                              field("cells", &Table::cells, Presence::defaulted, Write::unless_empty));
}

}  // namespace brivanta::annotation

namespace brivanta::pin {

// Default values are left out when written; `wrap` is written only when off and `colSpan` only
// when it spans.
constexpr auto describe(Type<WireRun>) {
    constexpr auto kSome = Presence::defaulted;
    constexpr auto kIfSet = Write::unless_empty;
    return record("WireRun", UnknownKeys::refuse, field("start", &WireRun::start), field("end", &WireRun::end),
                  field("font", &WireRun::font, kSome, kIfSet), field("size", &WireRun::size, kSome, kIfSet),
                  field("color", &WireRun::color, kSome, kIfSet), field("bold", &WireRun::bold, kSome, kIfSet),
                  field("italic", &WireRun::italic, kSome, kIfSet),
                  field("underline", &WireRun::underline, kSome, kIfSet),
                  field("strike", &WireRun::strike, kSome, kIfSet),
                  field("background", &WireRun::background, kSome, kIfSet),
                  field("link", &WireRun::link, kSome, kIfSet), field("baseline", &WireRun::baseline, kSome, kIfSet));
}

// A paragraph's `tableRow`, [table, row], is a tuple in messages.
using WireTableRowCodec = core::json::TupleOf<std::array<std::uint16_t, 2>, core::json::Codec<std::uint16_t>,
                                              core::json::Codec<std::uint16_t>>;

constexpr auto describe(Type<WireParagraph>) {
    constexpr auto kSome = Presence::defaulted;
    constexpr auto kIfSet = Write::unless_empty;
    return record("WireParagraph", UnknownKeys::refuse, field("index", &WireParagraph::index),
                  field("align", &WireParagraph::align, kSome, kIfSet),
                  field("indent", &WireParagraph::indent, kSome, kIfSet),
                  field("firstIndent", &WireParagraph::first_indent, kSome, kIfSet),
                  field("spaceBefore", &WireParagraph::space_before, kSome, kIfSet),
                  field("spaceAfter", &WireParagraph::space_after, kSome, kIfSet),
                  field("lineHeight", &WireParagraph::line_height, kSome, kIfSet),
                  field("wrap", &WireParagraph::wrap, kSome, Write::unless_default),
                  field("background", &WireParagraph::background, kSome, kIfSet),
                  field("quoteBar", &WireParagraph::quote_bar, kSome, kIfSet),
                  field("ruleAfter", &WireParagraph::rule_after, kSome, kIfSet),
                  field<core::json::OptionalOf<WireTableRowCodec>>("tableRow", &WireParagraph::table_row, kSome, kIfSet));
}

constexpr auto describe(Type<WireRichText>) {
    constexpr auto kSome = Presence::defaulted;
    constexpr auto kIfSet = Write::unless_empty;
    return record("WireRichText", UnknownKeys::refuse, field("runs", &WireRichText::runs, kSome, kIfSet),
                  field("paragraphs", &WireRichText::paragraphs, kSome, kIfSet),
                  field("tables", &WireRichText::tables, kSome, kIfSet),
                  field("links", &WireRichText::links, kSome, kIfSet),
                  field("cardFill", &WireRichText::card_fill, kSome, kIfSet),
                  field("plain", &WireRichText::plain, kSome, kIfSet));
}

// The `rich` of an object: null is none. Inside a history command it is read from the command's
// buffered tree, where a key written twice refuses the record just as it does in the text.
using WireRichTextCodec = core::json::OptionalOf<core::json::GatheredAsTree<core::json::Codec<WireRichText>>>;

}  // namespace brivanta::pin
