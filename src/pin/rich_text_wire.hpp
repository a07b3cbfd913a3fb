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

WireReadResult<WireRun> read_wire_run(Reader& reader);
WireReadResult<WireParagraph> read_wire_paragraph(Reader& reader);
WireReadResult<WireTable> read_wire_table(Reader& reader);
WireReadResult<WireCell> read_wire_cell(Reader& reader);
WireReadResult<WireRichText> read_wire_rich_text(Reader& reader);

void write_wire_rich_text(Writer& writer, const WireRichText& rich);

}  // namespace brivanta::pin
