/*
 * Decides whether a HEVC still item, given as an hvcC record and a length-prefixed bitstream, fits
 * a narrow one-picture subset, and describes its picture without decoding any samples. The record
 * is split into NAL units first, and its VPS, SPS and PPS are kept and parsed bit by bit through
 * one reader. Their ids, profiles, depths and sizes are then checked against each other, the
 * record and the container. Only after that is the item walked, because its units are judged
 * against the stored sets. One set of counters runs through both walks, and malformed data and
 * unsupported structure give different errors.
 */
#include "image/heif/coded_item_checks.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kMaxHvccBytes = 1'048'576;
constexpr std::uint64_t kMaxBitstreamBytes = 268'435'456;
constexpr std::uint32_t kMaxNalUnits = 4096;
constexpr std::uint64_t kMaxParameterBytes = 1'048'576;
// The largest value ue() can yield: 31 leading zeros give 2^31 - 1 plus a 31-bit remainder of at
// most 2^31 - 1, which is 2^32 - 2. Passing it as the bound therefore accepts every code that ue()
// can read.
constexpr std::uint64_t kAnyValue = 4'294'967'294;

// Values of the six-bit type field in a NAL header. VPS, SPS and PPS must stay consecutive and in
// this order, because `type - kVps` is used as the index of their slot.
enum NalType : unsigned {
    kIdrWithRadl = 19,
    kIdrNoLeading = 20,
    kVps = 32,
    kSps = 33,
    kPps = 34,
    kDelimiter = 35,
    kPrefixSei = 39,
    kSuffixSei = 40,
};

core::Error hevc_invalid() {
    return invalid_system_image(
        {"HEVC码流头无效或被截断", "Invalid or truncated HEVC bitstream header"});
}

core::Error hevc_unsupported() {
    return unsupported_system_image({"HEVC码流结构超出当前受控静态子集",
                                     "HEVC bitstream structure is outside the controlled "
                                     "still-image subset"});
}

core::Error hevc_mismatch() {
    return invalid_system_image(
        {"HEVC配置与实际参数集不一致", "HEVC configuration does not match its parameter sets"});
}

// Takes the refusal as a function so that the error is built only when the condition fails.
core::Result<void> require(bool condition, core::Error (*refusal)()) {
    if (!condition) return refusal();
    return {};
}

// Reads the RBSP of one NAL unit (after its two header bytes) bit by bit, dropping emulation
// prevention bytes.
class RbspReader {
public:
    // Keeps references to both arguments, so the unit and the token must outlive the reader.
    RbspReader(const ItemBitstream& nal, const core::CancelToken& cancel)
        : nal_(nal), cancel_(cancel) {}

    // Gathers n bits, most significant first, across byte borders. With n = 0 it returns 0 and
    // fetches nothing, which ue() relies on for the one-bit code of value 0.
    core::Result<std::uint32_t> bits(unsigned n) {
        if (n > 32) return hevc_invalid();
        std::uint64_t value = 0;
        for (unsigned i = 0; i < n; ++i) {
            // The next byte is fetched only when a bit of it is wanted. After the last bit of a
            // unit, position_ therefore equals the unit's length, which trailing_bits() tests.
            if (bits_left_ == 0) BRIVANTA_TRY_VOID(fetch());
            --bits_left_;
            value = (value << 1) | ((unsigned{byte_} >> bits_left_) & 1u);
        }
        return static_cast<std::uint32_t>(value);
    }
    core::Result<bool> flag() {
        BRIVANTA_TRY(const std::uint32_t bit, bits(1));
        return bit != 0;
    }
    // Unsigned Exp-Golomb code: count the zeros before the first one bit, then read that many more
    // bits. For 00101 there are two zeros and the rest is 01, so the value is 4 - 1 + 1 = 4. A
    // value above `bound` is refused as invalid, so callers can use the result without another
    // range test.
    core::Result<std::uint32_t> ue(std::uint64_t bound) {
        unsigned zeros = 0;
        for (;;) {
            BRIVANTA_TRY(const bool one, flag());
            if (one) break;
            // Stopping at 32 zeros keeps the value within 32 bits and ends the loop on long runs
            // of zeros.
            if (++zeros == 32) return hevc_invalid();
        }
        BRIVANTA_TRY(const std::uint32_t rest, bits(zeros));
        const std::uint64_t value = (std::uint64_t{1} << zeros) - 1 + rest;
        if (value > bound) return hevc_invalid();
        return static_cast<std::uint32_t>(value);
    }
    // Signed form of ue(): odd codes are positive and even codes are zero or negative, so 1, 2, 3,
    // 4 become 1, -1, 2, -2. The bound of 65,535 keeps the cast and the negation in range. Both
    // `low` and `high` are themselves allowed.
    core::Result<std::int32_t> se(std::int32_t low, std::int32_t high) {
        BRIVANTA_TRY(const std::uint32_t k, ue(65'535));
        const std::int32_t value = (k % 2 == 1) ? static_cast<std::int32_t>((k + 1) / 2)
                                                : -static_cast<std::int32_t>(k / 2);
        if (value < low || value > high) return hevc_invalid();
        return value;
    }
    // Any value is read and dropped.
    core::Result<void> skip_flags(unsigned n) {
        BRIVANTA_TRY_VOID(bits(n));
        return {};
    }
    // Must be the last read of a unit. It wants a one bit, zeros to the end of that byte and no
    // byte after it, so a field misread earlier in the unit tends to show up here.
    core::Result<void> trailing_bits() {
        BRIVANTA_TRY(const bool stop, flag());
        if (!stop) return hevc_invalid();
        // The mask covers the bits not yet read. With five bits left it is 0x1F, and the byte's
        // low five bits must all be zero.
        if (bits_left_ > 0 && (byte_ & ((1u << bits_left_) - 1)) != 0) return hevc_invalid();
        bits_left_ = 0;
        if (position_ != nal_.length) return hevc_invalid();
        return check_system_cancel(cancel_);
    }

private:
    // Loads the next payload byte. After two zero bytes, a 03 is dropped and the byte behind it is
    // taken instead, so 00 00 03 01 is read as 00 00 01.
    core::Result<void> fetch() {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel_));
        BRIVANTA_TRY(std::uint8_t byte, item_bitstream_byte(nal_, position_++));
        if (zeros_ == 2 && byte == 0x03) {
            zeros_ = 0;
            BRIVANTA_TRY_VOID(check_system_cancel(cancel_));
            BRIVANTA_TRY(byte, item_bitstream_byte(nal_, position_++));
            // An escape is only valid before a byte of 0 to 3, the values that need one.
            if (byte > 0x03) return hevc_invalid();
        } else if (zeros_ == 2 && byte <= 0x02) {
            // 00, 01 or 02 straight after two zero bytes can't occur inside a well-formed unit,
            // where an escape would stand between them. Refusing them also keeps zeros_ from going
            // above 2.
            return hevc_invalid();
        }
        // The run restarts after a dropped 03, so a zero that follows it counts as the first of a
        // new run. That is how 00 00 03 00 00 03 01 loses both of its 03 bytes.
        zeros_ = byte == 0 ? zeros_ + 1 : 0;
        byte_ = byte;
        bits_left_ = 8;
        return {};
    }

