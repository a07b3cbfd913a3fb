/*
 * Checks an AV1 still item before it is decoded, by reading its configuration record, its OBU
 * headers and the first fields of its sequence and frame headers. check_av1_item_bitstream walks
 * the OBUs in order and hands each payload to a parser built on BitReader. The sequence header
 * must come before the frame, because the frame header's bit layout depends on what the sequence
 * header has already ruled out. Dimensions, profile, depth and subsampling must agree between the
 * declaration, the record and the stream; the picture information returned is built only after the
 * whole item has passed.
 */
#include "image/heif/coded_item_checks.hpp"

#include <optional>

#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

// Item number 4096 is still accepted and the next is a budget error. Padding counts too, so a
// stream of tiny OBUs cannot keep the loop running without limit.
constexpr std::uint32_t kMaxObus = 4096;
constexpr std::uint64_t kMaxSequenceHeaderBytes = 64;

enum ObuType : unsigned {
    kSequenceHeader = 1,
    kTemporalDelimiter = 2,
    kFrame = 6,
    kPadding = 15,
};

core::Error av1_invalid() {
    return invalid_system_image(
        {"AV1码流头或配置无效", "Invalid AV1 bitstream header or configuration"});
}

core::Error av1_unsupported() {
    return unsupported_system_image(
        {"AV1预检暂仅支持单层、单帧、无超分辨率及胶片颗粒的reduced still图项",
         "AV1 preflight requires a single-layer, single-frame reduced still item without "
         "super-resolution or film grain"});
}

// Reads one OBU payload most significant bit first; AV1 has no emulation prevention.
class BitReader {
public:
    // Keeps references to the payload and the token, so both must outlive the reader.
    BitReader(const ItemBitstream& payload, const core::CancelToken& cancel)
        : payload_(payload), cancel_(cancel) {}

    // Returns the next n bits as an unsigned number, first bit highest. A request that is over 32
    // bits or beyond the payload fails before anything is consumed; position_ never passes the
    // end, so the subtraction cannot wrap. From a first byte 0x18 (00011000), bits(3) gives 0 and
    // the next two flags are both true.
    core::Result<std::uint32_t> bits(unsigned n) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel_));
        if (n > 32 || n > payload_.length * 8 - position_) return av1_invalid();
        std::uint64_t value = 0;
        for (unsigned i = 0; i < n; ++i, ++position_) {
            BRIVANTA_TRY(const std::uint8_t byte, item_bitstream_byte(payload_, position_ / 8));
            value = (value << 1) | ((byte >> (7 - position_ % 8)) & 1u);
        }
        return static_cast<std::uint32_t>(value);
    }
    core::Result<bool> flag() {
        BRIVANTA_TRY(const std::uint32_t bit, bits(1));
        return bit != 0;
    }
    // One bit 1, then zero bits to the payload's very end.
    core::Result<void> trailing_bits() {
        BRIVANTA_TRY(const bool one, flag());
        if (!one) return av1_invalid();
        // Reading to the last bit means that stray data after the header is refused and not
        // ignored.
        while (position_ < payload_.length * 8) {
            BRIVANTA_TRY(const bool bit, flag());
            if (bit) return av1_invalid();
        }
        return {};
    }

private:
    const ItemBitstream& payload_;
    const core::CancelToken& cancel_;
    std::uint64_t position_ = 0; // in bits
};

struct SequenceHeader {
    std::uint32_t profile = 0;
    std::uint32_t level = 0;
    std::uint32_t max_width = 0;
    std::uint32_t max_height = 0;
    std::uint8_t bit_depth = 8;
    bool mono_chrome = false;
    std::uint32_t subsampling_x = 0;
    std::uint32_t subsampling_y = 0;
    std::uint32_t chroma_sample_position = 0;
    CicpColour colour;
    CodedSampleModel sample_model = CodedSampleModel::Unknown;
};

