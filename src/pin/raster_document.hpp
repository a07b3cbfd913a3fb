/*
 * Holds the stored form of a raster pin's annotations, together with the optional capture behind
 * it. WireRasterDocument owns its objects, history and capture source by value, so a copy is deep
 * and equality compares the whole content. The describe overloads list the JSON keys and their
 * presence rules for the generic JSON code, innermost record first, because each outer description
 * relies on those it holds.
 */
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
    // Signed, unlike the sizes below, so a capture can start at a negative position.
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
    // With a history, the object at position i takes its identity from history->ids[i], so
    // reordering this list alone would swap identities.
    std::vector<WireObject> objects;
    // When this is empty, a restore numbers the objects afresh from 1.
    std::optional<WireHistory> history;
    std::optional<CaptureSourceMetadata> capture_source;
    friend bool operator==(const WireRasterDocument&, const WireRasterDocument&) = default;
};

constexpr auto describe(Type<CursorPixels>) {
    return record("CursorPixels", UnknownKeys::skip, field("rect", &CursorPixels::rect),
                  field("bgra", &CursorPixels::bgra));
}

constexpr auto describe(Type<CaptureSourceMetadata>) {
    using M = CaptureSourceMetadata;
    // The same keys in the same order as kCaptureSourceFields in the source file; a key changed in
    // one place has to be changed in the other for both to agree on the JSON.
    return record("CaptureSourceMetadata", UnknownKeys::refuse, field("version", &M::version),
                  field("left", &M::left), field("top", &M::top), field("width", &M::width),
                  field("height", &M::height), field("content", &M::content),
                  field("fill", &M::fill, Presence::optional), field("planes", &M::planes),
                  field("cursor", &M::cursor, Presence::optional));
}

constexpr auto describe(Type<WireRasterDocument>) {
    using D = WireRasterDocument;
    // Unknown keys are skipped here but refused inside captureSource, so an extra key is tolerated
    // at the top level only. Keep the list in step with kDocumentFields.
    return record("WireRasterDocument", UnknownKeys::skip, field("version", &D::version), field("width", &D::width),
                  field("height", &D::height), field("crop", &D::crop, Presence::optional),
                  field("mask", &D::mask, Presence::optional), field("objects", &D::objects),
                  field("history", &D::history, Presence::defaulted, Write::unless_empty),
                  field<core::json::NonNull<core::json::Codec<CaptureSourceMetadata>>>(
                      "captureSource", &D::capture_source, Presence::omissible, Write::unless_empty));
}

}  // namespace brivanta::pin