    const ItemBitstream& nal_;
    const core::CancelToken& cancel_;
    std::uint64_t position_ = 2; // after the NAL unit header
    // Starting at zero is right although two header bytes come before: nal_unit_type() refuses a
    // second header byte whose low three bits are zero, so no run of zeros can reach over from the
    // header.
    unsigned zeros_ = 0;
    std::uint8_t byte_ = 0;
    unsigned bits_left_ = 0;
};

// Checks the two-byte header and returns the type. For 40 01 the type is 0x40 >> 1 = 32, the layer
// is 0 and the temporal id plus one is 1. It has to run before an RbspReader is made for the unit,
// since the reader skips the header unseen.
core::Result<unsigned> nal_unit_type(const ItemBitstream& nal) {
    if (nal.length < 2) return hevc_invalid();
    BRIVANTA_TRY(const std::uint8_t first, item_bitstream_byte(nal, 0));
    BRIVANTA_TRY(const std::uint8_t second, item_bitstream_byte(nal, 1));
    // The six-bit layer id straddles the bytes: its top bit is the lowest bit of the first byte,
    // and its other five are the top of the second.
    const unsigned layer = ((first & 1u) << 5) | (second >> 3);
    const unsigned temporal_plus1 = second & 7u;
    if ((first & 0x80) != 0 || temporal_plus1 == 0) return hevc_invalid();
    // Well-formed units of another layer or a higher temporal level are unsupported, not invalid.
    if (layer != 0 || temporal_plus1 != 1) return hevc_unsupported();
    return (first >> 1) & 0x3Fu;
}

using ProfileBytes = std::array<std::uint8_t, 12>;

// With a single sub-layer this structure is exactly 96 bits, the same twelve bytes an hvcC holds
// at offsets 1 to 12. Reading them through the reader removes escape bytes, so the result can be
// compared with the record directly.
core::Result<ProfileBytes> profile_tier_level(RbspReader& reader) {
    ProfileBytes bytes{};
    for (auto& byte : bytes) {
        BRIVANTA_TRY(const std::uint32_t value, reader.bits(8));
        byte = static_cast<std::uint8_t>(value);
    }
    // The first byte holds two bits of profile space, one tier bit and five bits of profile
    // number. The tier bit is not restricted here, but it takes part in the later comparison.
    const unsigned space = bytes[0] >> 6;
    const unsigned idc = bytes[0] & 0x1F;
    // Main, Main 10, Main Still Picture, and the range extensions profile for 4:0:0 planes.
    if (space != 0 || idc < 1 || idc > 4) return hevc_unsupported();
    return bytes;
}

// One sub-layer's ordering info; the picture-buffer count.
core::Result<std::uint8_t> sub_layer_ordering(RbspReader& reader) {
    // This flag says whether each sub-layer has its own values. With one sub-layer there is one
    // group either way, so its value doesn't matter.
    BRIVANTA_TRY_VOID(reader.skip_flags(1));
    BRIVANTA_TRY(const std::uint32_t buffering, reader.ue(15));
    BRIVANTA_TRY(const std::uint32_t reorder, reader.ue(15));
    if (reorder > buffering) return hevc_invalid();
    BRIVANTA_TRY_VOID(reader.ue(kAnyValue));
    // The coded value is the count minus one and at most 15, so the result lies between 1 and 16.
    // parse_short_term_sets() subtracts one from it and depends on it not being zero.
    return static_cast<std::uint8_t>(buffering + 1);
}