core::Result<void> parse_color_config(BitReader& reader, SequenceHeader& header) {
    BRIVANTA_TRY(const bool high_bitdepth, reader.flag());
    // Only profile 2 can carry 12 bits, so only there does a second depth bit follow.
    if (header.profile == 2 && high_bitdepth) {
        BRIVANTA_TRY(const bool twelve_bit, reader.flag());
        header.bit_depth = twelve_bit ? 12 : 10;
    } else {
        header.bit_depth = high_bitdepth ? 10 : 8;
    }
    // Profile 1 has no monochrome bit, so mono_chrome keeps its default of false.
    if (header.profile != 1) {
        BRIVANTA_TRY(header.mono_chrome, reader.flag());
    }
    BRIVANTA_TRY(const bool description, reader.flag());
    CicpColour& colour = header.colour;
    // Code point 2 means unspecified and stays in place when the stream carries no colour
    // description.
    colour = {2, 2, 2, 0};
    if (description) {
        BRIVANTA_TRY(const std::uint32_t primaries, reader.bits(8));
        BRIVANTA_TRY(const std::uint32_t transfer, reader.bits(8));
        BRIVANTA_TRY(const std::uint32_t matrix, reader.bits(8));
        colour.primaries = static_cast<std::uint16_t>(primaries);
        colour.transfer = static_cast<std::uint16_t>(transfer);
        colour.matrix = static_cast<std::uint16_t>(matrix);
    }
    // Monochrome ends here: no chroma position or separate_uv_delta_q bit follows, and the
    // conformance test below is not applied. Subsampling is still set to 1 and 1 because the
    // configuration record is compared with those bits.
    if (header.mono_chrome) {
        BRIVANTA_TRY(const bool range, reader.flag());
        colour.full_range = range ? 1 : 0;
        header.subsampling_x = header.subsampling_y = 1;
        return {};
    }
    // This triple is sRGB with the identity matrix. It implies full range and 4:4:4, so no range
    // bit is read and both subsampling values stay 0.
    if (colour.primaries == 1 && colour.transfer == 13 && colour.matrix == 0) {
        colour.full_range = 1;
    } else {
        BRIVANTA_TRY(const bool range, reader.flag());
        colour.full_range = range ? 1 : 0;
        if (header.profile == 0) {
            header.subsampling_x = header.subsampling_y = 1;
        } else if (header.profile == 2 && header.bit_depth == 12) {
            // The vertical bit exists only if the horizontal one is set, so 12-bit streams can be
            // 4:4:4, 4:2:2 or 4:2:0 but never subsampled vertically alone.
            BRIVANTA_TRY(header.subsampling_x, reader.bits(1));
            if (header.subsampling_x == 1) {
                BRIVANTA_TRY(header.subsampling_y, reader.bits(1));
            }
        } else if (header.profile == 2) {
            header.subsampling_x = 1;
        }
        if (header.subsampling_x == 1 && header.subsampling_y == 1) {
            BRIVANTA_TRY(header.chroma_sample_position, reader.bits(2));
            // The value 3 is reserved.
            if (header.chroma_sample_position == 3) return av1_invalid();
        }
    }
    BRIVANTA_TRY_VOID(reader.bits(1)); // separate_uv_delta_q
    const bool sub_x = header.subsampling_x == 1;
    const bool sub_y = header.subsampling_y == 1;
    // Catches combinations that the branches above let through. The sRGB triple in profile 0, for
    // example, leaves subsampling at 0 and 0 where that profile requires 4:2:0, and an identity
    // matrix with any subsampling is refused too.
    const bool conforms = (header.profile != 0 || (sub_x && sub_y)) &&
                          (header.profile != 1 || (!sub_x && !sub_y)) &&
                          (header.profile != 2 || header.bit_depth == 12 || (sub_x && !sub_y)) &&
                          (colour.matrix != 0 || (!sub_x && !sub_y));
    if (!conforms) return av1_invalid();
    return {};
}

// The order of the tests matters: monochrome wins over any matrix, and matrix 0 means RGB.
// Subsampled chroma is taken as YCC even if the matrix is unspecified, so matrix 2 gives Ycc at
// 4:2:0 but Unknown at 4:4:4.
CodedSampleModel sample_model_of(const SequenceHeader& header) {
    if (header.mono_chrome) return CodedSampleModel::Grayscale;
    const std::uint16_t matrix = header.colour.matrix;
    if (matrix == 0) return CodedSampleModel::Rgb;
    if (header.subsampling_x == 1 || header.subsampling_y == 1) return CodedSampleModel::Ycc;
    if (matrix == 1 || (matrix >= 4 && matrix <= 14)) return CodedSampleModel::Ycc;
    return CodedSampleModel::Unknown;
}

