#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/image_orientation.hpp"
#include "image/heif/heif_directory.hpp"
#include "image/heif/item_bitstream.hpp"

namespace brivanta::image {

// The tiles of a grid libheif decodes at once (its decoding threads, set on every context).
inline constexpr int kHeifTilesInFlight = 4;

// One image item (coded, or a grid of coded tiles) that may be shown: primary first, then the
// visible ones in file order.
struct HeifImageItem {
    std::uint32_t id = 0;
    HeifItemKind kind = HeifItemKind::HevcImage;
    CodedPictureInfo picture;
    std::optional<CicpColour> container_colour;
    std::optional<std::size_t> icc_property; // index into the directory's properties
    std::optional<ImageOrientation> exif_orientation;
    bool hidden = false;
    HeifItemAssociations associations;
    std::uint64_t coded_length = 0; // a grid's tiles and an alpha plane included
    std::size_t first_extent = 0;
    std::size_t end_extent = 0;
    std::optional<std::uint32_t> alpha_id; // its alpha plane's item
    bool cropped = false;                  // a clean aperture narrows it
    std::uint64_t component_bytes = 0;     // picture buffers of its tiles and alpha plane

    // Grids, clean apertures and alpha planes are composed by libheif from the checked file;
    // only a plain coded item is decoded from a rewritten one-item file.
    bool composed() const { return kind == HeifItemKind::Grid || cropped || alpha_id.has_value(); }
};

// A checked HEIF/AVIF file: its candidate items and what the budgets need. Refers into the file.
struct HeifDirectory {
    std::span<const std::uint8_t> file;
    std::vector<CodedPictureInfo> pictures; // every coded image item, hidden ones included
    std::vector<HeifImageItem> candidates;
    std::vector<HeifProperty> properties;
    std::vector<HeifExtent> extents;
    std::uint64_t coded_bytes = 0;
    std::uint64_t directory_bytes = 0;
    std::uint64_t picture_buffer_bytes = 0;
    std::uint64_t largest_output = 0;

    std::span<const HeifExtent> extents_of(const HeifImageItem& item) const {
        return std::span(extents).subspan(item.first_extent, item.end_extent - item.first_extent);
    }
};

// Walks and checks the whole container within the budgets, each candidate's bitstream included,
// before any decoder is involved. `byte_budget` is the caller's visible-buffer budget.
core::Result<HeifDirectory> preflight_system_image(std::span<const std::uint8_t> file,
                                                   std::uint64_t byte_budget,
                                                   const core::CancelToken& cancel);

// The memory the directory's lists reserve.
core::Result<std::uint64_t> estimate_heif_directory_memory(const HeifDirectory& directory);
// What decoding one candidate may take: its picture buffers, 16 bytes an output pixel, its coded
// bytes, the directory bytes and the directory's memory; at most 256 MiB.
core::Result<std::uint64_t> check_heif_item_budget(const HeifDirectory& directory,
                                                   std::size_t index);
// The item's ICC profile (a range of the file), or none.
core::Result<std::optional<std::span<const std::uint8_t>>>
heif_item_icc_profile(const HeifDirectory& directory, std::size_t index);

// The orientation an Exif item's data declares: a 4-byte offset to the TIFF header, then EXIF.
core::Result<ImageOrientation> read_heif_exif_orientation(std::span<const std::uint8_t> exif,
                                                          const core::CancelToken& cancel);

} // namespace brivanta::image
