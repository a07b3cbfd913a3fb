/*
 * Decodes the merged image saved in a PSD file into opaque BGRA pixels, accepting three-channel,
 * 8-bit RGB data stored raw or as PackBits. `decode_psd_composite` walks the sections in file
 * order with one `PsdCursor`, so no section can be skipped or reordered. Header, resource and
 * layer checks run before the pixel buffer is allocated, and the colour planes are then read one
 * after another. Refusals go through `psd_error`, which ties a `PsdErrorKind` to its message and
 * error class. The cancel token is polled throughout, down to single PackBits packets.
 */
#include "image/psd/composite.hpp"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "core/checked_math.hpp"

namespace brivanta::image {
namespace {

using core::Result;

core::BilingualText psd_message(PsdErrorKind kind) {
    switch (kind) {
    case PsdErrorKind::PsbUnsupported: return {"暂不读取PSB", "PSB is not supported"};
    case PsdErrorKind::ChannelCount: return {"只读取PSD三通道合并图", "Only three-channel PSD composites are supported"};
    case PsdErrorKind::BitDepth: return {"只读取PSD八位合并图", "Only 8-bit PSD composites are supported"};
    case PsdErrorKind::ColorMode: return {"只读取PSD RGB合并图", "Only RGB PSD composites are supported"};
    case PsdErrorKind::ColorModeData: return {"暂不读取PSD颜色模式数据", "PSD color-mode data is not supported"};
    case PsdErrorKind::ProfileOrOrientation:
        return {"暂不读取带颜色配置或方向元数据的PSD", "PSD color profiles and orientation metadata are not supported"};
    case PsdErrorKind::CompositeTransparency:
        return {"暂不读取PSD合并透明度", "PSD composite transparency is not supported"};
    case PsdErrorKind::NoComposite: return {"PSD未保存可用的合并图，暂不能查看", "PSD has no usable saved composite"};
    case PsdErrorKind::Compression:
        return {"只读取PSD Raw或PackBits压缩", "Only Raw and PackBits PSD compression are supported"};
    case PsdErrorKind::Invalid: return {"PSD结构或像素数据无效", "Invalid PSD structure or pixels"};
    case PsdErrorKind::Budget: return {"PSD超过本次内存预算", "PSD exceeds the memory budget"};
    case PsdErrorKind::Cancelled: return {"PSD读取已取消", "PSD reading canceled"};
    }
    // Covers a value outside the enumerators. The switch has no default, which lets compilers warn
    // when a new kind lacks a message.
    return {"PSD结构或像素数据无效", "Invalid PSD structure or pixels"};
}

// The default groups the features this reader declines as `unavailable`, apart from broken input,
// an exceeded budget and cancellation.
core::ErrorKind error_kind(PsdErrorKind kind) {
    switch (kind) {
    case PsdErrorKind::Budget: return core::ErrorKind::budget;
    case PsdErrorKind::Cancelled: return core::ErrorKind::cancelled;
    case PsdErrorKind::Invalid: return core::ErrorKind::bad_input;
    default: return core::ErrorKind::unavailable;
    }
}

// A big-endian reader over the file; any read past the end is the invalid-structure error.
class PsdCursor {
public:
    explicit PsdCursor(std::span<const std::uint8_t> data) : data_(data) {}

