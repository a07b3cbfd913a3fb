#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The page reader of multi-page TIFF files: classic TIFF, uncompressed, chunky 8-bit RGB or RGBA
// (unassociated alpha) in strips, copied straight into upright BGRA without a decoder. Every other
// page stays listed with the reason it cannot be shown.

struct TiffPageRecord {
    std::optional<core::BilingualText> reason; // present when the page cannot be shown
    std::uint32_t index = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t upright_width = 0;
    std::uint32_t upright_height = 0;
    std::uint8_t orientation = 0; // 0 to 7, the codes of ImageOrientation
    std::uint8_t pixel_kind = 0;  // 2 RGB, 3 RGBA
};

struct TiffStrip {
    std::uint64_t offset = 0;
    std::uint32_t first_row = 0;
    std::uint32_t rows = 0;
};

struct TiffStripList {
    std::optional<std::vector<TiffStrip>> strips; // absent when the page has a reason
    std::uint32_t samples_per_pixel = 0;
};

// The open document. The source bytes belong to the caller, who keeps them alive with it.
struct TiffPages {
    std::span<const std::uint8_t> source;
    bool big_endian = false;
    std::vector<TiffPageRecord> pages;
    std::vector<TiffStripList> strip_lists;
};

// Reads every directory of the main chain once and records each page's strips or its reason.
// The image viewer opens multi-page TIFF files with it.
core::Result<TiffPages> open_tiff_pages(std::span<const std::uint8_t> source, const core::CancelToken& cancel);

// One page as upright straight BGRA; `resident_bytes` is what the caller already holds for the file.
core::Result<DecodedImage> read_tiff_page(const TiffPages& document, std::size_t index, std::uint64_t output_budget,
                                          std::uint64_t resident_bytes, const core::CancelToken& cancel);

} // namespace brivanta::image
