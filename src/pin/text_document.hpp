#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pin/raster_document.hpp"
#include "pin/text_history.hpp"
#include "pin/text_object.hpp"

namespace brivanta::pin {

// A text pin's document: plain text objects with their history, or (mixed) the whole annotation
// document in raster form.
struct WireTextDocument {
    std::uint32_t version = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<WireTextObject> objects;
    std::optional<WireTextHistory> history;
    std::optional<WireRasterDocument> mixed_document;
    friend bool operator==(const WireTextDocument&, const WireTextDocument&) = default;
};

WireReadResult<WireTextDocument> read_wire_text_document(Reader& reader);
void write_wire_text_document(Writer& writer, const WireTextDocument& document);

}  // namespace brivanta::pin