// num_units_in_tick, time_scale and the optional POC proportionality of a VPS or VUI.
core::Result<void> timing_info(RbspReader& reader) {
    BRIVANTA_TRY(const std::uint32_t units, reader.bits(32));
    BRIVANTA_TRY(const std::uint32_t scale, reader.bits(32));
    if (units == 0 || scale == 0) return hevc_invalid();
    BRIVANTA_TRY(const bool poc_proportional, reader.flag());
    if (poc_proportional) BRIVANTA_TRY_VOID(reader.ue(kAnyValue));
    return {};
}

// The CPB specifications of one sub-layer's NAL or VCL buffer model.
core::Result<void> sub_layer_hrd(RbspReader& reader, std::uint32_t cpb_count, bool sub_picture) {
    for (std::uint32_t k = 0; k < cpb_count; ++k) {
        BRIVANTA_TRY_VOID(reader.ue(kAnyValue)); // bit_rate_value_minus1
        BRIVANTA_TRY_VOID(reader.ue(kAnyValue)); // cpb_size_value_minus1
        if (sub_picture) {
            BRIVANTA_TRY_VOID(reader.ue(kAnyValue));
            BRIVANTA_TRY_VOID(reader.ue(kAnyValue));
        }
        BRIVANTA_TRY_VOID(reader.skip_flags(1)); // cbr_flag
    }
    return {};
}

// hrd_parameters() with its common information, for the single sub-layer the subset allows.
core::Result<void> hrd_parameters(RbspReader& reader) {
    // The values in this structure are not kept, but its flags decide which fields follow, so they
    // must be tracked to land on the right next bit.
    BRIVANTA_TRY(const bool nal, reader.flag());
    BRIVANTA_TRY(const bool vcl, reader.flag());
    bool sub_picture = false;
    if (nal || vcl) {
        BRIVANTA_TRY(sub_picture, reader.flag());
        if (sub_picture) BRIVANTA_TRY_VOID(reader.skip_flags(8 + 5 + 1 + 5));
        BRIVANTA_TRY_VOID(reader.skip_flags(4 + 4)); // bit rate and CPB size scales
        if (sub_picture) BRIVANTA_TRY_VOID(reader.skip_flags(4));
        BRIVANTA_TRY_VOID(reader.skip_flags(5 + 5 + 5)); // delay field lengths
    }
    BRIVANTA_TRY(const bool fixed_general, reader.flag());
    // When the rate is fixed in general this flag is not coded and counts as true.
    bool fixed_within = true;
    if (!fixed_general) {
        BRIVANTA_TRY(fixed_within, reader.flag());
    }
    bool low_delay = false;
    if (fixed_within) {
        BRIVANTA_TRY_VOID(reader.ue(2047)); // elemental_duration_in_tc_minus1
    } else {
        BRIVANTA_TRY(low_delay, reader.flag());
    }
    // A low-delay stream codes no count and has one buffer. Otherwise the count is coded minus
    // one, giving 1 to 32.
    std::uint32_t cpb_count = 1;
    if (!low_delay) {
        BRIVANTA_TRY(const std::uint32_t minus1, reader.ue(31));
        cpb_count = minus1 + 1;
    }
    if (nal) BRIVANTA_TRY_VOID(sub_layer_hrd(reader, cpb_count, sub_picture));
    if (vcl) BRIVANTA_TRY_VOID(sub_layer_hrd(reader, cpb_count, sub_picture));
    return {};
}

// What the VPS must agree on with the SPS. picture_buffers is the upper limit for the SPS's own
// count.
struct VpsFacts {
    std::uint32_t id = 0;
    ProfileBytes profile{};
    std::uint8_t picture_buffers = 0;
};

core::Result<VpsFacts> parse_vps(RbspReader& reader) {
    VpsFacts vps;
    BRIVANTA_TRY(vps.id, reader.bits(4));
    BRIVANTA_TRY(const std::uint32_t base_layer, reader.bits(2));
    BRIVANTA_TRY(const std::uint32_t max_layers, reader.bits(6));
    BRIVANTA_TRY(const std::uint32_t max_sub_layers, reader.bits(3));
    // Wants both base-layer bits set, one layer and one sub-layer; the last two are coded minus
    // one. The single sub-layer is what lets the helpers read one group each without loops.
    if (base_layer != 3 || max_layers != 0 || max_sub_layers != 0) return hevc_unsupported();
    BRIVANTA_TRY(const bool nesting, reader.flag());
    BRIVANTA_TRY(const std::uint32_t reserved, reader.bits(16));
    // With a single sub-layer the nesting flag has to be one, and the 16 reserved bits are all
    // ones.
    if (!nesting || reserved != 0xFFFF) return hevc_invalid();
    BRIVANTA_TRY(vps.profile, profile_tier_level(reader));
    BRIVANTA_TRY(vps.picture_buffers, sub_layer_ordering(reader));
    BRIVANTA_TRY(const std::uint32_t max_layer_id, reader.bits(6));
    BRIVANTA_TRY(const std::uint32_t layer_sets, reader.ue(1023));
    // With only one layer set no layer-inclusion flags follow, so the timing flag is the next bit.
    if (max_layer_id != 0 || layer_sets != 0) return hevc_unsupported();
    BRIVANTA_TRY(const bool timing, reader.flag());
    if (timing) {
        // Encoders write their frame timing and buffer model even for a single picture; both
        // are read to find the end of the set and otherwise ignored.
        BRIVANTA_TRY_VOID(timing_info(reader));
        BRIVANTA_TRY(const std::uint32_t hrd_count, reader.ue(1));
        // At most one buffer model is read. A second would be preceded by an extra flag that this
        // loop doesn't read, so the bound of 1 above must not be raised alone.
        for (std::uint32_t i = 0; i < hrd_count; ++i) {
            BRIVANTA_TRY_VOID(reader.ue(0)); // hrd_layer_set_idx: the only layer set
            BRIVANTA_TRY_VOID(hrd_parameters(reader));
        }
    }
    BRIVANTA_TRY(const bool extension, reader.flag());
    if (extension) return hevc_unsupported();
    BRIVANTA_TRY_VOID(reader.trailing_bits());
    return vps;
}

