/*
 * Turns the report stored with a recording into text for display: a one-line summary, a note on
 * what the figures do and do not prove, and a list of detail lines. The writer's part of the
 * report is a JSON tree whose fields may be missing or of the wrong type, so lookups go through
 * helpers that answer null and end in an "unknown" label instead of failing. Requested values,
 * values read back and the outcome of setting them are kept apart throughout, since one does not
 * imply another. Strings that come from the report are cleaned and shortened before they are
 * shown.
 */
#include "recording_window/encoding_feedback.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "core/utf8.hpp"
#include "recording_window/recording_quality_popups.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

using core::json::Tree;
using recording::RecordingReport;

// The text is copied in the interface language of the moment, so a description already built does
// not follow a later language change and has to be built again.
std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }
std::string unknown() { return pick("未知", "Unknown"); }

// A label of both languages followed by its value.
std::string labelled(std::string_view zh, std::string_view en, const std::string& value) {
    return pick(zh, en) + value;
}

struct Label {
    std::uint32_t value;
    std::string_view zh, en;
};
using LabelTable = std::vector<Label>;

std::string table_label(std::optional<std::uint32_t> value, const LabelTable& table) {
    // A stored 0 counts as not stated, the same as a missing value. A code outside the table keeps
    // its number, so 8 looked up among the ranges reads "Unknown (code 8)".
    if (!value || *value == 0) return unknown();
    for (const Label& label : table)
        if (label.value == *value) return pick(label.zh, label.en);
    return pick(fmt::format("未知（编码 {}）", *value), fmt::format("Unknown (code {})", *value));
}

const LabelTable kRanges{{1, "0–255", "0–255"}, {2, "16–235", "16–235"}, {3, "48–208", "48–208"}, {4, "64–127", "64–127"}};
const LabelTable kMatrices{{1, "BT.709", "BT.709"}, {2, "BT.601", "BT.601"}, {3, "SMPTE 240M", "SMPTE 240M"},
                           {4, "BT.2020-10", "BT.2020-10"}, {5, "BT.2020-12", "BT.2020-12"}};
const LabelTable kTransfers{{5, "BT.709", "BT.709"},   {6, "SMPTE 240M", "SMPTE 240M"},       {7, "sRGB", "sRGB"},
                            {13, "BT.2020", "BT.2020"}, {12, "BT.2020 constant", "BT.2020 constant"},
                            {15, "SMPTE ST 2084", "SMPTE ST 2084"}, {16, "HLG", "HLG"}};
const LabelTable kPrimaries{{2, "BT.709", "BT.709"}, {5, "SMPTE 170M", "SMPTE 170M"}, {9, "BT.2020", "BT.2020"},
                            {11, "DCI-P3", "DCI-P3"}, {10, "XYZ", "XYZ"},             {12, "ACES", "ACES"}};
const LabelTable kSitings{{1, "MPEG-1", "MPEG-1"}, {5, "MPEG-2", "MPEG-2"}, {6, "DV-PAL", "DV-PAL"}, {7, "同址", "Cosited"}};

