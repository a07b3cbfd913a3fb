/*
 * Turns an opened FFmpeg codec context into JSON records: the encoder it holds, the media types
 * going in and out, and how requested parameters compare with those read back. Colour tags pass
 * through small lookup tables and counts through fits_u32, so a value without a number in the
 * report becomes null instead of a wrong number. The functions keep no state between calls;
 * stream_inspection_json gathers problems in one error list, which the media types add to while
 * they are built.
 */
#include "recording/encoder_inspection.hpp"

namespace brivanta::recording {
namespace {

using core::json::Tree;

Tree optional_u32(std::optional<std::uint32_t> value) { return value ? Tree(*value) : Tree(nullptr); }

// The numbers of the report's tag tables; none where it has no entry.
std::optional<std::uint32_t> range_number(AVColorRange range) {
    // FFmpeg numbers these two the other way round (MPEG 1, JPEG 2), so casting the enum instead
    // of mapping it would swap full and limited range in the report.
    switch (range) {
        case AVCOL_RANGE_JPEG: return 1;  // 0-255
        case AVCOL_RANGE_MPEG: return 2;  // 16-235
        default: return std::nullopt;
    }
}

std::optional<std::uint32_t> matrix_number(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709: return 1;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return 2;  // BT.601
        case AVCOL_SPC_SMPTE240M: return 3;
        case AVCOL_SPC_BT2020_NCL: return 4;
        default: return std::nullopt;
    }
}

std::optional<std::uint32_t> transfer_number(AVColorTransferCharacteristic trc) {
    switch (trc) {
        case AVCOL_TRC_BT709: return 5;
        case AVCOL_TRC_SMPTE240M: return 6;
        case AVCOL_TRC_IEC61966_2_1: return 7;  // sRGB
        case AVCOL_TRC_BT2020_10: return 13;
        case AVCOL_TRC_SMPTE2084: return 15;
        case AVCOL_TRC_ARIB_STD_B67: return 16;  // HLG
        default: return std::nullopt;
    }
}

std::optional<std::uint32_t> primaries_number(AVColorPrimaries primaries) {
    switch (primaries) {
        case AVCOL_PRI_BT709: return 2;
        case AVCOL_PRI_SMPTE170M: return 5;
        case AVCOL_PRI_BT2020: return 9;
        case AVCOL_PRI_SMPTE428: return 10;  // XYZ
        case AVCOL_PRI_SMPTE431: return 11;  // DCI-P3
        default: return std::nullopt;
    }
}

std::optional<std::uint32_t> siting_number(AVChromaLocation location) {
    switch (location) {
        case AVCHROMA_LOC_CENTER: return 1;   // MPEG-1: between the luma samples
        case AVCHROMA_LOC_LEFT: return 5;     // MPEG-2: cosited horizontally
        case AVCHROMA_LOC_TOPLEFT: return 6;  // cosited both ways
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<std::uint32_t> fits_u32(std::int64_t value) {
    // Both ends are inclusive: 0 and 4294967295 pass, -1 and 4294967296 give none. The check comes
    // before the cast, which would otherwise wrap silently.
    if (value < 0 || value > 0xFFFF'FFFFll) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

Tree colorimetry_json(const AVCodecContext& context) {
    Tree out = Tree::object();
    out["nominal_range"] = optional_u32(range_number(context.color_range));
    out["transfer_matrix"] = optional_u32(matrix_number(context.colorspace));
    out["transfer_function"] = optional_u32(transfer_number(context.color_trc));
    out["primaries"] = optional_u32(primaries_number(context.color_primaries));
    out["chroma_siting"] = optional_u32(siting_number(context.chroma_sample_location));
    // Every tag is a field of the context: none can fail to be read.
    out["read_errors"] = Tree::object();
    return out;
}

std::optional<H264ProfileLevel> h264_profile_level(const std::uint8_t* data, int size) {
    // The avcC branch reads up to data[3], hence the minimum of four bytes; a context without
    // extradata hands over a null pointer.
    if (data == nullptr || size < 4) return std::nullopt;
    // avcC: version 1, then profile, compatibility and level.
    if (data[0] == 1) return H264ProfileLevel{data[1], data[3]};
    // Annex B: the NAL unit of type 7 after a start code, then profile, constraints and level.
    for (int i = 0; i + 6 < size; ++i) {
        // The low five bits of the NAL header hold the unit type. A four-byte start code matches
        // one step later: in 00 00 00 01 67 64 00 28 the match is at i = 1, 0x67 & 0x1F is 7, and
        // data[5] = 100 and data[7] = 40 mean High profile, level 4.0. The bound i + 6 < size
        // keeps the level byte inside the buffer.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1F) == 7)
            return H264ProfileLevel{data[i + 4], data[i + 6]};
    }
    return std::nullopt;
}

Tree stream_inspection_json(const AVCodecContext& context, StreamCodec expected, std::string_view input_subtype,
                            Tree parameters) {
    const bool video = context.codec_type == AVMEDIA_TYPE_VIDEO;
    const AVCodec* codec = context.codec;
    Tree errors = Tree::array();
    Tree encoder = nullptr;
    if (codec != nullptr) {
        const bool hardware = (codec->capabilities & AV_CODEC_CAP_HARDWARE) != 0;
        encoder = Tree::object();
        encoder["clsid"] = nullptr;  // FFmpeg encoders have no class id
        encoder["name"] = codec->name;
        encoder["hardware_url"] = nullptr;
        encoder["kind"] = encoder_kind_text(hardware ? EncoderKind::hardware : EncoderKind::software);
    } else {
        errors.push_back("The opened context names no encoder");
    }

    // Captures by reference, because building the output type may append to the error list
    // declared above. It is called once for each direction; size, frame rate and colours are the
    // same for both, while bitrate, profile and level are filled for the output alone.
    auto media_type = [&](bool output) {
        Tree type = Tree::object();
        type["stream_id"] = 0;
        type["major_type"] = video ? kMajorTypeVideo : kMajorTypeAudio;
        if (output) {
            // Audio has one fixed format tag whatever `expected` says; for video, an `expected` of
            // aac has no subtype text and gives null.
            const auto subtype = video ? video_subtype_text(expected) : std::optional(format_tag_guid_text(0x1610));
            type["subtype"] = subtype ? Tree(*subtype) : Tree(nullptr);
        } else {
            type["subtype"] = input_subtype;
        }
        if (video) {
            type["size"] = Tree::array({context.width, context.height});
            // A frame rate left unset is 0/1 in FFmpeg, and the test on both parts reports it as
            // null, not as a rate of zero.
            type["fps"] = context.framerate.num > 0 && context.framerate.den > 0
                              ? Tree::array({context.framerate.num, context.framerate.den})
                              : Tree(nullptr);
            type["colorimetry"] = colorimetry_json(context);
        } else {
            type["size"] = nullptr;
            type["fps"] = nullptr;
            type["colorimetry"] = nullptr;
        }
        type["bitrate_bps"] = output ? optional_u32(fits_u32(context.bit_rate)) : Tree(nullptr);
        type["sample_rate_hz"] = video ? Tree(nullptr) : optional_u32(fits_u32(context.sample_rate));
        type["channels"] = video ? Tree(nullptr) : optional_u32(fits_u32(context.ch_layout.nb_channels));
        std::optional<H264ProfileLevel> profile;
        // Just the H.264 output has its header parsed. If no parameter set is found, profile and
        // level are null and the error list says why.
        if (output && video && expected == StreamCodec::h264) {
            profile = h264_profile_level(context.extradata, context.extradata_size);
            if (!profile) errors.push_back("The stream header holds no H.264 parameter set to read the profile from");
        }
        type["profile"] = profile ? Tree(profile->profile) : Tree(nullptr);
        type["level"] = profile ? Tree(profile->level) : Tree(nullptr);
        return type;
    };

    Tree out = Tree::object();
    out["expected_codec"] = stream_codec_text(expected);
    out["encoder"] = std::move(encoder);
    out["encoder_adapter"] = nullptr;
    out["encoder_adapter_diagnostic"] =
        codec != nullptr && (codec->capabilities & AV_CODEC_CAP_HARDWARE) == 0
            ? Tree("A software encoder runs on the processor and reports no graphics adapter")
            : Tree(nullptr);
    out["encoder_observation_scope"] =
        "read from the opened FFmpeg encoder context: the encoder's name and capability flags, the formats it was opened "
        "with and the values it holds after opening; the encoded samples are not inspected";
    out["inputs"] = Tree::array({media_type(false)});
    out["outputs"] = Tree::array({media_type(true)});
    out["parameters"] = std::move(parameters);
    // Moved out after both media types are built, since the output type may still have appended to
    // the list.
    out["errors"] = std::move(errors);
    return out;
}

Tree parameter_readback_json(std::string_view key, std::optional<std::uint32_t> value, std::optional<std::string> error) {
    Tree out = Tree::object();
    out["key"] = key;
    out["value"] = optional_u32(value);
    out["error"] = error ? Tree(*error) : Tree(nullptr);
    return out;
}

Tree parameter_comparison_json(const ParameterCheck& check) {
    Tree request = Tree::object();
    request["key"] = check.key;
    request["value"] = optional_u32(check.requested);
    request["source"] = check.source;
    request["set_succeeded"] = check.set_succeeded ? Tree(*check.set_succeeded) : Tree(nullptr);
    Tree out = Tree::object();
    out["request"] = std::move(request);
    out["observed"] = check.read_error ? Tree(nullptr) : optional_u32(check.observed);
    out["read_error"] = check.read_error ? Tree(*check.read_error) : Tree(nullptr);
    // Three outcomes: 30 requested and 30 observed is true, 30 and 25 is false, and null means no
    // comparison was possible because a side is missing or the read failed. parameter_value_match
    // recomputes this verdict and does not accept one that disagrees with the numbers.
    out["matches_request"] = check.requested && check.observed && !check.read_error ? Tree(*check.requested == *check.observed)
                                                                                     : Tree(nullptr);
    return out;
}

}  // namespace brivanta::recording
