/*
 * Writes the outcome of an encoding trial as JSON and reads facts back out of such a report. The
 * reading half walks to a value through `member`, checks its type and range and, where related
 * members exist, compares it with them, so a missing, malformed or contradictory entry gives none
 * or unknown instead of a guess. initial_output_type builds on observed_video_codec and
 * colorimetry_value. The readers compare with literal texts, so a text changed in a writing helper
 * must also change in its reader. Nothing is stored between calls.
 */
#include "recording/encoding_trial.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace brivanta::recording {
namespace {

using core::json::Tree;

constexpr std::string_view kGuidBase = "-0000-0010-8000-00AA00389B71";
// The names colorimetry_json writes. They also serve as the list of permitted keys in
// `read_errors`, so a new colour tag needs an entry here, or an error recorded for it would void
// the whole colour record.
constexpr std::array<std::string_view, 5> kColorimetryFields{"nominal_range", "transfer_matrix", "transfer_function",
                                                             "primaries", "chroma_siting"};

// The member at the end of `keys`, or null as soon as one is missing or not an object.
const Tree* member(const Tree& root, std::initializer_list<std::string_view> keys) {
    // Walks by pointer without copying, so the result points into `root` and must not be used
    // after it is gone. A member that is present but null gives a valid pointer to a null value,
    // which callers tell apart from a missing one where it matters.
    const Tree* at = &root;
    for (std::string_view key : keys) {
        if (!at->is_object()) return nullptr;
        const auto found = at->find(key);
        if (found == at->end()) return nullptr;
        at = &*found;
    }
    return at;
}

// Also true when `object` is not an object at all, so callers check that first.
bool absent_or_null(const Tree& object, std::string_view key) {
    const Tree* value = member(object, {key});
    return value == nullptr || value->is_null();
}

const Tree* video_inspection(const Tree& report) { return member(report, {"encoding_trial", "inspection", "video"}); }

// The encoder object of the video stream, when it is an object without an error.
const Tree* video_encoder(const Tree& report) {
    const Tree* video = video_inspection(report);
    const Tree* encoder = video ? member(*video, {"encoder"}) : nullptr;
    if (encoder == nullptr || !encoder->is_object() || !absent_or_null(*encoder, "error")) return nullptr;
    return encoder;
}

std::optional<StreamCodec> video_codec_of(const Tree* text) {
    if (text == nullptr || !text->is_string()) return std::nullopt;
    const auto& s = text->get_ref<const std::string&>();
    if (s == "h264") return StreamCodec::h264;
    if (s == "hevc") return StreamCodec::hevc;
    if (s == "av1") return StreamCodec::av1;
    return std::nullopt;
}

// The outputs list when it holds 1 to 16 entries with distinct stream ids below 2^32 and the
// video major type each.
const Tree* checked_video_outputs(const Tree& video) {
    const Tree* outputs = member(video, {"outputs"});
    if (outputs == nullptr || !outputs->is_array() || outputs->empty() || outputs->size() > 16) return nullptr;
    std::set<std::uint32_t> ids;
    for (const Tree& output : *outputs) {
        // insert reports false for an id already seen, so two outputs with stream id 0 reject the
        // whole list, not just the second entry.
        const auto id = tree_u32(member(output, {"stream_id"}));
        if (!id || !ids.insert(*id).second) return nullptr;
        const Tree* major = member(output, {"major_type"});
        if (major == nullptr || !major->is_string() || major->get_ref<const std::string&>() != kMajorTypeVideo) return nullptr;
    }
    return outputs;
}

bool is_text(const Tree* value) { return value != nullptr && value->is_string(); }

std::size_t characters_of(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !core::is_utf8_continuation(c); }));
}

}  // namespace

const std::string_view kMajorTypeVideo = "73646976-0000-0010-8000-00AA00389B71";
const std::string_view kMajorTypeAudio = "73647561-0000-0010-8000-00AA00389B71";

std::string_view stream_codec_text(StreamCodec codec) {
    switch (codec) {
        case StreamCodec::h264: return "h264";
        case StreamCodec::hevc: return "hevc";
        case StreamCodec::av1: return "av1";
        case StreamCodec::aac: return "aac";
    }
    return "h264";
}

