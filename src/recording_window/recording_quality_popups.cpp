/*
 * Builds the text, rows and ids of two popups, one for the quality candidates and one for the
 * advanced requests, and maps a clicked id back to its meaning. Rows carry string ids;
 * quality_candidate_of and quality_mode_choice_of find the candidate or mode by rebuilding the
 * same ids, so display and lookup share their tables. A mode choice is then written into the
 * caller's draft by set_quality_setting_mode. Nothing is kept between calls: texts are picked anew
 * each time, and the source and target lines are computed from their arguments alone.
 */
#include "recording_window/recording_quality_popups.hpp"

#include <fmt/format.h>

#include "recording/recording_area.hpp"
#include "recording_window/recording_region.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

// One offered candidate. Its position in the table decides its number, and its key becomes the
// tail of its row id, so reordering entries or renaming a key changes what a stored number or an
// id refers to.
struct Candidate {
    std::string_view key;
    std::string_view zh, en;
    std::string_view description_zh, description_en;
};
// Candidates 3 … 6, the ones the popup offers.
constexpr std::array<Candidate, 4> kCandidates{{
    {"text_detail", "文字细节（实验）", "Text detail (test)",
     "候选：0.16 bit/像素，峰值 VBR，质量优先与两秒缓冲；需比较细字和编码耗时",
     "Candidate: 0.16 bits/pixel, peak VBR, quality priority and a 2s buffer; compare text and encode time"},
    {"scrolling", "滚动（实验）", "Scrolling (test)", "候选：0.12 bit/像素，峰值 VBR 与两秒缓冲；需比较滚动文字和场景切换",
     "Candidate: 0.12 bits/pixel, peak VBR and a 2s buffer; compare scrolling and scene changes"},
    {"motion", "运动（实验）", "Motion (test)", "候选：0.20 bit/像素，峰值 VBR；需比较运动细节、吞吐和体积",
     "Candidate: 0.20 bits/pixel and peak VBR; compare motion, throughput and file size"},
    {"small_file", "小体积（实验）", "Small file (test)", "候选：0.07 bit/像素，峰值 VBR 与两秒缓冲；需比较同体积文字清晰度",
     "Candidate: 0.07 bits/pixel, peak VBR and a 2s buffer; compare text at similar file sizes"},
}};
// The number of the table's first entry. Four entries cover 3 to 6, right below the 7 that stands
// for the current settings, so a fifth entry would collide with it.
constexpr std::uint8_t kFirstOffered = 3;

// Turns a candidate number into its table entry, or null outside the table's range. The bounds are
// tested before the subtraction, so 4 reads index 1 while 2 or 7 reads nothing.
const Candidate* offered(std::uint8_t candidate) {
    return candidate >= kFirstOffered && candidate < kFirstOffered + kCandidates.size() ? &kCandidates[candidate - kFirstOffered]
                                                                                       : nullptr;
}

std::string_view pick_error(const core::Error& error) { return settings::pick_ui_text_pair(error.message()); }

}  // namespace

// Gives the fixed, untranslated name of a candidate. Numbers past the table, the current-settings
// one included, give an empty view, so callers that build ids from it must stay within the offered
// range.
std::string_view quality_candidate_key(std::uint8_t candidate) {
    switch (candidate) {
        case 0: return "current_hq";
        case 1: return "current_compact";
        case 2: return "current_gif_intermediate";
        default: break;
    }
    const Candidate* c = offered(candidate);
    return c ? c->key : std::string_view();
}

std::string quality_candidate_label(std::uint8_t candidate) {
    // The cast takes the number as a Preset directly, so the enumerators must keep the values 0 to
    // 2 in the order the candidates use.
    if (candidate <= 2) return std::string(preset_label(static_cast<Preset>(candidate)));
    if (const Candidate* c = offered(candidate)) return pick(c->zh, c->en);
    // The label table ends in "Small file" for every later value.
    if (candidate < kCurrentSettingsCandidate) return pick(kCandidates.back().zh, kCandidates.back().en);
    return pick("使用当前设置", "Use current settings");
}