struct SpsFacts {
    std::uint32_t id = 0;
    std::uint32_t vps_id = 0;
    ProfileBytes profile{};
    std::uint32_t chroma_format = 0;
    CodedPictureInfo info;
};

core::Result<CicpColour> parse_vui(RbspReader& reader) {
    CicpColour colour; // no signal type: 0, 0, 0, not signalled
    BRIVANTA_TRY(const bool aspect_ratio, reader.flag());
    if (aspect_ratio) {
        BRIVANTA_TRY(const std::uint32_t idc, reader.bits(8));
        // 255 means that an explicit width and height follow. Other values are accepted without a
        // table check, since the ratio isn't kept.
        if (idc == 255) {
            BRIVANTA_TRY(const std::uint32_t sar_width, reader.bits(16));
            BRIVANTA_TRY(const std::uint32_t sar_height, reader.bits(16));
            if (sar_width == 0 || sar_height == 0) return hevc_invalid();
        }
    }
    BRIVANTA_TRY(const bool overscan, reader.flag());
    if (overscan) BRIVANTA_TRY_VOID(reader.skip_flags(1));
    BRIVANTA_TRY(const bool signal_type, reader.flag());
    if (signal_type) {
        BRIVANTA_TRY_VOID(reader.skip_flags(3)); // video_format
        BRIVANTA_TRY(const bool full_range, reader.flag());
        BRIVANTA_TRY(const bool description, reader.flag());
        // Code 2 means unspecified. A full-range stream without a colour description thus gives 2,
        // 2, 2, 1, which stays distinct from the zeros of a stream with no signal type at all.
        colour = {2, 2, 2, static_cast<std::uint8_t>(full_range ? 1 : 0)};
        if (description) {
            BRIVANTA_TRY(const std::uint32_t primaries, reader.bits(8));
            BRIVANTA_TRY(const std::uint32_t transfer, reader.bits(8));
            BRIVANTA_TRY(const std::uint32_t matrix, reader.bits(8));
            colour.primaries = static_cast<std::uint16_t>(primaries);
            colour.transfer = static_cast<std::uint16_t>(transfer);
            colour.matrix = static_cast<std::uint16_t>(matrix);
        }
    }
    BRIVANTA_TRY(const bool chroma_location, reader.flag());
    if (chroma_location) {
        BRIVANTA_TRY_VOID(reader.ue(5));
        BRIVANTA_TRY_VOID(reader.ue(5));
    }
    BRIVANTA_TRY_VOID(reader.skip_flags(1)); // neutral_chroma_indication_flag
    BRIVANTA_TRY(const bool field_seq, reader.flag());
    BRIVANTA_TRY_VOID(reader.skip_flags(1)); // frame_field_info_present_flag
    BRIVANTA_TRY(const bool display_window, reader.flag());
    // Field-coded pictures are outside the subset, and so is a display window, which would be a
    // second crop whose offsets are not read here.
    if (field_seq || display_window) return hevc_unsupported();
    BRIVANTA_TRY(const bool timing, reader.flag());
    if (timing) {
        BRIVANTA_TRY_VOID(timing_info(reader));
        BRIVANTA_TRY(const bool hrd, reader.flag());
        if (hrd) BRIVANTA_TRY_VOID(hrd_parameters(reader));
    }
    BRIVANTA_TRY(const bool restriction, reader.flag());
    if (restriction) {
        BRIVANTA_TRY_VOID(reader.skip_flags(3));
        // The five limits in coded order, each with its highest allowed value.
        for (const std::uint64_t bound : {4095u, 16u, 16u, 15u, 15u})
            BRIVANTA_TRY_VOID(reader.ue(bound));
    }
    return colour;
}