core::Result<SequenceHeader> parse_sequence_header(const ItemBitstream& payload,
                                                   std::uint64_t byte_budget,
                                                   const core::CancelToken& cancel) {
    // Bounds the bit-by-bit parsing before it starts; a longer header is a budget error, not an
    // invalid one.
    if (payload.length > kMaxSequenceHeaderBytes) return coded_canvas_budget_error();
    BitReader reader(payload, cancel);
    SequenceHeader header;
    BRIVANTA_TRY(header.profile, reader.bits(3));
    if (header.profile > 2) return av1_invalid();
    BRIVANTA_TRY(const bool still_picture, reader.flag());
    BRIVANTA_TRY(const bool reduced, reader.flag());
    // A full header has a different layout from here on, so parsing cannot continue. In a reduced
    // header the still picture flag must be set, which makes its absence invalid and not merely
    // unsupported.
    if (!reduced) return av1_unsupported();
    if (!still_picture) return av1_invalid();
    BRIVANTA_TRY(header.level, reader.bits(5));
    BRIVANTA_TRY(const std::uint32_t width_bits, reader.bits(4));
    BRIVANTA_TRY(const std::uint32_t height_bits, reader.bits(4));
    // The 4-bit field holds the width's bit count less one, so at most 16 bits are read and the
    // size is at most 65536. A width of 1920 can be sent as 10, followed by 1919 in 11 bits.
    BRIVANTA_TRY(const std::uint32_t width_minus_1, reader.bits(width_bits + 1));
    BRIVANTA_TRY(const std::uint32_t height_minus_1, reader.bits(height_bits + 1));
    header.max_width = width_minus_1 + 1;
    header.max_height = height_minus_1 + 1;
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(header.max_width, header.max_height, byte_budget));
    BRIVANTA_TRY_VOID(reader.bits(3)); // superblock size, filter intra, intra edge filter
    // With super-resolution off the frame header carries no bits for it, and check_frame_header
    // relies on that.
    BRIVANTA_TRY(const bool superres, reader.flag());
    if (superres) return av1_unsupported();
    BRIVANTA_TRY_VOID(reader.bits(2)); // cdef, restoration
    BRIVANTA_TRY_VOID(parse_color_config(reader, header));
    BRIVANTA_TRY(const bool film_grain, reader.flag());
    if (film_grain) return av1_unsupported();
    BRIVANTA_TRY_VOID(reader.trailing_bits());
    header.sample_model = sample_model_of(header);
    return header;
}

core::Result<void> check_against_config(const SequenceHeader& header,
                                        std::span<const std::uint8_t> av1c) {
    // Rebuilds bytes 1 and 2 of the record from the parsed header. Profile 1 at level 8 gives 1 *
    // 32 + 8 = 40; 10-bit 4:2:0 with chroma position 0 gives 0x40 | 0x08 | 0x04 = 0x4C. Nothing
    // here sets bit 0x80 of byte 2, so a record that has it set is refused.
    const unsigned byte1 = header.profile * 32 + header.level;
    const unsigned byte2 = (header.bit_depth > 8 ? 0x40u : 0u) |
                           (header.bit_depth == 12 ? 0x20u : 0u) |
                           (header.mono_chrome ? 0x10u : 0u) | (header.subsampling_x << 3) |
                           (header.subsampling_y << 2) | header.chroma_sample_position;
    if (av1c[1] != byte1 || av1c[2] != byte2) return av1_invalid();
    return {};
}

// Reads only as far as the render size. These fields sit next to each other only in a reduced
// still header without super-resolution, so parse_sequence_header must have accepted the sequence
// first.
core::Result<void> check_frame_header(const ItemBitstream& payload, std::uint32_t width,
                                      std::uint32_t height, std::uint64_t byte_budget,
                                      const core::CancelToken& cancel) {
    BitReader reader(payload, cancel);
    BRIVANTA_TRY_VOID(reader.bits(1)); // disable_cdf_update
    BRIVANTA_TRY(const bool screen_content, reader.flag());
    if (screen_content) BRIVANTA_TRY_VOID(reader.bits(1)); // force_integer_mv
    BRIVANTA_TRY(const bool render_differs, reader.flag());
    if (!render_differs) return {};
    BRIVANTA_TRY(const std::uint32_t render_width_minus_1, reader.bits(16));
    BRIVANTA_TRY(const std::uint32_t render_height_minus_1, reader.bits(16));
    const auto canvas =
        check_decoded_canvas_budget(render_width_minus_1 + 1, render_height_minus_1 + 1,
                                    byte_budget);
    // A render size over the budget is reported as unsupported, just like one that differs from
    // the declared size; the budget error itself is not passed on.
    if (!canvas || render_width_minus_1 + 1 != width || render_height_minus_1 + 1 != height)
        return av1_unsupported();
    return {};
}