std::string_view encoder_kind_text(EncoderKind kind) {
    switch (kind) {
        case EncoderKind::hardware: return "hardware";
        case EncoderKind::software: return "software";
        case EncoderKind::unknown: return "unknown";
    }
    return "unknown";
}

std::string_view video_input_text(VideoInput input) { return input == VideoInput::gpu_nv12 ? "gpu_nv12" : "cpu_rgb32"; }

std::string_view encoder_requirement_text(EncoderRequirement requirement) {
    switch (requirement) {
        case EncoderRequirement::any: return "any";
        case EncoderRequirement::hardware: return "hardware";
        case EncoderRequirement::software: return "software";
    }
    return "any";
}

std::string fourcc_guid_text(std::string_view fourcc) {
    // The first character goes into the lowest byte: "H264" becomes 0x34363248 and the text starts
    // with 34363248. Missing characters leave zero bytes and those beyond the fourth are ignored.
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended over the
    // others.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < fourcc.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(fourcc[i])) << (8 * i);
    return format_tag_guid_text(value);
}

// Eight upper-case digits with leading zeros, as in 00001610 for 0x1610; observed_video_codec
// compares these texts exactly, so the letter case matters.
std::string format_tag_guid_text(std::uint32_t tag) { return fmt::format("{:08X}{}", tag, kGuidBase); }

std::optional<std::string> video_subtype_text(StreamCodec codec) {
    switch (codec) {
        case StreamCodec::h264: return fourcc_guid_text("H264");
        case StreamCodec::hevc: return fourcc_guid_text("HEVC");
        case StreamCodec::av1: return fourcc_guid_text("AV01");
        case StreamCodec::aac: break;
    }
    return std::nullopt;
}

// An `error` member is written for a failed step alone, which is the pairing trial_step_state
// insists on when reading.
Tree trial_step_json(const TrialStep& step) {
    switch (step.state) {
        case TrialStepState::not_attempted: return Tree{{"state", "not_attempted"}};
        case TrialStepState::succeeded: return Tree{{"state", "succeeded"}};
        case TrialStepState::failed: return Tree{{"state", "failed"}, {"error", step.error}};
    }
    return Tree{{"state", "not_attempted"}};
}

Tree encoding_trial_json(const EncodingTrial& trial) {
    Tree out = Tree::object();
    // A null inspection makes the readers of its members report none or unknown, as `member` stops
    // at a non-object.
    out["inspection"] = trial.inspection ? *trial.inspection : Tree(nullptr);
    out["media_types"] = trial_step_json(trial.media_types);
    out["begin_writing"] = trial_step_json(trial.begin_writing);
    out["first_video_sample"] = trial_step_json(trial.first_video_sample);
    out["first_audio_sample"] = trial_step_json(trial.first_audio_sample);
    out["finalize"] = trial_step_json(trial.finalize);
    out["reopen"] = trial_step_json(trial.reopen);
    return out;
}