// Reads past the reference picture sets, which a lone IDR picture doesn't use. picture_buffers
// must be at least 1, and parse_sps() therefore reads the ordering info first.
core::Result<void> parse_short_term_sets(RbspReader& reader, std::uint8_t picture_buffers) {
    BRIVANTA_TRY(const std::uint32_t sets, reader.ue(64));
    for (std::uint32_t set = 0; set < sets; ++set) {
        if (set > 0) {
            BRIVANTA_TRY(const bool predicted, reader.flag());
            // A predicted set is sized by an earlier set, and no set is remembered here, so its
            // length could not be worked out.
            if (predicted) return hevc_unsupported();
        }
        // One buffer belongs to the current picture. With picture_buffers = 1 this is 0 and every
        // set must be empty; with 5, three negative and one positive entry are the most that fit
        // beside each other.
        const std::uint32_t most = picture_buffers - 1u;
        BRIVANTA_TRY(const std::uint32_t negative, reader.ue(most));
        BRIVANTA_TRY(const std::uint32_t positive, reader.ue(most));
        if (negative + positive > most) return hevc_invalid();
        for (std::uint32_t i = 0; i < negative + positive; ++i) {
            BRIVANTA_TRY_VOID(reader.ue(32'767));
            BRIVANTA_TRY_VOID(reader.skip_flags(1));
        }
    }
    return {};
}

// Reads the SPS in coded order and fills in the picture description. The declared size must equal
// the size after cropping, not the coded size.
core::Result<SpsFacts> parse_sps(RbspReader& reader, std::uint32_t declared_width,
                                 std::uint32_t declared_height, std::uint64_t byte_budget) {
    SpsFacts sps;
    CodedPictureInfo& info = sps.info;
    BRIVANTA_TRY(sps.vps_id, reader.bits(4));
    BRIVANTA_TRY(const std::uint32_t max_sub_layers, reader.bits(3));
    if (max_sub_layers != 0) return hevc_unsupported();
    BRIVANTA_TRY(const bool nesting, reader.flag());
    if (!nesting) return hevc_invalid();
    BRIVANTA_TRY(sps.profile, profile_tier_level(reader));
    BRIVANTA_TRY(sps.id, reader.ue(15));
    BRIVANTA_TRY(sps.chroma_format, reader.ue(3));
    // 4:0:0 carries alpha planes and grey stills; the range extensions profile (x265's intra
    // profiles, which libheif asks for) is taken as far as it keeps to 4:2:0 or 4:0:0 and to the
    // syntax of the other profiles.
    if (sps.chroma_format > 1) return hevc_unsupported();
    BRIVANTA_TRY(info.coded_width, reader.ue(kAnyValue));
    BRIVANTA_TRY(info.coded_height, reader.ue(kAnyValue));
    // The coded size is tested before cropping, so a small visible window can't hide a huge coded
    // picture. The caller's byte budget is applied later, to the declared size.
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(info.coded_width, info.coded_height,
                                                  kMaxBitstreamBytes));
    BRIVANTA_TRY(const bool window, reader.flag());
    // Held in 64 bits so that the sums and the doubling below can't wrap, even with offsets near
    // 2^32.
    std::uint64_t left = 0, right = 0, top = 0, bottom = 0;
    if (window) {
        BRIVANTA_TRY(left, reader.ue(kAnyValue));
        BRIVANTA_TRY(right, reader.ue(kAnyValue));
        BRIVANTA_TRY(top, reader.ue(kAnyValue));
        BRIVANTA_TRY(bottom, reader.ue(kAnyValue));
    }
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
    // The window counts chroma samples: two luma samples in 4:2:0, one in 4:0:0.
    const std::uint64_t unit = sps.chroma_format == 1 ? 2 : 1;
    if (left + right >= kLimit || top + bottom >= kLimit || unit * (left + right) > info.coded_width ||
        unit * (top + bottom) > info.coded_height)
        return hevc_invalid();
    // The test above keeps these subtractions from going below zero. In 4:2:0, a coded height of
    // 1088 with a bottom offset of 4 gives 1088 - 2 × 4 = 1080.
    info.output_width = static_cast<std::uint32_t>(info.coded_width - unit * (left + right));
    info.output_height = static_cast<std::uint32_t>(info.coded_height - unit * (top + bottom));
    info.crop_left = static_cast<std::uint32_t>(unit * left);
    info.crop_top = static_cast<std::uint32_t>(unit * top);
    if (info.output_width == 0 || info.output_height == 0 ||
        info.output_width != declared_width || info.output_height != declared_height)
        return invalid_system_image({"HEVC编码裁切尺寸与容器声明不一致",
                                     "HEVC conformance-window dimensions do not match the "
                                     "container"});
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(declared_width, declared_height, byte_budget));
    BRIVANTA_TRY(const std::uint32_t luma_depth, reader.ue(8));
    BRIVANTA_TRY(const std::uint32_t chroma_depth, reader.ue(8));
    // Coded as depth minus 8, so only 8 and 10 bits pass. Both depths must match, and that
    // includes 4:0:0, where the chroma depth is still coded.
    if (luma_depth != chroma_depth || (luma_depth != 0 && luma_depth != 2))
        return hevc_unsupported();
    const unsigned profile_idc = sps.profile[0] & 0x1F;
    // Profiles 1 and 3 are 8-bit only, so 10 bits under either is a contradiction in the stream
    // and not just an unsupported choice.
    if (luma_depth == 2 && (profile_idc == 1 || profile_idc == 3)) return hevc_invalid();
    info.bit_depth = static_cast<std::uint8_t>(8 + luma_depth);
    BRIVANTA_TRY_VOID(reader.ue(12)); // log2_max_pic_order_cnt_lsb_minus4
    BRIVANTA_TRY(info.picture_buffers, sub_layer_ordering(reader));
    BRIVANTA_TRY(const std::uint32_t min_cb_minus3, reader.ue(3));
    BRIVANTA_TRY(const std::uint32_t diff_cb, reader.ue(3));
    BRIVANTA_TRY(const std::uint32_t min_tb_minus2, reader.ue(3));
    BRIVANTA_TRY(const std::uint32_t diff_tb, reader.ue(3));
    // These are base-2 logarithms. Coded values 0, 3, 0, 3 give coding blocks from 8 up to 64 and
    // transform blocks from 4 up to 32.
    const std::uint32_t min_cb = min_cb_minus3 + 3;
    const std::uint32_t ctb = min_cb + diff_cb;
    const std::uint32_t min_tb = min_tb_minus2 + 2;
    const std::uint32_t max_tb = min_tb + diff_tb;
    const std::uint32_t cb_mask = (1u << min_cb) - 1;
    // Both coded sides must be whole multiples of the smallest coding block. With 8-sample blocks
    // the mask is 7, so a width of 1924 fails because 1924 & 7 is 4.
    if (max_tb > ctb || min_tb >= min_cb || ctb > 6 || max_tb > 5 ||
        (info.coded_width & cb_mask) != 0 || (info.coded_height & cb_mask) != 0)
        return hevc_invalid();
    BRIVANTA_TRY_VOID(reader.ue(5));
    BRIVANTA_TRY_VOID(reader.ue(5));
    BRIVANTA_TRY(const bool scaling_list, reader.flag());
    if (scaling_list) {
        BRIVANTA_TRY(const bool scaling_data, reader.flag());
        // Scaling lists may be switched on as long as the SPS sends no tables of its own; the
        // default tables need no further parsing.
        if (scaling_data) return hevc_unsupported();
    }
    BRIVANTA_TRY_VOID(reader.skip_flags(2)); // amp, sample adaptive offset
    BRIVANTA_TRY(const bool pcm, reader.flag());
    if (pcm) return hevc_unsupported();
    BRIVANTA_TRY_VOID(parse_short_term_sets(reader, info.picture_buffers));
    BRIVANTA_TRY(const bool long_term, reader.flag());
    if (long_term) return hevc_unsupported();
    BRIVANTA_TRY_VOID(reader.skip_flags(2)); // temporal MVP, strong intra smoothing
    BRIVANTA_TRY(const bool vui, reader.flag());
    if (vui) {
        BRIVANTA_TRY(info.colour, parse_vui(reader));
    } else {
        info.colour = {};
    }
    BRIVANTA_TRY(const bool extension, reader.flag());
    if (extension) return hevc_unsupported();
    BRIVANTA_TRY_VOID(reader.trailing_bits());
    info.sample_model = sps.chroma_format == 0 ? CodedSampleModel::Grayscale : CodedSampleModel::Ycc;
    return sps;
}