// Decodes a little-endian number with seven bits a byte, where the high bit means that more
// follow: 0x90 0x03 gives 16 + (3 << 7) = 400. `position` is left just after the last byte read.
core::Result<std::uint64_t> read_leb128(const ItemBitstream& bitstream, std::uint64_t& position,
                                        const core::CancelToken& cancel) {
    std::uint64_t value = 0;
    for (unsigned i = 0;; ++i) {
        // At most eight bytes are taken, so the largest shift is 49 and fits in 64 bits.
        if (i == 8) return av1_invalid();
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        if (position >= bitstream.length) return av1_invalid();
        BRIVANTA_TRY(const std::uint8_t byte, item_bitstream_byte(bitstream, position++));
        value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0) break;
    }
    // Bounding the value by the bytes left means the caller's position + size cannot pass the end
    // of the bitstream.
    if (value >= (std::uint64_t{1} << 32) || value > bitstream.length - position)
        return av1_invalid();
    return value;
}

} // namespace

core::Result<CodedPictureInfo> check_av1_item_bitstream(std::span<const std::uint8_t> av1c,
                                                        const ItemBitstream& bitstream,
                                                        std::uint32_t declared_width,
                                                        std::uint32_t declared_height,
                                                        std::uint64_t byte_budget,
                                                        const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    // 0x81 is the marker bit together with version 1.
    if (av1c.size() < 4 || av1c[0] != 0x81) return av1_invalid();
    const std::uint8_t delay = av1c[3];
    // The top three bits are reserved, and the low four may be set only along with the presence
    // bit 0x10. So 0x05 is invalid, 0x15 is well formed but refused as unsupported on the next
    // line, and only 0 goes on.
    if ((delay & 0xE0) != 0 || ((delay & 0x10) == 0 && (delay & 0x0F) != 0)) return av1_invalid();
    if (av1c.size() != 4 || delay >= 16) return av1_unsupported();
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(declared_width, declared_height, byte_budget));

    bool delimiter_seen = false;
    std::optional<SequenceHeader> sequence;
    bool frame_seen = false;
    std::uint32_t obus = 0;
    std::uint64_t position = 0;
    while (position < bitstream.length) {
        if (++obus > kMaxObus) return coded_canvas_budget_error();
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        BRIVANTA_TRY(const std::uint8_t header, item_bitstream_byte(bitstream, position++));
        // The top bit is the forbidden bit and the lowest is reserved; both must be 0.
        if ((header & 0x80) != 0 || (header & 0x01) != 0) return av1_invalid();
        const bool extension = (header & 0x04) != 0;
        const bool has_size = (header & 0x02) != 0;
        if (extension || !has_size) return av1_unsupported();
        // A header byte of 0x0A has the size bit set and (0x0A >> 3) & 0x0F = 1, a sequence
        // header; 0x32 gives 6, a frame.
        const unsigned type = (header >> 3) & 0x0F;
        BRIVANTA_TRY(const std::uint64_t size, read_leb128(bitstream, position, cancel));
        BRIVANTA_TRY(const ItemBitstream payload,
                     item_bitstream_range(bitstream, position, position + size));
        position += size;
        switch (type) {
        case kTemporalDelimiter:
            // At most one empty delimiter is allowed, and only ahead of the sequence header and
            // the frame.
            if (size != 0 || delimiter_seen || sequence || frame_seen) return av1_unsupported();
            delimiter_seen = true;
            break;
        case kSequenceHeader: {
            if (sequence || frame_seen) return av1_unsupported();
            BRIVANTA_TRY(const SequenceHeader parsed,
                         parse_sequence_header(payload, byte_budget, cancel));
            // Runs before `sequence` is set, so a header that disagrees with the record never
            // reaches the frame check.
            BRIVANTA_TRY_VOID(check_against_config(parsed, av1c));
            if (parsed.max_width != declared_width || parsed.max_height != declared_height)
                return av1_invalid();
            sequence = parsed;
            break;
        }
        case kFrame:
            // A frame without a sequence header is malformed, while a second frame is well formed
            // but outside the single-frame limit.
            if (!sequence) return av1_invalid();
            if (frame_seen) return av1_unsupported();
            BRIVANTA_TRY_VOID(
                check_frame_header(payload, declared_width, declared_height, byte_budget, cancel));
            frame_seen = true;
            break;
        case kPadding:
            break;
        default:
            return av1_unsupported();
        }
    }
    // An empty bitstream, or one with nothing but padding, skips the loop's checks and ends here.
    if (!sequence || !frame_seen) return av1_invalid();
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    CodedPictureInfo info;
    // Coded and output sizes can be the same because super-resolution and a differing render size
    // have both been refused.
    info.coded_width = info.output_width = declared_width;
    info.coded_height = info.output_height = declared_height;
    info.colour = sequence->colour;
    info.sample_model = sequence->sample_model;
    info.bit_depth = sequence->bit_depth;
    info.picture_buffers = 1;
    return info;
}

} // namespace brivanta::image
