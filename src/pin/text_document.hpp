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

constexpr auto describe(Type<WireTextDocument>) {
    using D = WireTextDocument;
    return record("WireTextDocument", UnknownKeys::skip, field("version", &D::version), field("width", &D::width),
                  field("height", &D::height), field("objects", &D::objects),
                  field("history", &D::history, Presence::defaulted, Write::unless_empty),
                  field("mixedDocument", &D::mixed_document, Presence::defaulted, Write::unless_empty));
}

}  // namespace brivanta::pin
