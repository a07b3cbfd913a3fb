#pragma once
// What an opened FFmpeg encoder reports about itself, in the records of the writer report: its
// identity and kind, the media types on its input and output (colour tags in the numbering the
// report's readers use), the parameters read back and the request-versus-readback checks.
// Private to the area, like av_handles.hpp: it reads FFmpeg's structures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/tree.hpp"
#include "recording/encoding_trial.hpp"
#include "recording/ffmpeg_library.hpp"

namespace brivanta::recording {

// The colour tags of a context: nominal range, matrix, transfer, primaries and chroma siting as
// the report numbers them; a tag FFmpeg leaves unspecified (or has no number for) is null.
core::json::Tree colorimetry_json(const AVCodecContext& context);

// The H.264 profile_idc and level_idc of the stream's parameter set in `extradata` (Annex B or
// avcC), or none.
struct H264ProfileLevel {
    std::uint32_t profile = 0;
    std::uint32_t level = 0;
};
std::optional<H264ProfileLevel> h264_profile_level(const std::uint8_t* extradata, int size);

// One stream of the writer: the codec asked for, the opened encoder's identity, its input media
// type `input_subtype` (a GUID text) and its output read back from the context after opening.
core::json::Tree stream_inspection_json(const AVCodecContext& context, StreamCodec expected, std::string_view input_subtype,
                                        core::json::Tree parameters);

// One readback of an encoder parameter; `error` set when it could not be read.
core::json::Tree parameter_readback_json(std::string_view key, std::optional<std::uint32_t> value,
                                         std::optional<std::string> error = std::nullopt);

// One request-versus-readback check. `source`: "encoding_parameters" for a value the writer
// sets itself, "product_default_not_requested" for one it leaves to the encoder.
struct ParameterCheck {
    std::string_view key;
    std::optional<std::uint32_t> requested;
    std::string_view source;
    std::optional<bool> set_succeeded;
    std::optional<std::uint32_t> observed;
    std::optional<std::string> read_error;
};
core::json::Tree parameter_comparison_json(const ParameterCheck& check);

// A 64-bit count the report stores as u32, or none beyond it.
std::optional<std::uint32_t> fits_u32(std::int64_t value);

}  // namespace brivanta::recording