struct PpsFacts {
    std::uint32_t id = 0;
    std::uint32_t sps_id = 0;
};

core::Result<PpsFacts> parse_pps(RbspReader& reader) {
    PpsFacts pps;
    BRIVANTA_TRY(pps.id, reader.ue(63));
    BRIVANTA_TRY(pps.sps_id, reader.ue(15));
    // Fields that don't affect the decision are still read one after another, because a skipped or
    // extra bit would shift every field behind it.
    BRIVANTA_TRY_VOID(reader.skip_flags(2));
    BRIVANTA_TRY_VOID(reader.bits(3));
    BRIVANTA_TRY_VOID(reader.skip_flags(2));
    BRIVANTA_TRY_VOID(reader.ue(14));
    BRIVANTA_TRY_VOID(reader.ue(14));
    BRIVANTA_TRY_VOID(reader.se(-64, 25));
    BRIVANTA_TRY_VOID(reader.skip_flags(2));
    BRIVANTA_TRY(const bool qp_delta, reader.flag());
    if (qp_delta) BRIVANTA_TRY_VOID(reader.ue(3));
    BRIVANTA_TRY_VOID(reader.se(-12, 12));
    BRIVANTA_TRY_VOID(reader.se(-12, 12));
    BRIVANTA_TRY_VOID(reader.skip_flags(4));
    BRIVANTA_TRY(const bool tiles, reader.flag());
    // Read before the tile refusal because both flags come first; a tile layout would only start
    // after them.
    BRIVANTA_TRY_VOID(reader.skip_flags(1)); // wavefront entropy coding is allowed
    if (tiles) return hevc_unsupported();
    BRIVANTA_TRY_VOID(reader.skip_flags(1));
    BRIVANTA_TRY(const bool deblocking_control, reader.flag());
    if (deblocking_control) {
        BRIVANTA_TRY_VOID(reader.skip_flags(1));
        BRIVANTA_TRY(const bool disabled, reader.flag());
        // The two filter offsets are coded only while the filter stays on.
        if (!disabled) {
            BRIVANTA_TRY_VOID(reader.se(-6, 6));
            BRIVANTA_TRY_VOID(reader.se(-6, 6));
        }
    }
    BRIVANTA_TRY(const bool scaling_data, reader.flag());
    if (scaling_data) return hevc_unsupported();
    BRIVANTA_TRY_VOID(reader.skip_flags(1));
    BRIVANTA_TRY_VOID(reader.ue(4));
    BRIVANTA_TRY(const bool header_extension, reader.flag());
    BRIVANTA_TRY(const bool extension, reader.flag());
    if (header_extension || extension) return hevc_unsupported();
    BRIVANTA_TRY_VOID(reader.trailing_bits());
    return pps;
}

// The NAL units met so far, against the 4096 units and 1 MiB of parameter bytes of one check.
struct UnitCounts {
    std::uint32_t units = 0;
    std::uint64_t parameter_bytes = 0;

    core::Result<void> count_unit() {
        // The 4,096th unit passes and the next one is refused.
        if (++units > kMaxNalUnits) return coded_canvas_budget_error();
        return {};
    }
    core::Result<void> count_parameter_bytes(std::uint64_t n) {
        // Compares with what is left instead of adding first, so a large n can't overflow the sum.
        // The total never passes the limit, so the subtraction can't wrap.
        if (n > kMaxParameterBytes - parameter_bytes) return coded_canvas_budget_error();
        parameter_bytes += n;
        return {};
    }
};

