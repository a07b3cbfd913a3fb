#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/heif/heif_directory.hpp"

namespace brivanta::image {

// The coded bytes of one item as one logical sequence, without copying: either the concatenation
// of its extents in the file, or one flat range (parameter sets inside a configuration record).
// A view borrows the file and the extent list and lives no longer than they do.
struct ItemBitstream {
    std::span<const std::uint8_t> file;        // extent form: the whole file
    std::span<const HeifExtent> extents;       // empty in the flat form
    std::span<const std::uint8_t> flat;        // flat form: the range
    std::uint64_t start = 0;                   // logical start in the concatenation or range
    std::uint64_t length = 0;

    static ItemBitstream of_flat(std::span<const std::uint8_t> bytes) {
        return {{}, {}, bytes, 0, bytes.size()};
    }
};

core::Result<ItemBitstream> open_item_bitstream(std::span<const std::uint8_t> file,
                                                std::span<const HeifExtent> extents);
core::Result<std::uint8_t> item_bitstream_byte(const ItemBitstream& view, std::uint64_t offset);
core::Result<ItemBitstream> item_bitstream_range(const ItemBitstream& view, std::uint64_t start,
                                                 std::uint64_t end);
// Copies the whole view into `destination`, whose length must equal the view's, 64 KiB between
// cancel probes.
core::Result<void> copy_item_bitstream(const ItemBitstream& view, std::span<std::uint8_t> destination,
                                       const core::CancelToken& cancel);

// The bytes of the picture buffers a decoder keeps for a coded picture.
core::Result<std::uint64_t> check_picture_buffer_budget(const CodedPictureInfo& info);
// Width × height, once the sides, the pixel count and 4 bytes a pixel within `byte_budget` pass.
core::Result<std::uint64_t> check_decoded_canvas_budget(std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t byte_budget);

// The refusals the bitstream checks share.
core::Error coded_canvas_budget_error();
core::Error truncated_bitstream_error();
core::Error bitstream_range_error();

// Sides of 1 to 65535 and at most 32,000,000 pixels.
bool canvas_ok(std::uint32_t width, std::uint32_t height);

// The bitstream check of a coded item (AV1 for "av01", HEVC for "hvc1") with the container's
// checks on the sizes and picture buffers it reports.
core::Result<CodedPictureInfo> check_coded_image_item(HeifItemKind kind,
                                                      std::span<const std::uint8_t> config,
                                                      const ItemBitstream& bitstream,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint64_t byte_budget,
                                                      const core::CancelToken& cancel);

} // namespace brivanta::image