std::string quality_candidate_description(std::uint8_t candidate) {
    // Presets' own candidates are not in the table and therefore share the current-settings text
    // with 7.
    if (const Candidate* c = offered(candidate)) return pick(c->description_zh, c->description_en);
    return pick("保留当前码率与编码参数；实际控制模式以编码器回读为准", "Keep current settings; read back the actual encoder mode");
}

QualityCandidatesPopup quality_candidates_popup(const QualityCandidatesInput& in) {
    const bool mp4 = in.preset != Preset::gif;
    // A stored candidate is overridden for display only; the input is left as it is, so the choice
    // shows again once experiments are on and an MP4 preset is back.
    const std::uint8_t shown = in.experiments && mp4 ? in.candidate : kCurrentSettingsCandidate;
    QualityCandidatesPopup popup;
    popup.rows.push_back({"rec-quality-current", pick("使用当前设置", "Use current settings"), shown == kCurrentSettingsCandidate});
    // The candidate rows exist under the same condition that lets a candidate be shown, so a
    // hidden row is never the one marked.
    if (in.experiments && mp4)
        for (std::uint8_t c = kFirstOffered; c < kFirstOffered + kCandidates.size(); ++c)
            popup.rows.push_back({"rec-quality-" + std::string(quality_candidate_key(c)), quality_candidate_label(c), shown == c});
    // Offered for GIF as well, but marked only for MP4, because the advanced switch has no effect
    // on a GIF recording.
    if (in.experiments)
        popup.rows.push_back({"rec-quality-advanced", pick("高级请求…", "Advanced requests…"), in.advanced_on && mp4, true, true});
    if (in.experiments && in.has_encoding_report)
        popup.rows.push_back({"rec-quality-encoding-info", pick("上次编码信息…", "Last encoding info…"), false, true, true});
    // The text follows the candidate displayed, not the one stored. GIF gets its own sentence,
    // since the candidates do not apply there.
    popup.description = mp4 ? quality_candidate_description(shown)
                            : pick("GIF 使用当前设置，画质候选仅适用于 MP4。", "GIF uses current settings. Quality candidates apply to MP4 only.");
    return popup;
}

// Reverses the ids made by quality_candidates_popup: "rec-quality-scrolling" gives 4. The advanced
// and encoding-info rows carry no candidate and give none, so a caller has to recognise those ids
// itself.
std::optional<std::uint8_t> quality_candidate_of(std::string_view id) {
    if (id == "rec-quality-current") return kCurrentSettingsCandidate;
    for (std::uint8_t c = kFirstOffered; c < kFirstOffered + kCandidates.size(); ++c)
        if (id == "rec-quality-" + std::string(quality_candidate_key(c))) return c;
    return std::nullopt;
}

std::string advanced_quality_source_line(const core::DesktopRect& region, std::uint32_t fps) {
    // A region that cannot be recorded ends here with the reason, before an encode size is worked
    // out for it.
    if (auto checked = recording::check_recording_region(region.width, region.height); !checked)
        return fmt::format("{}{}", pick("选区暂不可录制：", "Selection cannot be recorded: "), pick_error(checked.error()));
    const auto encode = recording_encode_size(region.width, region.height);
    std::string line = fmt::format("{} {}×{} · {} FPS", pick("裁边后的有效源范围", "Cropped source extent"), encode.width,
                                   encode.height, fps);
    // The crop clause appears when at least one side was trimmed, and then names both sides, even
    // if one of them loses 0 pixels.
    if (encode.width != region.width || encode.height != region.height) {
        // A 1921×1081 selection encodes as 1920×1080, which makes both differences 1. The
        // subtraction is unsigned and relies on the encode size being no larger than the region on
        // either axis.
        const std::uint32_t dx = region.width - encode.width, dy = region.height - encode.height;
        line += settings::pick_ui_text_pair(
            {fmt::format("；选区 {}×{}，右裁 {}、底裁 {} 像素", region.width, region.height, dx, dy),
             fmt::format("; selection {}×{}, cropping {} px from right and {} px from bottom", region.width, region.height,
                         dx, dy)});
    }
    return line;
}