// Numbers stored as floating point, such as 30.0, give none, as do negative ones and 4294967296.
std::optional<std::uint32_t> tree_u32(const Tree* value) {
    if (value == nullptr || !value->is_number_unsigned()) {
        // A non-negative integer parsed from text may be stored signed.
        if (value == nullptr || !value->is_number_integer() || value->get<std::int64_t>() < 0) return std::nullopt;
    }
    const auto n = value->get<std::uint64_t>();
    if (n > 0xFFFF'FFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

// Three things must agree: the recorded match flag is true, the expected codec is a known video
// codec, and the subtype of each output is that codec's. With h264 expected, one HEVC output among
// several is enough for none.
std::optional<StreamCodec> observed_video_codec(const Tree& report) {
    const Tree* matches = member(report, {"observed_video_codec_matches_request"});
    if (matches == nullptr || !matches->is_boolean() || !matches->get<bool>()) return std::nullopt;
    const Tree* video = video_inspection(report);
    if (video == nullptr || !video->is_object()) return std::nullopt;
    const auto codec = video_codec_of(member(*video, {"expected_codec"}));
    if (!codec) return std::nullopt;
    const Tree* outputs = checked_video_outputs(*video);
    if (outputs == nullptr) return std::nullopt;
    // Has a value for each codec video_codec_of can return; the loop relies on that when it
    // dereferences.
    const auto subtype = video_subtype_text(*codec);
    for (const Tree& output : *outputs) {
        const Tree* s = member(output, {"subtype"});
        if (!is_text(s) || s->get_ref<const std::string&>() != *subtype) return std::nullopt;
    }
    return codec;
}

std::optional<VideoInput> encoding_input(const Tree& report) {
    const Tree* input = member(report, {"encoding_trial", "inspection", "input"});
    if (!is_text(input)) return std::nullopt;
    const auto& s = input->get_ref<const std::string&>();
    if (s == "cpu_rgb32") return VideoInput::cpu_rgb32;
    if (s == "gpu_nv12") return VideoInput::gpu_nv12;
    return std::nullopt;
}

// An encoder record that carries an error reads as unknown, whatever its kind says.
EncoderKind observed_encoder_kind(const Tree& report) {
    const Tree* encoder = video_encoder(report);
    if (encoder == nullptr) return EncoderKind::unknown;
    const Tree* kind = member(*encoder, {"kind"});
    if (!is_text(kind)) return EncoderKind::unknown;
    const auto& s = kind->get_ref<const std::string&>();
    if (s == "hardware") return EncoderKind::hardware;
    // A hardware URL on a software encoder contradicts it.
    if (s == "software" && absent_or_null(*encoder, "hardware_url")) return EncoderKind::software;
    return EncoderKind::unknown;
}

std::optional<std::string> observed_encoder_name(const Tree& report) {
    const Tree* encoder = video_encoder(report);
    const Tree* name = encoder ? member(*encoder, {"name"}) : nullptr;
    if (!is_text(name)) return std::nullopt;
    const auto& s = name->get_ref<const std::string&>();
    if (s.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return std::nullopt;
    return s;
}

std::optional<TrialStepState> trial_step_state(const Tree& report, std::string_view step) {
    const Tree* object = member(report, {"encoding_trial", step});
    if (object == nullptr || !object->is_object()) return std::nullopt;
    const Tree* state = member(*object, {"state"});
    if (!is_text(state)) return std::nullopt;
    const auto& s = state->get_ref<const std::string&>();
    // State and error must fit: a success that carries an error, or a failure without an error
    // text, gives none.
    const bool no_error = absent_or_null(*object, "error");
    if (s == "not_attempted" && no_error) return TrialStepState::not_attempted;
    if (s == "succeeded" && no_error) return TrialStepState::succeeded;
    if (s == "failed" && is_text(member(*object, {"error"}))) return TrialStepState::failed;
    return std::nullopt;
}

const Tree* parameter_check_list(const Tree& report) {
    const Tree* list = member(report, {"parameter_checks"});
    return list != nullptr && list->is_array() ? list : nullptr;
}

ValueMatch parameter_value_match(const Tree& report, std::string_view key) {
    const Tree* list = parameter_check_list(report);
    if (list == nullptr || list->empty()) return ValueMatch::unknown;
    const Tree* entry = nullptr;
    for (const Tree& check : *list) {
        const Tree* k = member(check, {"request", "key"});
        if (!is_text(k) || k->get_ref<const std::string&>() != key) continue;
        // A second check for the same key leaves it open which one holds, so the answer is
        // unknown. The loop therefore runs on after the first hit instead of stopping there.
        if (entry != nullptr) return ValueMatch::unknown;
        entry = &check;
    }
    if (entry == nullptr) return ValueMatch::unknown;
    const Tree* read_error = member(*entry, {"read_error"});
    // The member has to be present and null: a record that leaves it out has not stated that the
    // read succeeded.
    if (read_error == nullptr || !read_error->is_null()) return ValueMatch::unknown;
    const auto value = tree_u32(member(*entry, {"request", "value"}));
    const auto observed = tree_u32(member(*entry, {"observed"}));
    const Tree* matches = member(*entry, {"matches_request"});
    if (!value || !observed || matches == nullptr || !matches->is_boolean()) return ValueMatch::unknown;
    const bool same = *value == *observed;
    // The recorded verdict is checked against the numbers. Requested 30 and observed 25 with
    // `matches_request` false is a mismatch; with true the record contradicts itself and is
    // unknown.
    if (matches->get<bool>() != same) return ValueMatch::unknown;
    return same ? ValueMatch::match : ValueMatch::mismatch;
}

std::optional<std::uint32_t> colorimetry_value(const Tree& output, std::string_view field) {
    const Tree* colorimetry = member(output, {"colorimetry"});
    if (colorimetry == nullptr || !colorimetry->is_object()) return std::nullopt;
    const Tree* errors = member(*colorimetry, {"read_errors"});
    // The error record is checked as a whole before one field is read: an unknown key or a text
    // over 256 characters voids every field of this output.
    if (errors == nullptr || !errors->is_object() || errors->size() > kColorimetryFields.size()) return std::nullopt;
    for (const auto& [key, value] : errors->items()) {
        if (std::find(kColorimetryFields.begin(), kColorimetryFields.end(), key) == kColorimetryFields.end()) return std::nullopt;
        if (!value.is_null() && !(value.is_string() && characters_of(value.get_ref<const std::string&>()) <= 256)) return std::nullopt;
    }
    // A valid error hides its own field alone: with one for `primaries`, `nominal_range` can still
    // be read.
    if (!absent_or_null(*errors, field)) return std::nullopt;
    return tree_u32(member(*colorimetry, {field}));
}

InitialOutputType initial_output_type(const Tree& report) {
    InitialOutputType out;
    if (!observed_video_codec(report)) return out;
    // observed_video_codec has just succeeded on this report, so the inspection exists and can be
    // dereferenced.
    const Tree* outputs = checked_video_outputs(*video_inspection(report));
    if (outputs == nullptr) return out;
    auto pair_of = [](const Tree* value) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
        if (value == nullptr || !value->is_array() || value->size() != 2) return std::nullopt;
        const auto a = tree_u32(&(*value)[0]);
        const auto b = tree_u32(&(*value)[1]);
        // Zeros are refused; a rate of 0/0 would otherwise compare equal to any other once
        // cross-multiplied.
        if (!a || !b || *a == 0 || *b == 0) return std::nullopt;
        return std::pair{*a, *b};
    };
    bool sizes_agree = true;
    bool rates_agree = true;
    for (const Tree& output : *outputs) {
        const auto size = pair_of(member(output, {"size"}));
        if (!size || (out.size && *out.size != *size)) sizes_agree = false;
        else if (!out.size) out.size = size;
        // Rates are compared as fractions by cross-multiplying: 30000/1001 and 60000/2002 both
        // give 60060000 and agree. The 64-bit product holds two 32-bit factors without overflow.
        const auto rate = pair_of(member(output, {"fps"}));
        if (!rate || (out.fps && std::uint64_t{rate->first} * out.fps->second != std::uint64_t{out.fps->first} * rate->second))
            rates_agree = false;
        else if (!out.fps) out.fps = rate;
    }
    // Cleared after the loop, since the first usable value stays in `out` as the reference for the
    // other outputs. Size and rate are judged apart, so a disagreement in one keeps the other.
    if (!sizes_agree) out.size.reset();
    if (!rates_agree) out.fps.reset();
    // One output without the field, or with another value, is enough for none.
    auto agreed = [&](std::string_view field) -> std::optional<std::uint32_t> {
        std::optional<std::uint32_t> value;
        for (const Tree& output : *outputs) {
            const auto v = colorimetry_value(output, field);
            if (!v || (value && *value != *v)) return std::nullopt;
            value = v;
        }
        return value;
    };
    out.nominal_range = agreed("nominal_range");
    out.transfer_matrix = agreed("transfer_matrix");
    out.transfer_function = agreed("transfer_function");
    out.primaries = agreed("primaries");
    out.chroma_siting = agreed("chroma_siting");
    return out;
}

}  // namespace brivanta::recording