// Compares the stored form, headers and escape bytes included. Different lengths are simply
// unequal, and the cancel token is probed before the first byte and every 4,096 bytes after it.
core::Result<bool> same_bytes(const ItemBitstream& a, const ItemBitstream& b,
                              const core::CancelToken& cancel) {
    if (a.length != b.length) return false;
    for (std::uint64_t i = 0; i < a.length; ++i) {
        if (i % 4096 == 0) BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        BRIVANTA_TRY(const std::uint8_t x, item_bitstream_byte(a, i));
        BRIVANTA_TRY(const std::uint8_t y, item_bitstream_byte(b, i));
        if (x != y) return false;
    }
    return true;
}

// The length-prefixed unit at `position` (prefix of `prefix_bytes`), `position` moved past it.
core::Result<ItemBitstream> take_unit(const ItemBitstream& source, std::uint64_t& position,
                                      unsigned prefix_bytes) {
    std::uint64_t length = 0;
    for (unsigned i = 0; i < prefix_bytes; ++i) {
        if (position >= source.length) return hevc_invalid();
        BRIVANTA_TRY(const std::uint8_t byte, item_bitstream_byte(source, position++));
        length = (length << 8) | byte;
    }
    // position is at most source.length here, so the subtraction can't wrap and a huge length
    // can't overflow an addition. A zero length passes, but nal_unit_type() then refuses the unit
    // as too short.
    if (length > source.length - position) return hevc_invalid();
    BRIVANTA_TRY(const ItemBitstream unit, item_bitstream_range(source, position, position + length));
    position += length;
    return unit;
}

struct StoredSets {
    std::array<std::optional<ItemBitstream>, 3> slots; // VPS, SPS, PPS
};

// Needs at least 23 bytes, which the caller has checked: the array count sits at offset 22 and the
// first array at 23. The SEI units found here are checked and counted but not kept.
core::Result<StoredSets> read_configuration(std::span<const std::uint8_t> hvcc, UnitCounts& counts,
                                            const core::CancelToken& cancel) {
    const ItemBitstream record = ItemBitstream::of_flat(hvcc);
    StoredSets stored;
    std::uint64_t position = 23;
    const unsigned arrays = hvcc[22];
    for (unsigned a = 0; a < arrays; ++a) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        // Each array starts with a type byte and a 16-bit unit count. position never passes the
        // end, so the difference can't wrap.
        if (hvcc.size() - position < 3) return hevc_invalid();
        const std::uint8_t array_byte = hvcc[position];
        // Bit 6 is reserved and must be zero. The top bit, which tells whether the array is
        // complete, is ignored.
        if ((array_byte & 0x40) != 0) return hevc_invalid();
        const unsigned type = array_byte & 0x3F;
        if (type != kVps && type != kSps && type != kPps && type != kPrefixSei &&
            type != kSuffixSei)
            return hevc_unsupported();
        const unsigned count = (unsigned{hvcc[position + 1]} << 8) | hvcc[position + 2];
        position += 3;
        for (unsigned n = 0; n < count; ++n) {
            BRIVANTA_TRY_VOID(check_system_cancel(cancel));
            BRIVANTA_TRY_VOID(counts.count_unit());
            BRIVANTA_TRY(const ItemBitstream unit, take_unit(record, position, 2));
            BRIVANTA_TRY_VOID(counts.count_parameter_bytes(unit.length));
            BRIVANTA_TRY(const unsigned unit_type, nal_unit_type(unit));
            if (unit_type != type) return hevc_invalid();
            if (type >= kVps && type <= kPps) {
                auto& slot = stored.slots[type - kVps];
                // A second set of the same type is refused even if identical, so it's clear which
                // one the picture uses.
                if (slot) return hevc_unsupported();
                slot = unit;
            }
        }
    }
    // Bytes left over after the last array make the record invalid.
    if (position != hvcc.size()) return hevc_invalid();
    return stored;
}