// Resolves the draft afresh for display, through the same draft-to-request builder that checks it.
// The early exits run from the cheapest to the full resolution, and only a request that passes
// them all is printed with its size.
std::string advanced_quality_target_line(const AdvancedTargetInput& in) {
    const std::string not_applied = pick("本草稿的目标请求未应用", "This draft's target request is not applied");
    // The null test also guards the dereference of the draft further down.
    if (!in.active || !in.draft) return not_applied;
    // Text still being composed is unfinished, so parsing it now could report an error for
    // something the user has not yet entered.
    if (in.composing) return pick("输入法组合中，目标请求尚未解析", "Finish text composition to resolve the target request");
    RecordingOptions options;
    options.fps = in.fps;
    options.preset = in.preset;
    const auto resolved = build_quality_request_from_draft(*in.draft, in.region, options, in.candidate, true);
    // The result has two layers: the outer one fails when the draft does not pass validation, the
    // inner one is empty when the draft asks for nothing. Both must be checked before the double
    // dereference below.
    if (!resolved)
        return fmt::format("{}{}", pick("高级请求尚未通过校验：", "Advanced request is not yet valid: "), pick_error(resolved.error()));
    if (!*resolved) return not_applied;
    const auto& request = **resolved;
    // The size comes from the prepared plan, not from the typed text, so a draft that inherits its
    // size still prints real numbers.
    const std::uint32_t w = request.prepared.plan.width, h = request.prepared.plan.height;
    return settings::pick_ui_text_pair(
        {fmt::format("已解析目标请求（{}）：{}×{} · {} FPS", request.size_set ? "显式设置" : "继承源范围", w, h, in.fps),
         fmt::format("Resolved target request ({}): {}×{} · {} FPS", request.size_set ? "Explicit" : "Inherit source extent",
                     w, h, in.fps)});
}

// Describes the advanced popup as data: which chips select a mode, which inputs belong to a
// setting, and the hint. It is also the lookup table for chip ids, so an id or mode changed here
// changes what a click does.
std::vector<QualityRequestRow> quality_request_rows() {
    // The chip modes are the numeric values of SetMode, into which set_quality_setting_mode casts
    // them back.
    const auto inherit_set = [](std::string_view name) {
        return std::vector<QualityChip>{{fmt::format("rec-quality-{}-inherit", name), pick("继承", "Inherit"), 0},
                                        {fmt::format("rec-quality-{}-set", name), pick("设置", "Set"), 1}};
    };
    // The modes here are ClearableMode values. "Set" is 2 in this list but 1 in the one above, so
    // a mode number means nothing without its setting.
    const auto clearable = [](std::string_view name) {
        return std::vector<QualityChip>{{fmt::format("rec-quality-{}-inherit", name), pick("继承", "Inherit"), 0},
                                        {fmt::format("rec-quality-{}-clear", name), pick("清除请求", "Clear request"), 1},
                                        {fmt::format("rec-quality-{}-set", name), pick("设置", "Set"), 2}};
    };
    using S = QualitySetting;
    using R = QualityRow;
    // The size row is the one setting that owns two inputs, width and height, under a single mode.
    // Rate control has chips only, and its inherit chip carries 2, not 0.
    return {
        {S::size, pick("输出尺寸请求 · 像素", "Output size request · pixels"), inherit_set("size"), {R::width, R::height},
         pick("宽高独立设置，不锁定比例。填写偶数像素整数，逐轴不超过有效源范围；目标不会自动裁边。",
              "Width and height are independent, with no aspect lock. Use even pixel integers no larger than the source on "
              "either axis; targets are not cropped automatically.")},
        {S::mean, pick("平均码率 · Mbps", "Mean bitrate · Mbps"), inherit_set("mean"), {R::mean},
         pick("十进制 Mbps；例如 2.5 表示 2,500,000 bit/s。", "Decimal Mbps; 2.5 means 2,500,000 bit/s.")},
        {S::speed, pick("质量/速度权衡 · 0–100", "Quality vs speed · 0–100"), inherit_set("speed"), {R::speed},
         pick("仅请求：0 偏速度，100 偏质量；不代表实际收益或恒定画质。",
              "Request only: 0 favors speed, 100 favors quality; no proven gain or constant-quality mode.")},
        {S::peak, pick("峰值码率 · Mbps", "Peak bitrate · Mbps"), clearable("peak"), {R::peak},
         pick("仅峰值受限 VBR 请求峰值；清除表示撤回请求。", "Peak applies to peak VBR; Clear withdraws the request.")},
        {S::buffer, pick("缓冲大小 · kbit", "Buffer size · kbit"), clearable("buffer"), {R::buffer},
         pick("十进制 kbit，不是 KiB；原生需整 byte，不自动取整。",
              "Decimal kbit, not KiB; whole bytes are required, without rounding.")},
        {S::gop, pick("GOP 最大帧数", "Maximum GOP frames"), clearable("gop"), {R::gop},
         pick("仅请求最大 picture 数，不保证精确关键帧或 IDR 周期。",
              "Requests a maximum picture count, not an exact keyframe or IDR interval.")},
        {S::rate,
         pick("码率控制", "Rate control"),
         {{"rec-quality-rate-inherit", pick("继承", "Inherit"), 2},
          {"rec-quality-rate-default", pick("编码器默认", "Encoder default"), 0},
          {"rec-quality-rate-peak", pick("峰值受限 VBR", "Peak VBR"), 1}},
         {},
         {}},
    };
}

