/*
 * Pairs a plain struct with the JSON description of it. The two are kept in step by hand: a new
 * member joins equality by itself but reaches the JSON only when describe lists it too.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "pin/processing_history.hpp"
#include "pin/raster_document.hpp"
#include "pin/text_metadata.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// A raster pin's presentation as a closed-pin record keeps it beside its image.
struct PresentationMetadata {
    std::uint32_t version = 1;
    std::optional<WirePresentationStyle> style;
    WireRasterDocument document;
    std::optional<WirePresentationWindow> window;
    std::optional<WireProcessingHistory> processing_history;
    friend bool operator==(const PresentationMetadata&, const PresentationMetadata&) = default;
};

constexpr auto describe(Type<PresentationMetadata>) {
    using M = PresentationMetadata;
    using History = core::json::NonNull<core::json::Codec<WireProcessingHistory>>;
    // Keys this code does not know are skipped. The style, window and processingHistory fields
    // each state a presence rule, while version and document are listed without one.
    return record("PresentationMetadata", UnknownKeys::skip, field("version", &M::version),
                  field("style", &M::style, Presence::defaulted), field("document", &M::document),
                  field("window", &M::window, Presence::defaulted),
                  field<History>("processingHistory", &M::processing_history, Presence::omissible, Write::unless_empty));
}

}  // namespace brivanta::pin