// Null means the parent is not an object or lacks the key, which lets callers walk down a path
// level by level. A key holding JSON null gives a non-null pointer instead, and several callers
// rely on that difference. The pointer refers into the tree and is valid as long as the tree is
// unchanged.
const Tree* member(const Tree& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string summary_of(const Tree& report) {
    std::string codec = pick("编码未知", "Codec unknown");
    if (const auto observed = recording::observed_video_codec(report)) {
        switch (*observed) {
            case recording::StreamCodec::h264: codec = "H.264"; break;
            case recording::StreamCodec::hevc: codec = "HEVC"; break;
            case recording::StreamCodec::av1: codec = "AV1"; break;
            // An audio codec is no answer for the video stream, so the text stays "Codec unknown".
            case recording::StreamCodec::aac: break;
        }
    }
    std::string kind;
    switch (recording::observed_encoder_kind(report)) {
        case recording::EncoderKind::hardware: kind = pick("硬件编码", "Hardware encoding"); break;
        case recording::EncoderKind::software: kind = pick("软件编码", "Software encoding"); break;
        case recording::EncoderKind::unknown: kind = pick("编码器类型未知", "Encoder kind unknown"); break;
    }
    std::string input = pick("输入未知", "Input unknown");
    // Every input kind other than the CPU one is labelled GPU NV12, so a new enumerator needs its
    // own case here.
    if (const auto path = recording::encoding_input(report))
        input = *path == recording::VideoInput::cpu_rgb32 ? pick("CPU RGB 输入", "CPU RGB input") : pick("GPU NV12 输入", "GPU NV12 input");
    return codec + " · " + kind + " · " + input;
}

void initial_output_lines(const Tree& report, std::vector<std::string>& out) {
    const auto type = recording::initial_output_type(report);
    const std::string size = type.size ? fmt::format("{}×{}", type.size->first, type.size->second) : unknown();
    std::string rate = unknown();
    // Whole rates drop the denominator: 30/1 reads "30 FPS", while 30000/1001 is shown as the
    // fraction.
    if (type.fps) rate = type.fps->second == 1 ? fmt::format("{} FPS", type.fps->first) : fmt::format("{}/{} FPS", type.fps->first, type.fps->second);
    out.push_back(labelled("初始化输出类型：", "Initial output type: ", size + " · " + rate));
    out.push_back(pick("初始化输出标记 · 名义范围：", "Initial output tags · nominal range: ") + table_label(type.nominal_range, kRanges) +
                  pick("；矩阵：", "; matrix: ") + table_label(type.transfer_matrix, kMatrices));
    out.push_back(pick("初始化输出标记 · 传递函数：", "Initial output tags · transfer: ") + table_label(type.transfer_function, kTransfers) +
                  pick("；原色：", "; primaries: ") + table_label(type.primaries, kPrimaries));
    out.push_back(labelled("初始化输出标记 · 色度位置：", "Initial output tags · chroma siting: ", table_label(type.chroma_siting, kSitings)));
}

std::string adapter_text(const Tree& report) {
    const Tree* trial = member(report, "encoding_trial");
    const Tree* inspection = trial ? member(*trial, "inspection") : nullptr;
    const Tree* video = inspection ? member(*inspection, "video") : nullptr;
    const Tree* encoder = video ? member(*video, "encoder") : nullptr;
    if (encoder == nullptr || !encoder->is_object()) return unknown();
    // The adapter details are used only when the encoder was inspected without error. A missing
    // error field is accepted here, unlike in the readback of a property, where it makes the value
    // unknown.
    if (const Tree* error = member(*encoder, "error"); error != nullptr && !error->is_null()) return unknown();
    const Tree* adapter = member(*video, "encoder_adapter");
    if (adapter == nullptr || !adapter->is_object()) return unknown();
    const Tree* high = member(*adapter, "luid_high");
    const auto low = recording::tree_u32(member(*adapter, "luid_low"));
    if (high == nullptr || !high->is_number_integer() || !low) return unknown();
    const auto high_value = high->get<std::int64_t>();
    // An unsigned number above the signed 64-bit range would turn negative in the conversion:
    // 18446744073709551615 becomes -1 and would pass the range test below. It is therefore
    // compared in its unsigned form first.
    if (high->is_number_unsigned() && high->get<std::uint64_t>() > 0x7FFF'FFFFull) return unknown();
    // The high half must fit a signed 32-bit integer, whereas the low half is read as an unsigned
    // one.
    if (high_value < -0x8000'0000ll || high_value > 0x7FFF'FFFFll) return unknown();
    const Tree* name = member(*adapter, "name");
    std::string shown = unknown();
    // A missing or blank name does not hide the identifier: the line then shows "Unknown" followed
    // by both halves.
    if (name != nullptr && name->is_string() && name->get_ref<const std::string&>().find_first_not_of(" \t\r\n") != std::string::npos)
        shown = report_display_text(name->get_ref<const std::string&>(), 128);
    return shown + fmt::format(" (LUID high={}, low={})", high_value, *low);
}

std::string step_text(std::optional<recording::TrialStepState> state) {
    if (!state) return unknown();
    switch (*state) {
        case recording::TrialStepState::not_attempted: return pick("未尝试", "Not attempted");
        case recording::TrialStepState::succeeded: return pick("成功", "Succeeded");
        case recording::TrialStepState::failed: return pick("失败", "Failed");
    }
    // Reached only by a value outside the enumerators, as each listed case returns.
    return unknown();
}

std::string set_or_inherit(const recording::SetRequest& request, std::string_view unit) {
    // The request holds either a number or the wish to inherit. An explicit 0 is still a number
    // and is shown as set. An empty unit adds no trailing space.
    if (const auto* value = std::get_if<std::uint32_t>(&request))
        return pick("显式设置 ", "Explicitly set ") + std::to_string(*value) + (unit.empty() ? "" : " " + std::string(unit));
    return pick("继承", "Inherit");
}

std::string tri_state(const recording::ClearableRequest& request, const std::string& unit) {
    // Clearing is kept apart from inheriting: the first is a request to withdraw a value, the
    // second makes no request at all.
    if (std::holds_alternative<recording::Clear>(request)) return pick("明确清除请求", "Explicitly clear request");
    if (const auto* value = std::get_if<std::uint32_t>(&request))
        return pick("显式设置 ", "Explicitly set ") + std::to_string(*value) + " " + unit;
    return pick("继承", "Inherit");
}

void advanced_request_lines(const RecordingReport& report, std::vector<std::string>& out) {
    // An absent record gets one line of its own, because six lines of "Inherit" would claim that a
    // request had been recorded.
    if (!report.quality_request) {
        out.push_back(pick("高级请求 DTO：未记录", "Advanced request DTO: not recorded"));
        return;
    }
    const recording::QualityRequest& r = report.quality_request->request;
    out.push_back(labelled("高级请求 · 平均码率：", "Advanced request · mean bitrate: ", set_or_inherit(r.mean_bitrate_bps, "bit/s")));
    std::string rate = pick("继承", "Inherit");
    // Choosing the encoder's default is an explicit withdrawal and so gets other words than the
    // initial "Inherit", which stays when no mode is held.
    if (const auto* mode = std::get_if<recording::RateControl>(&r.rate_control))
        rate = *mode == recording::RateControl::encoder_default
                   ? pick("撤回控制模式请求（编码器默认）", "Withdraw rate-control request (encoder default)")
                   : pick("显式峰值受限 VBR", "Explicit peak-constrained VBR");
    out.push_back(labelled("高级请求 · 控制模式：", "Advanced request · rate control: ", rate));
    out.push_back(labelled("高级请求 · 峰值码率：", "Advanced request · peak bitrate: ", tri_state(r.peak_bitrate_bps, "bit/s")));
    out.push_back(labelled("高级请求 · 缓冲：", "Advanced request · buffer: ", tri_state(r.buffer_bits, "bit")));
    out.push_back(labelled("高级请求 · GOP：", "Advanced request · GOP: ", tri_state(r.gop_frames, pick("个最大图像", "maximum pictures"))));
    out.push_back(labelled("高级请求 · 质量/速度：", "Advanced request · quality/speed: ", set_or_inherit(r.quality_vs_speed, "")));
}

std::string with_unit(std::optional<std::uint32_t> value, std::string_view unit) {
    if (!value) return unknown();
    return std::to_string(*value) + (unit.empty() ? "" : " " + std::string(unit));
}

std::string source_of(const Tree& entry) {
    const Tree* request = member(entry, "request");
    const Tree* source = request ? member(*request, "source") : nullptr;
    // A missing or non-text source becomes an empty string, which matches none of the source names
    // compared later.
    return source != nullptr && source->is_string() ? source->get<std::string>() : std::string();
}

// The line of one entry of "parameter_checks" under label L (already in the interface language).
std::string property_line(const Tree& report, const Tree& entry, const std::string& label, std::string_view unit,
                          std::string_view key) {
    const Tree* request = member(entry, "request");
    const Tree* value = request ? member(*request, "value") : nullptr;
    // An explicit JSON null says that no number was requested. A missing field is different: it
    // leaves the requested value unknown.
    const bool no_value = value != nullptr && value->is_null();
    const auto requested_value = recording::tree_u32(value);
    const std::string requested = no_value ? pick("无数值请求", "No numeric request") : with_unit(requested_value, unit);

    const Tree* read_error = member(entry, "read_error");
    // The observed value counts only when the error field is present and null. If the field is
    // missing, nothing shows that the read succeeded, so the readback is unknown even if a number
    // is stored.
    const std::string readback =
        read_error != nullptr && read_error->is_null() ? with_unit(recording::tree_u32(member(entry, "observed")), unit) : unknown();

    const std::string source = source_of(entry);
    std::string match;
    const Tree* matches = member(entry, "matches_request");
    // These two sources say that no value was asked for, so a number beside them contradicts the
    // record. This is tested first, so that matching numbers cannot hide the conflict.
    if (requested_value && (source == "product_default_not_requested" || source == "explicit_request_withdrawal")) {
        match = pick("未知（请求来源矛盾）", "Unknown (conflicting request source)");
    } else if (no_value && matches != nullptr && matches->is_null()) {
        if (source == "explicit_request_withdrawal") match = pick("未请求（已明确撤回）", "Not requested (explicitly withdrawn)");
        else if (source == "product_default_not_requested") match = pick("未请求（产品默认未启用）", "Not requested (product default inactive)");
        else if (source == "codec_api_before_begin_writing" || source == "encoding_parameters")
            match = pick("未请求此属性数值", "No request for this property value");
        else match = unknown();
    } else {
        // The comparison takes the whole report and a key, not this entry. Callers therefore pass
        // only an entry that is the sole one found for its property; with duplicates the verdict
        // could belong to another record.
        switch (recording::parameter_value_match(report, key)) {
            case recording::ValueMatch::match: match = pick("请求/回读数值匹配", "Requested/readback values match"); break;
            case recording::ValueMatch::mismatch: match = pick("请求/回读数值不匹配", "Requested/readback values differ"); break;
            case recording::ValueMatch::unknown: match = pick("数值匹配未知", "Value match unknown"); break;
        }
    }

    const Tree* set = request ? member(*request, "set_succeeded") : nullptr;
    // The outcome of the call is stated separately from the match, because a readback can equal
    // the request even when setting it failed. Anything but a boolean stays unknown.
    std::string set_text = pick("Set 结果未知", "Set result unknown");
    if (set != nullptr && set->is_boolean()) set_text = set->get<bool>() ? pick("Set 调用成功", "Set call succeeded") : pick("Set 调用失败", "Set call failed");

    // The inserted parts are already in the interface language, so just one of the two strings is
    // consistent, and that is the one picked.
    std::string line = pick(label + "：请求 " + requested + "；回读 " + readback + "；" + match + "；" + set_text,
                            label + ": requested " + requested + "; readback " + readback + "; " + match + "; " + set_text);
    // An error is appended after the line is complete, so the request and set result remain
    // visible. Text is cut to 256 characters, and an error of another type gets a fixed phrase.
    if (read_error != nullptr && !read_error->is_null()) {
        line += pick("；读取错误：", "; read error: ");
        line += read_error->is_string() ? report_display_text(read_error->get_ref<const std::string&>(), 256)
                                        : pick("错误字段格式未知", "Unknown error-field format");
    }
    return line;
}

// The number of entries in the whole list above which its properties are reported as unknown.
constexpr std::size_t kRecordLimit = 32;

// The entries of "parameter_checks" whose request key is one of `keys`; none without the list.
std::optional<std::vector<const Tree*>> entries_for(const Tree& report, std::initializer_list<std::string_view> keys) {
    const Tree* list = recording::parameter_check_list(report);
    // No list at all is told apart from a list without a matching entry, though both current
    // callers show them alike.
    if (list == nullptr) return std::nullopt;
    std::vector<const Tree*> found;
    for (const Tree& entry : *list) {
        const Tree* request = member(entry, "request");
        const Tree* k = request ? member(*request, "key") : nullptr;
        // Malformed entries are skipped, so each pointer returned refers to an entry that has a
        // request object with a text key. The pointers lead into the report and must not outlive
        // it.
        if (k == nullptr || !k->is_string()) continue;
        for (std::string_view key : keys)
            if (k->get_ref<const std::string&>() == key) found.push_back(&entry);
    }
    return found;
}

struct Property {
    std::string_view key;
    std::string_view zh, en;
    std::string_view unit;
};
// The order here is the order of the lines on screen. The keys must equal those in the report, and
// the array size has to change with the number of rows. An empty unit prints the bare number.
constexpr std::array<Property, 7> kProperties{{
    {"mean_bitrate", "平均码率属性", "Mean bitrate property", "bit/s"},
    {"max_bitrate", "峰值码率属性", "Peak bitrate property", "bit/s"},
    {"rate_control", "控制模式属性", "Rate-control property", ""},
    {"gop_frames", "GOP 最大图像数属性", "Maximum GOP picture-count property", ""},
    {"quality_vs_speed", "质量/速度属性", "Quality/speed property", ""},
    {"low_latency", "低延迟属性", "Low-latency property", ""},
    {"b_frames", "B 帧数量属性", "B-frame-count property", ""},
}};

std::string property_of(const Tree& report, const Property& p) {
    const std::string label = pick(p.zh, p.en);
    const auto entries = entries_for(report, {p.key});
    if (!entries || entries->empty()) return label + pick("：未知（未记录）", ": unknown (not recorded)");
    // The limit applies to the full list, not to the matches: with 33 entries even a property
    // recorded once is shown as unknown. The list pointer cannot be null here, since entries were
    // found in it. Two entries for one key are not resolved by picking either.
    if (recording::parameter_check_list(report)->size() > kRecordLimit || entries->size() > 1)
        return label + pick("：未知（记录重复或数量超限）", ": unknown (duplicate records or record limit)");
    return property_line(report, *entries->front(), label, p.unit, p.key);
}

std::string buffer_line(const Tree& report) {
    // The buffer size may be recorded under either of two keys with different units. Looking for
    // both at once means that one entry of each also counts as a conflict, not as a choice between
    // them.
    const auto entries = entries_for(report, {"buffer_bytes", "buffer_size_native"});
    if (!entries || entries->empty()) return pick("缓冲属性：未知（未记录）", "Buffer property: unknown (not recorded)");
    if (recording::parameter_check_list(report)->size() > kRecordLimit || entries->size() > 1)
        return pick("缓冲属性：未知（记录重复、单位冲突或数量超限）", "Buffer property: unknown (duplicate records, conflicting units or record limit)");
    const Tree& entry = *entries->front();
    // The lookups need no null checks, because the entries returned were already found to have a
    // request with a text key.
    const std::string key = member(*member(entry, "request"), "key")->get<std::string>();
    // The key found decides the unit. The native size is printed without one and its label says
    // that the unit is unknown, so it cannot be mistaken for bytes.
    if (key == "buffer_bytes") return property_line(report, entry, pick("缓冲属性", "Buffer property"), "byte", key);
    return property_line(report, entry, pick("缓冲属性（原生单位未知）", "Buffer property (native unit unknown)"), "", key);
}

}  // namespace

std::string report_display_text(std::string_view text, std::size_t limit) {
    std::string cleaned;
    cleaned.reserve(text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Past the last byte the value is 0, so a trailing 0xC2 matches no control and is copied
        // as it is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Line breaks, tabs and other control characters become spaces, which keeps the text on a
        // single line: "a\nb" reads "a b".
        if (byte < 0x20 || byte == 0x7F) {
            cleaned += ' ';
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 … U+009F, the C1 controls.
            cleaned += ' ';
            // Skips the second byte of the pair, which would otherwise be copied alone and leave
            // broken UTF-8.
            ++i;
        } else {
            cleaned += text[i];
        }
        // Continuation bytes are not counted, so a Chinese character of three bytes adds one to
        // the count.
        if (!core::is_utf8_continuation(text[i])) ++characters;
    }
    if (characters <= limit) return cleaned;
    // One place is kept for the ellipsis: with a limit of 4, "abcdef" becomes "abc…". The limit
    // must be at least 1, since 0 would wrap around in the subtraction.
    return std::string(core::utf8_prefix(cleaned, limit - 1)) + "…";
}

EncodingFeedback describe_encoding_feedback(const std::optional<RecordingReport>& report) {
    EncodingFeedback out;
    out.scope = pick(
        "原录制 writer 快照，收尾状态单列；不代表转 GIF 或重新混音后的文件。观测尺寸、帧率及色彩来自初始化类型，不证明成片类型、实际帧率或色准。缩放行仅描述源/目标请求，不证明实际像素或生效。参数数值匹配不证明 Set 成功、支持或效果；视频负载码率、画质及完整回读未测。",
        "Original recording writer snapshot; finalization is separate. It does not describe a GIF or remixed file. Observed size, "
        "rate and color come from initial types, not proof of file types, measured frame rate or color fidelity. The resize row "
        "describes source/target requests, not resized pixels or effectiveness. Matching values do not prove Set success, support "
        "or effects. Video payload bitrate, quality and full readback were not measured.");
    // The scope note is set before this test, so it is present even without a report, beside one
    // explanatory line.
    if (!report) {
        out.summary = pick("编码信息未知", "Encoding unknown");
        out.lines.push_back(pick("没有原录制 writer 报告", "No original recording writer report"));
        return out;
    }
    const Tree& writer = report->writer_report;
    out.summary = summary_of(writer);
    auto& lines = out.lines;
    lines.push_back(labelled("请求画质：", "Requested profile: ", quality_candidate_label(static_cast<std::uint8_t>(report->profile))));
    // This line appears only if a resize was recorded, so the positions of the lines after it are
    // not fixed.
    if (const auto& r = report->resize)
        lines.push_back(pick(fmt::format("缩放请求：源 {}×{}；裁偶 {}×{} → 目标 {}×{}（仅请求，未证明实际像素或生效）", r->source_width,
                                         r->source_height, r->even_width, r->even_height, r->target_width, r->target_height),
                             fmt::format("Resize request: source {}×{}; even-cropped {}×{} → target {}×{} (request only; resized "
                                         "pixels and effectiveness unverified)",
                                         r->source_width, r->source_height, r->even_width, r->even_height, r->target_width,
                                         r->target_height)));
    initial_output_lines(writer, lines);
    const auto name = recording::observed_encoder_name(writer);
    lines.push_back(labelled("实际编码器名称：", "Observed encoder name: ", name ? report_display_text(*name, 128) : unknown()));
    lines.push_back(labelled("实际编码适配器：", "Observed encoder adapter: ", adapter_text(writer)));
    // Each step passes null on, so a gap at any depth simply omits the adapter note. An empty or
    // non-text note is omitted too, without an "unknown" line.
    const Tree* trial = member(writer, "encoding_trial");
    const Tree* inspection = trial ? member(*trial, "inspection") : nullptr;
    const Tree* video = inspection ? member(*inspection, "video") : nullptr;
    const Tree* diagnostic = video ? member(*video, "encoder_adapter_diagnostic") : nullptr;
    if (diagnostic != nullptr && diagnostic->is_string() && !diagnostic->get_ref<const std::string&>().empty())
        lines.push_back(labelled("适配器观测说明：", "Adapter observation: ", report_display_text(diagnostic->get_ref<const std::string&>(), 256)));
    lines.push_back(pick("原 writer 收尾：", "Original writer Finalize: ") + step_text(recording::trial_step_state(writer, "finalize")) +
                    pick("；重开检查：", "; reopen check: ") + step_text(recording::trial_step_state(writer, "reopen")));
    advanced_request_lines(*report, lines);
    // The properties come from the writer's tree, whereas the request lines above them come from
    // the report's typed record. Both are shown, so a reader can compare what was asked for with
    // what the writer noted.
    for (const Property& p : kProperties) lines.push_back(property_of(writer, p));
    lines.push_back(buffer_line(writer));
    // Cutting from the end drops the buffer line first, then the last properties. A full report
    // makes 24 lines: profile, resize, four output lines, name, adapter, note, finalization, six
    // request lines, seven properties and the buffer.
    if (lines.size() > kEncodingFeedbackLines) lines.resize(kEncodingFeedbackLines);
    return out;
}

EncodingInfoRows encoding_info_rows(const std::optional<RecordingReport>& report) {
    auto feedback = describe_encoding_feedback(report);
    // The fields are filled by position, so the order of summary, scope and lines must follow the
    // declaration of the result type.
    return {std::move(feedback.summary), std::move(feedback.scope), std::move(feedback.lines)};
}

}  // namespace brivanta::recording_window