// Reads a mode as the same number the chips carry, so a chip is the selected one when its mode
// equals this answer. Rate leaves the switch and is read after it.
std::uint8_t quality_setting_mode(const RecordingQualityDraft& draft, QualitySetting setting) {
    switch (setting) {
        case QualitySetting::size: return static_cast<std::uint8_t>(draft.size);
        case QualitySetting::mean: return static_cast<std::uint8_t>(draft.mean);
        case QualitySetting::speed: return static_cast<std::uint8_t>(draft.speed);
        case QualitySetting::peak: return static_cast<std::uint8_t>(draft.peak);
        case QualitySetting::buffer: return static_cast<std::uint8_t>(draft.buffer);
        case QualitySetting::gop: return static_cast<std::uint8_t>(draft.gop);
        case QualitySetting::rate: break;
    }
    return static_cast<std::uint8_t>(draft.rate);
}

// Searches the chips of a freshly built table and returns the setting along with the mode:
// "rec-quality-peak-set" gives peak with 2, "rec-quality-mean-set" gives mean with 1. Ids of the
// candidates popup match no chip and give none.
std::optional<QualityModeChoice> quality_mode_choice_of(std::string_view id) {
    for (const auto& row : quality_request_rows())
        for (const auto& chip : row.chips)
            if (chip.id == id) return QualityModeChoice{row.setting, chip.mode};
    return std::nullopt;
}

// Writes the mode without a range check, so the choice must pair a setting with a mode from its
// own chips, as quality_mode_choice_of does. Only the draft changes: the editor's row mask stays
// as it was until update_rows runs again.
void set_quality_setting_mode(RecordingQualityDraft& draft, const QualityModeChoice& choice) {
    switch (choice.setting) {
        case QualitySetting::size: draft.size = static_cast<SetMode>(choice.mode); break;
        case QualitySetting::mean: draft.mean = static_cast<SetMode>(choice.mode); break;
        case QualitySetting::speed: draft.speed = static_cast<SetMode>(choice.mode); break;
        case QualitySetting::peak: draft.peak = static_cast<ClearableMode>(choice.mode); break;
        case QualitySetting::buffer: draft.buffer = static_cast<ClearableMode>(choice.mode); break;
        case QualitySetting::gop: draft.gop = static_cast<ClearableMode>(choice.mode); break;
        case QualitySetting::rate: draft.rate = static_cast<RateControl>(choice.mode); break;
    }
}

std::string quality_input_placeholder(QualityRow row) {
    switch (row) {
        case QualityRow::width: return pick("例：960", "e.g. 960");
        case QualityRow::height: return pick("例：540", "e.g. 540");
        case QualityRow::mean: return pick("例：2.5", "e.g. 2.5");
        case QualityRow::speed: return pick("0–100 整数", "Integer 0–100");
        case QualityRow::peak: return pick("例：4", "e.g. 4");
        case QualityRow::buffer: return pick("例：4000", "e.g. 4000");
        // The GOP row takes the example after the switch.
        case QualityRow::gop: break;
    }
    return pick("例：60", "e.g. 60");
}

}  // namespace brivanta::recording_window
