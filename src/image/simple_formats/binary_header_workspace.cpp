/*
 * Works out from the header alone what decoding three binary formats will cost. The magic selects
 * one reader, each reader fills a Declared, and a common tail turns that into a decoded size and
 * checks it against limits and budget. An unknown magic is a success with an empty optional, not
 * an error.
 */
#include "image/simple_formats/binary_header_workspace.hpp"

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"
#include "image/simple_formats/dds.hpp"

namespace brivanta::image {

namespace {

using core::checked_add;
using core::checked_mul;

constexpr std::uint64_t kHeaderWorkspace = 65'536;
// The largest count whose 8-byte pixels fit in 64 bits: 2^61 pixels would need 2^64 bytes and wrap
// to 0.
constexpr std::uint64_t kMaxFarbfeldPixels = (std::uint64_t{1} << 61) - 1;

// What a header declares: the size, decoded bytes a pixel and the decode workspace.
struct Declared {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t channel_bytes = 0;
    std::uint64_t decode_workspace = kHeaderWorkspace;
};

// Checks only the 14-byte header, as the length of a compressed stream does not follow from the
// image size. The channel count doubles as the decoded bytes a pixel.
core::Result<Declared> read_qoi(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 14) return invalid_workspace_header_error();
    const std::uint8_t channels = bytes[12];
    const std::uint8_t colour_space = bytes[13];
    if ((channels != 3 && channels != 4) || colour_space > 1)
        return invalid_workspace_header_error();
    return Declared{read_be32(bytes, 4), read_be32(bytes, 8), channels};
}

// The pixels are stored uncompressed, so the file length can be checked: 10 × 10 needs 16 + 800 =
// 816 bytes, and more is accepted. The pixel limit must be tested before the multiplication by 8.
core::Result<Declared> read_farbfeld(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 16) return invalid_workspace_header_error();
    const std::uint32_t width = read_be32(bytes, 8);
    const std::uint32_t height = read_be32(bytes, 12);
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > kMaxFarbfeldPixels) return decode_workspace_error();
    const auto needed = checked_add<std::uint64_t>(16, pixels * 8);
    if (!needed) return decode_workspace_error();
    if (*needed > bytes.size()) return invalid_workspace_header_error();
    return Declared{width, height, 8};
}

core::Result<Declared> read_dds(std::span<const std::uint8_t> bytes) {
    BRIVANTA_TRY(const DdsLayout layout, read_dds_layout(bytes));
    const std::uint64_t channels = layout.compression == DdsCompression::Bc1 ? 3 : 4;
    // Three block rows plus the fixed part: a BC1 image 256 wide has rows of 512 bytes and
    // declares 1,536 + 65,536 = 67,072.
    return Declared{layout.width, layout.height, channels,
                    3 * layout.block_row_bytes + kHeaderWorkspace};
}

} // namespace

core::Result<std::optional<FormatWorkspace>>
check_format_workspace_header(std::span<const std::uint8_t> bytes, std::uint64_t accounted_source,
                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    core::Result<Declared> (*read)(std::span<const std::uint8_t>) = nullptr;
    if (starts_with(bytes, "qoif"))
        read = read_qoi;
    else if (starts_with(bytes, "farbfeld"))
        read = read_farbfeld;
    else if (starts_with(bytes, "DDS "))
        read = read_dds;
    if (read == nullptr) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        return std::optional<FormatWorkspace>{};
    }
    // A smaller figure than the data itself would make the budget sums below too low.
    if (accounted_source < bytes.size()) return decode_workspace_error();
    BRIVANTA_TRY(const Declared declared, read(bytes));
    // Two 32-bit sides cannot overflow 64 bits when multiplied; the third factor can, so only that
    // product is checked.
    const auto decoded =
        checked_mul(std::uint64_t{declared.width} * declared.height, declared.channel_bytes);
    if (!decoded) return decode_workspace_error();
    BRIVANTA_TRY_VOID(check_decoded_dimensions(declared.width, declared.height, *decoded));
    // Header reading and decoding are budgeted as separate stages, the second with the decoded
    // bytes as well.
    BRIVANTA_TRY_VOID(check_shared_budget_sum({accounted_source, kHeaderWorkspace}));
    BRIVANTA_TRY_VOID(
        check_shared_budget_sum({accounted_source, *decoded, declared.decode_workspace}));
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return FormatWorkspace{declared.width,   declared.height,           *decoded,
                           kHeaderWorkspace, declared.decode_workspace, 0};
}

} // namespace brivanta::image