// The coded picture: one IDR picture of one or more slice segments, parameter sets only as
// copies of the configuration's, SEI and a leading access unit delimiter.
core::Result<void> walk_item_units(const ItemBitstream& bitstream, const StoredSets& stored,
                                   std::uint32_t pps_id, UnitCounts& counts,
                                   const core::CancelToken& cancel) {
    if (bitstream.length == 0) return hevc_invalid();
    std::optional<unsigned> picture_type;
    std::uint64_t position = 0;
    while (position < bitstream.length) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        BRIVANTA_TRY_VOID(counts.count_unit());
        BRIVANTA_TRY(const ItemBitstream unit, take_unit(bitstream, position, 4));
        BRIVANTA_TRY(const unsigned type, nal_unit_type(unit));
        if (type >= kVps && type <= kPps) {
            BRIVANTA_TRY_VOID(counts.count_parameter_bytes(unit.length));
            BRIVANTA_TRY(const bool same, same_bytes(unit, *stored.slots[type - kVps], cancel));
            if (!same) return hevc_unsupported();
        } else if (type == kIdrWithRadl || type == kIdrNoLeading) {
            // Only the start of the slice header is read, up to its parameter set id. The rest is
            // coded picture data, so trailing_bits() is not called here.
            RbspReader reader(unit, cancel);
            BRIVANTA_TRY(const bool first_in_picture, reader.flag());
            BRIVANTA_TRY_VOID(reader.skip_flags(1));
            BRIVANTA_TRY(const std::uint32_t slice_pps, reader.ue(63));
            if (slice_pps != pps_id) return hevc_invalid();
            // The first slice segment must open the picture. Later ones must not, since that would
            // start a second picture, and they must keep the same IDR type.
            if (!picture_type) {
                if (!first_in_picture) return hevc_unsupported();
                picture_type = type;
            } else if (first_in_picture || *picture_type != type) {
                return hevc_unsupported();
            }
        } else if (type == kPrefixSei || type == kSuffixSei) {
            BRIVANTA_TRY_VOID(counts.count_parameter_bytes(unit.length));
        } else if (type == kDelimiter) {
            BRIVANTA_TRY_VOID(counts.count_parameter_bytes(unit.length));
            if (picture_type) return hevc_unsupported();
            RbspReader reader(unit, cancel);
            // The three bits are followed directly by the stop bit: a payload byte of 0x50 is type
            // 2, the stop bit and four zeros.
            BRIVANTA_TRY(const std::uint32_t pic_type, reader.bits(3));
            if (pic_type > 2) return hevc_unsupported();
            BRIVANTA_TRY_VOID(reader.trailing_bits());
        } else {
            return hevc_unsupported();
        }
    }
    // An item holding only parameter sets, SEI or a delimiter has no picture and is refused.
    return require(picture_type.has_value(), hevc_invalid);
}

} // namespace

// Cheap checks on fixed offsets come first, then the record, the three sets, their agreement and
// at last the item. The order matters: the item walk needs the filled slots and the parsed PPS id.
core::Result<CodedPictureInfo> check_hevc_item_bitstream(std::span<const std::uint8_t> hvcc,
                                                         const ItemBitstream& bitstream,
                                                         std::uint32_t declared_width,
                                                         std::uint32_t declared_height,
                                                         std::uint64_t byte_budget,
                                                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (hvcc.size() < 23 || hvcc[0] != 1) return hevc_invalid();
    if (hvcc.size() > kMaxHvccBytes || bitstream.length > kMaxBitstreamBytes)
        return coded_canvas_budget_error();
    // The reserved high bits of these bytes must be ones. With 10-bit luma, byte 17 is 0xF8 + 2 =
    // 0xFA.
    if (hvcc[13] < 0xF0 || hvcc[15] < 0xFC || hvcc[16] < 0xFC || hvcc[17] < 0xF8 ||
        hvcc[18] < 0xF8)
        return hevc_invalid();
    // Bits 0 and 1 hold the NAL length size minus one and must be 3, as walk_item_units() reads
    // four-byte prefixes. Bits 4 and 5 are the upper part of the temporal layer count and must be
    // zero, so 0x0F passes, while 0x17, with two layers, does not.
    if ((hvcc[21] & 0x33) != 3) return hevc_unsupported();
    UnitCounts counts;
    BRIVANTA_TRY(const StoredSets stored, read_configuration(hvcc, counts, cancel));
    // The readers below dereference the slots, so a record lacking any of the three sets must stop
    // here.
    for (const auto& slot : stored.slots) {
        if (!slot) return hevc_unsupported();
    }
    RbspReader vps_reader(*stored.slots[0], cancel);
    BRIVANTA_TRY(const VpsFacts vps, parse_vps(vps_reader));
    RbspReader sps_reader(*stored.slots[1], cancel);
    BRIVANTA_TRY(const SpsFacts sps,
                 parse_sps(sps_reader, declared_width, declared_height, byte_budget));
    RbspReader pps_reader(*stored.slots[2], cancel);
    BRIVANTA_TRY(const PpsFacts pps, parse_pps(pps_reader));
    ProfileBytes record_profile{};
    std::copy(hvcc.begin() + 1, hvcc.begin() + 13, record_profile.begin());
    // libheif writes the record's six constraint-flag bytes as zero whatever the encoder set in
    // the parameter sets; zero there stands for "not repeated", anything else must agree.
    if (std::all_of(record_profile.begin() + 5, record_profile.begin() + 11,
                    [](std::uint8_t b) { return b == 0; }))
        std::copy(sps.profile.begin() + 5, sps.profile.begin() + 11, record_profile.begin() + 5);
    // Tier, compatibility flags and level are compared along with the profile number. The VPS and
    // SPS must agree in full even where the record's zero flags were filled in.
    if (vps.profile != sps.profile || sps.profile != record_profile) return hevc_unsupported();
    // bit_depth is 8 or 10 after parse_sps(), so this is 0 or 2.
    const unsigned depth_minus8 = sps.info.bit_depth - 8u;
    // The PPS must name this SPS and the SPS this VPS. For 10-bit 4:2:0 the record's bytes 16 to
    // 18 are 0xFD, 0xFA, 0xFA.
    if (sps.vps_id != vps.id || pps.sps_id != sps.id ||
        sps.info.picture_buffers > vps.picture_buffers || (hvcc[16] & 3u) != sps.chroma_format ||
        (hvcc[17] & 7u) != depth_minus8 || (hvcc[18] & 7u) != depth_minus8)
        return hevc_mismatch();
    BRIVANTA_TRY_VOID(walk_item_units(bitstream, stored, pps.id, counts, cancel));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    return sps.info;
}

} // namespace brivanta::image
