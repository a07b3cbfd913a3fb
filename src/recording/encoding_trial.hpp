#pragma once
// What a recording writer asked its encoders for and what it could read back, as the JSON writer
// report that travels with the recording, and the readers that take facts back out of such a
// report. A reader trusts a value only when its shape is exactly the expected one: anything
// missing or malformed reads as unknown, and no reader fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/tree.hpp"
#include "recording/encoder_policy.hpp"

namespace brivanta::recording {

// The video codecs a writer may be asked for; "aac" names the audio stream's codec.
enum class StreamCodec : std::uint8_t { h264, hevc, av1, aac };
std::string_view stream_codec_text(StreamCodec codec);
std::string_view encoder_kind_text(EncoderKind kind);
std::string_view video_input_text(VideoInput input);
std::string_view encoder_requirement_text(EncoderRequirement requirement);

// Media types are named in the GUID text form (upper-case hex groups of 8-4-4-4-12, no braces)
// of the format registry the report's readers compare against: a FourCC or format tag followed
// by the common base "-0000-0010-8000-00AA00389B71".
extern const std::string_view kMajorTypeVideo;
extern const std::string_view kMajorTypeAudio;
std::string fourcc_guid_text(std::string_view fourcc);   // "H264" -> "34363248-0000-…"
std::string format_tag_guid_text(std::uint32_t tag);      // 0x1610 (AAC) -> "00001610-0000-…"
std::optional<std::string> video_subtype_text(StreamCodec codec);

enum class TrialStepState : std::uint8_t { not_attempted, succeeded, failed };
struct TrialStep {
    TrialStepState state = TrialStepState::not_attempted;
    std::string error;  // failed only
    static TrialStep failed_with(std::string error) { return {TrialStepState::failed, std::move(error)}; }
    friend bool operator==(const TrialStep&, const TrialStep&) = default;
};

// The steps of one writer's life and the inspection of the encoders it opened.
struct EncodingTrial {
    std::optional<core::json::Tree> inspection;  // a SinkWriterInspection object
    TrialStep media_types;
    TrialStep begin_writing;
    TrialStep first_video_sample;
    TrialStep first_audio_sample;
    TrialStep finalize;
    TrialStep reopen;
};
core::json::Tree trial_step_json(const TrialStep& step);
core::json::Tree encoding_trial_json(const EncodingTrial& trial);

// ---- Readers over a writer report ----

// The codec that the complete output inspection confirms, or none.
std::optional<StreamCodec> observed_video_codec(const core::json::Tree& report);
std::optional<VideoInput> encoding_input(const core::json::Tree& report);
EncoderKind observed_encoder_kind(const core::json::Tree& report);
std::optional<std::string> observed_encoder_name(const core::json::Tree& report);
// None: unknown.
std::optional<TrialStepState> trial_step_state(const core::json::Tree& report, std::string_view step);
// The list at "parameter_checks", or null when there is none.
const core::json::Tree* parameter_check_list(const core::json::Tree& report);
enum class ValueMatch : std::uint8_t { match, mismatch, unknown };
ValueMatch parameter_value_match(const core::json::Tree& report, std::string_view key);
// One field ("nominal_range", "transfer_matrix", "transfer_function", "primaries",
// "chroma_siting") of one output media type.
std::optional<std::uint32_t> colorimetry_value(const core::json::Tree& output, std::string_view field);

struct InitialOutputType {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> fps;
    std::optional<std::uint32_t> nominal_range;
    std::optional<std::uint32_t> transfer_matrix;
    std::optional<std::uint32_t> transfer_function;
    std::optional<std::uint32_t> primaries;
    std::optional<std::uint32_t> chroma_siting;
    friend bool operator==(const InitialOutputType&, const InitialOutputType&) = default;
};
InitialOutputType initial_output_type(const core::json::Tree& report);

// An unsigned JSON integer below 2^32, or none.
std::optional<std::uint32_t> tree_u32(const core::json::Tree* value);

}  // namespace brivanta::recording