    Result<std::span<const std::uint8_t>> take(std::uint64_t length) {
        // `position_` never passes the end, so the subtraction cannot wrap, whereas adding
        // `length` to the position could. A refused read leaves the position where it was.
        if (length > data_.size() - position_) return psd_error(PsdErrorKind::Invalid);
        const auto bytes = data_.subspan(position_, static_cast<std::size_t>(length));
        position_ += static_cast<std::size_t>(length);
        return bytes;
    }
    // `width` is a byte count of at most 4; more would shift the leading bytes out of the result.
    // The bytes 01 02 give 258.
    Result<std::uint32_t> number(std::size_t width) {
        BRIVANTA_TRY(const auto bytes, take(width));
        std::uint32_t value = 0;
        for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
        return value;
    }
    std::uint64_t remaining() const { return data_.size() - position_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return psd_error(PsdErrorKind::Cancelled);
    return {};
}

// Walks the resource blocks to find reasons for refusing the file; nothing from them is kept. The
// blocks must fill the section exactly, since leftover bytes are parsed as another block and fail.
Result<void> check_psd_image_resources(std::span<const std::uint8_t> section, const core::CancelToken& cancel) {
    PsdCursor cursor(section);
    bool refused_metadata = false;
    for (std::uint32_t blocks = 0; cursor.remaining() > 0;) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        // Bounds the work on a section packed with tiny blocks: the 4097th is refused.
        if (++blocks > 4096) return psd_error(PsdErrorKind::Budget);
        BRIVANTA_TRY(const auto signature, cursor.take(4));
        if (std::memcmp(signature.data(), "8BIM", 4) != 0) return psd_error(PsdErrorKind::Invalid);
        BRIVANTA_TRY(const std::uint32_t id, cursor.number(2));
        BRIVANTA_TRY(const std::uint32_t name_length, cursor.number(1));
        // The length byte and the name together are padded to an even size. An empty name is
        // followed by 1 byte, a name of 3 needs no padding, and a name of 4 takes 5 bytes.
        BRIVANTA_TRY_VOID(cursor.take(name_length + ((name_length + 1) % 2)));
        BRIVANTA_TRY(const std::uint32_t size, cursor.number(4));
        // The payload is padded to an even size too, so 5 bytes occupy 6. The sum is made in 64
        // bits because the largest odd 32-bit size would otherwise wrap to 0.
        BRIVANTA_TRY(const auto payload, cursor.take(std::uint64_t{size} + size % 2));
        if (id == 1057) {
            // The fifth byte of the version information says whether real merged data was saved.
            if (size < 5) return psd_error(PsdErrorKind::Invalid);
            if (payload[4] == 0) return psd_error(PsdErrorKind::NoComposite);
        }
        // Remembered instead of returned, so that a damaged block or a missing composite found
        // later in the section is reported in preference to the metadata.
        if (id == 1039 || id == 1058 || id == 1059 || id == 1060) refused_metadata = true;
    }
    if (refused_metadata) return psd_error(PsdErrorKind::ProfileOrOrientation);
    return {};
}

// Checks the framing of the layer section and the sign of the layer count without reading any
// layer. An empty section is accepted; otherwise both length fields must be present, even when
// they are 0.
Result<void> check_psd_layer_section(std::span<const std::uint8_t> section, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (section.empty()) return {};
    PsdCursor cursor(section);
    BRIVANTA_TRY(const std::uint32_t layer_length, cursor.number(4));
    if (layer_length % 2 != 0 || layer_length > cursor.remaining()) return psd_error(PsdErrorKind::Invalid);
    BRIVANTA_TRY(const auto layer_info, cursor.take(layer_length));
    if (layer_length != 0) {
        // A negative layer count says the first alpha channel is the composite's transparency.
        if (layer_info.size() < 2) return psd_error(PsdErrorKind::Invalid);
        // The count is a signed big-endian 16-bit number, so the top bit of its first byte is the
        // sign: FF FF is -1.
        if ((layer_info[0] & 0x80) != 0) return psd_error(PsdErrorKind::CompositeTransparency);
    }
    BRIVANTA_TRY(const std::uint32_t mask_length, cursor.number(4));
    // A mask length of 0 means no mask data, while 1 to 12 is refused as too short. The mask bytes
    // and whatever follows them in the section are not examined.
    if ((mask_length >= 1 && mask_length <= 12) || mask_length > cursor.remaining())
        return psd_error(PsdErrorKind::Invalid);
    return {};
}

// One PackBits row into every fourth byte of `out`, starting at its first byte.
Result<void> unpack_psd_row(std::span<const std::uint8_t> packed, std::uint8_t* out, std::uint32_t width,
                            const core::CancelToken& cancel) {
    // `written` counts pixels and stays at or below `width`, which keeps `width - written` in the
    // run checks from wrapping. For a width of 6, the packed bytes FE AA 02 80 00 2A give AA AA AA
    // 80 00 2A.
    std::uint32_t written = 0;
    std::size_t position = 0;
    while (position < packed.size()) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const std::uint8_t header = packed[position++];
        // 128 is the PackBits no-op: it produces nothing and has no data byte after it.
        if (header == 128) continue;
        if (header > 128) {
            // Headers 129 to 255 repeat the next byte 128 down to 2 times; 254 gives 3 copies.
            const std::uint32_t run = 257u - header;
            if (position >= packed.size() || run > width - written) return psd_error(PsdErrorKind::Invalid);
            const std::uint8_t value = packed[position++];
            for (std::uint32_t i = 0; i < run; ++i) out[std::size_t{written++} * 4] = value;
        } else {
            // Headers 0 to 127 copy the next 1 to 128 bytes as they are. Both the input left and
            // the room in the row are checked before anything is copied.
            const std::uint32_t run = header + 1u;
            if (run > packed.size() - position || run > width - written) return psd_error(PsdErrorKind::Invalid);
            for (std::uint32_t i = 0; i < run; ++i) out[std::size_t{written++} * 4] = packed[position++];
        }
    }
    // Runs may not cross rows, so the packed bytes must yield exactly one full row; a short one is
    // refused rather than left partly filled.
    if (written != width) return psd_error(PsdErrorKind::Invalid);
    return {};
}

// A sum that overflows 64 bits counts as over the ceiling instead of wrapping to a small,
// acceptable number.
bool within_ceiling(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0) {
    const auto sum = core::checked_add(a, b);
    const auto total = sum ? core::checked_add(*sum, c) : std::nullopt;
    return total && *total <= kPsdMemoryCeiling;
}

} // namespace

