#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "pin/rich_text_wire.hpp"
#include "pin/text_object.hpp"

namespace brivanta::pin {

// Readers of the rich text and style extras held by history commands, from the buffered tree
// their command was gathered into. The tree keeps a repeated key twice, so a key written twice
// refuses the record here exactly as it does when the record is read straight from the text.
// Errors carry no position; the enclosing command list gives them one. A null in place of the
// record is the caller's "none" and is not read here.
WireReadResult<WireRichText> read_buffered_rich_text(const nlohmann::ordered_json& value);
WireReadResult<WireTextStyleExtras> read_buffered_text_style_extras(const nlohmann::ordered_json& value);
// A paragraph's `tableRow`: [table, row], two unsigned 16-bit integers.
WireReadResult<std::array<std::uint16_t, 2>> read_buffered_table_row(const nlohmann::ordered_json& value);

// The `rich` of an object and the `extras` of a text style: null is none. Read by the buffered
// readers above when `reader` reads a gathered command again, straight from the text otherwise.
WireReadResult<std::optional<WireRichText>> read_optional_rich_text(Reader& reader);
WireReadResult<std::optional<WireTextStyleExtras>> read_optional_text_style_extras(Reader& reader);

}  // namespace brivanta::pin
