#pragma once

#include <optional>
#include <string_view>

#include "pin/processing_history.hpp"
#include "pin/raster_document.hpp"
#include "pin/text_document.hpp"

namespace brivanta::pin {

// The documents of one pin as its workspace row stores them; every member may be absent.
struct Documents {
    std::optional<WireTextDocument> text;
    std::optional<WireRasterDocument> raster;
    std::optional<WireProcessingHistory> processing;
    friend bool operator==(const Documents&, const Documents&) = default;
};

constexpr auto describe(Type<Documents>) {
    return record("Documents", UnknownKeys::skip, field("text", &Documents::text, Presence::defaulted),
                  field("raster", &Documents::raster, Presence::defaulted),
                  field("processing", &Documents::processing, Presence::defaulted));
}

// Reads one `document_json` cell (text input): the whole cell must be one bundle.
WireReadResult<Documents> read_documents(std::string_view text);

}  // namespace brivanta::pin
