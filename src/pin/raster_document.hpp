#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pin/raster_history.hpp"
#include "pin/wire_object.hpp"

namespace brivanta::pin {

// The separate cursor image of a capture source: its rectangle and BGRA bytes.
struct CursorPixels {
    std::array<std::uint32_t, 4> rect{};
    std::vector<std::uint8_t> bgra;
    friend bool operator==(const CursorPixels&, const CursorPixels&) = default;
};

// The full frozen capture behind a capture pin: sampling domain, visible content, fill colour,
// CPU sampling planes and the cursor image. Refuses keys it does not know.
struct CaptureSourceMetadata {
    std::uint32_t version = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<std::uint32_t, 4> content{};
    std::optional<std::array<std::uint8_t, 4>> fill;
    std::vector<std::array<std::uint32_t, 4>> planes;
    std::optional<CursorPixels> cursor;
    friend bool operator==(const CaptureSourceMetadata&, const CaptureSourceMetadata&) = default;
};

// A raster pin's annotation document as stored.
struct WireRasterDocument {
    std::uint32_t version = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<std::array<std::uint32_t, 4>> crop;
    std::optional<std::vector<std::array<float, 2>>> mask;
    std::vector<WireObject> objects;
    std::optional<WireHistory> history;
    std::optional<CaptureSourceMetadata> capture_source;
    friend bool operator==(const WireRasterDocument&, const WireRasterDocument&) = default;
};

WireReadResult<WireRasterDocument> read_wire_raster_document(Reader& reader);
WireReadResult<CaptureSourceMetadata> read_capture_source_metadata(Reader& reader);

void write_wire_raster_document(Writer& writer, const WireRasterDocument& document);
void write_capture_source_metadata(Writer& writer, const CaptureSourceMetadata& source);

}  // namespace brivanta::pin