// Several kinds share one `ErrorKind`, so the exact kind is also attached as the detail number.
core::Error psd_error(PsdErrorKind kind) {
    return core::Error(error_kind(kind), psd_message(kind)).with_detail(static_cast<int>(kind));
}

Result<BgraImage> decode_psd_composite(std::span<const std::uint8_t> data, const PsdBudget& budget,
                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    // The caller's figure for the source must cover at least the bytes passed in, or the memory
    // sums below would come out too low.
    if (budget.source_bytes < data.size()) return psd_error(PsdErrorKind::Invalid);
    if (!within_ceiling(budget.resident_bytes, budget.source_bytes)) return psd_error(PsdErrorKind::Budget);

    PsdCursor cursor(data);
    BRIVANTA_TRY(const auto signature, cursor.take(4));
    if (std::memcmp(signature.data(), "8BPS", 4) != 0) return psd_error(PsdErrorKind::Invalid);
    BRIVANTA_TRY(const std::uint32_t version, cursor.number(2));
    if (version == 2) return psd_error(PsdErrorKind::PsbUnsupported);
    if (version != 1) return psd_error(PsdErrorKind::Invalid);
    BRIVANTA_TRY(const auto reserved, cursor.take(6));
    for (const std::uint8_t byte : reserved)
        if (byte != 0) return psd_error(PsdErrorKind::Invalid);
    BRIVANTA_TRY(const std::uint32_t channels, cursor.number(2));
    // Counts outside 1 to 56 make the file invalid; other counts in that range are legal PSD but
    // unsupported. Depth and colour mode below are split in the same way, so the user learns which
    // case applies.
    if (channels == 0 || channels > 56) return psd_error(PsdErrorKind::Invalid);
    if (channels != 3) return psd_error(PsdErrorKind::ChannelCount);
    BRIVANTA_TRY(const std::uint32_t height, cursor.number(4));
    BRIVANTA_TRY(const std::uint32_t width, cursor.number(4));
    if (height == 0 || height > kPsdMaxSide || width == 0 || width > kPsdMaxSide)
        return psd_error(PsdErrorKind::Invalid);
    BRIVANTA_TRY(const std::uint32_t depth, cursor.number(2));
    if (depth == 1 || depth == 16 || depth == 32) return psd_error(PsdErrorKind::BitDepth);
    if (depth != 8) return psd_error(PsdErrorKind::Invalid);
    BRIVANTA_TRY(const std::uint32_t mode, cursor.number(2));
    if (mode == 0 || mode == 1 || mode == 2 || mode == 4 || (mode >= 7 && mode <= 9))
        return psd_error(PsdErrorKind::ColorMode);
    if (mode != 3) return psd_error(PsdErrorKind::Invalid);

    // Widened before multiplying, so the product of two 32-bit sides cannot overflow.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // An image of 8000 by 4000 is exactly 32,000,000 pixels and still passes this limit; its
    // output is 128,000,000 bytes. The output limit and the ceiling, which also counts resident
    // and source memory, apply separately, all before the buffer is reserved.
    if (pixels > 32'000'000 || pixels * 4 > budget.output_limit ||
        !within_ceiling(budget.resident_bytes, budget.source_bytes, pixels * 4))
        return psd_error(PsdErrorKind::Budget);
    BRIVANTA_TRY_VOID(check_cancel(cancel));

    BRIVANTA_TRY(const std::uint32_t color_data_length, cursor.number(4));
    // Taken before the length is judged, so a file cut off inside this section is reported as
    // invalid, not as unsupported colour data.
    BRIVANTA_TRY_VOID(cursor.take(color_data_length));
    if (color_data_length != 0) return psd_error(PsdErrorKind::ColorModeData);
    BRIVANTA_TRY(const std::uint32_t resources_length, cursor.number(4));
    if (resources_length > 8'388'608) return psd_error(PsdErrorKind::Budget);
    BRIVANTA_TRY(const auto resources, cursor.take(resources_length));
    BRIVANTA_TRY_VOID(check_psd_image_resources(resources, cancel));
    BRIVANTA_TRY(const std::uint32_t layer_length, cursor.number(4));
    BRIVANTA_TRY(const auto layers, cursor.take(layer_length));
    BRIVANTA_TRY_VOID(check_psd_layer_section(layers, cancel));
    BRIVANTA_TRY_VOID(check_cancel(cancel));

    BRIVANTA_TRY(const std::uint32_t compression, cursor.number(2));
    std::span<const std::uint8_t> table;
    if (compression == 0) {
        // Raw data is three full planes of one byte per pixel and must end the file exactly, so
        // the row reads below cannot run short.
        if (cursor.remaining() != pixels * 3) return psd_error(PsdErrorKind::Invalid);
    } else if (compression == 1) {
        // One 16-bit packed length per row and channel, all red rows first, then green, then blue;
        // a height of 2 gives 12 bytes.
        BRIVANTA_TRY(table, cursor.take(std::uint64_t{height} * 3 * 2));
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < table.size(); i += 2) {
            BRIVANTA_TRY_VOID(check_cancel(cancel));
            sum += (std::uint32_t{table[i]} << 8) | table[i + 1];
        }
        // The lengths must add up to exactly the bytes that follow the table, so no row can reach
        // past the end and none are left over.
        if (sum != cursor.remaining()) return psd_error(PsdErrorKind::Invalid);
    } else if (compression == 2 || compression == 3) {
        return psd_error(PsdErrorKind::Compression);
    } else {
        return psd_error(PsdErrorKind::Invalid);
    }
    BRIVANTA_TRY_VOID(check_cancel(cancel));

    BgraImage image;
    try {
        image.pixels.reserve(static_cast<std::size_t>(pixels * 4));
    } catch (const std::bad_alloc&) {
        return psd_error(PsdErrorKind::Budget);
    }
    // `reserve` may give more than was asked for, so the ceiling is checked again with the real
    // capacity.
    if (!within_ceiling(budget.resident_bytes, budget.source_bytes, image.pixels.capacity()))
        return psd_error(PsdErrorKind::Budget);
    // The 255 supplies the opaque alpha; the loops below write the other three bytes of each
    // pixel. The size fits the reserved capacity, so no second allocation happens.
    image.pixels.assign(static_cast<std::size_t>(pixels * 4), 255);
    image.width = width;
    image.height = height;

    const std::size_t stride = std::size_t{width} * 4;
    // The file stores whole planes, so the image is filled in three passes, each writing every
    // fourth byte from its own offset. The cursor moves strictly forward, which ties the loop
    // order to the file order.
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const std::size_t byte_in_pixel = 2 - channel; // red, green, blue into BGRA
        for (std::uint32_t row = 0; row < height; ++row) {
            BRIVANTA_TRY_VOID(check_cancel(cancel));
            std::uint8_t* out = image.pixels.data() + row * stride + byte_in_pixel;
            if (compression == 0) {
                BRIVANTA_TRY(const auto bytes, cursor.take(width));
                for (std::uint32_t x = 0; x < width; ++x) out[std::size_t{x} * 4] = bytes[x];
            } else {
                // Table entries run by channel and then by row, two bytes each: with a height of
                // 10, row 3 of the green channel is entry 13, at byte 26.
                const std::size_t entry = (channel * height + row) * 2;
                BRIVANTA_TRY(const auto packed, cursor.take((std::uint32_t{table[entry]} << 8) | table[entry + 1]));
                BRIVANTA_TRY_VOID(unpack_psd_row(packed, out, width, cancel));
            }
        }
    }
    if (cursor.remaining() != 0) return psd_error(PsdErrorKind::Invalid);
    // A cancellation that arrives during the last row still yields the cancelled error instead of
    // a finished image.
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    return image;
}

} // namespace brivanta::image
