#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/error.hpp"

namespace brivanta::clipboard {

using core::Result;

enum class ScrollAxis : std::uint8_t { Vertical, Horizontal };

// Where a copied image's top-left corner stood on the screen, at the scale it was shown with
// (0 < scale <= 1).
struct ExactPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float scale = 1.0F;
    bool operator==(const ExactPlacement&) const = default;
};

// The scrolling area of a long capture on the screen.
struct ScrollPlacement {
    ScrollAxis axis = ScrollAxis::Vertical;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool operator==(const ScrollPlacement&) const = default;
};

// Where a copy came from, for a later clipboard pin; monostate: nowhere in particular.
using ClipboardPlacement = std::variant<std::monostate, ExactPlacement, ScrollPlacement>;

// "贴图落点无效" unless the scale lies in (0, 1] or the region is at least 1 × 1.
Result<void> validate_placement(const ClipboardPlacement& placement);

// The pin-placement record bound to `png` by its length and SHA-256: compact JSON, keys in a fixed
// order. `placement` must be valid and not monostate.
std::string placement_record(const ClipboardPlacement& placement, std::span<const std::uint8_t> png,
                             std::uint32_t width, std::uint32_t height);

struct PlacedImage {
    ClipboardPlacement placement;
    // The record binds the first `png_bytes` bytes of the clipboard's PNG; the rest is not the image.
    std::uint64_t png_bytes = 0;
};

// The pin side's reading of a record found on the clipboard beside `png`: nullopt for anything
// that is not exactly a record of ours for this very PNG (the clipboard is outside input), so the
// image is then pinned without placement.
std::optional<PlacedImage> read_placement_record(std::span<const std::uint8_t> record,
                                                 std::span<const std::uint8_t> png);

// The older binary screen-position record, read when no placement record fits: at least 56
// bytes, "LMTPOS01", x and y (signed 32-bit), the PNG prefix length n (unsigned 64-bit), all
// little-endian, and the raw SHA-256 of the PNG's first n bytes. It gives an exact placement at
// scale 1; nullopt for anything else.
std::optional<PlacedImage> read_screen_position_record(std::span<const std::uint8_t> record,
                                                       std::span<const std::uint8_t> png);

}  // namespace brivanta::clipboard
