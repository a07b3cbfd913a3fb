/*
 * Builds the encoder request for a recording in two stages and checks the outcome. The first stage
 * turns area, rate and profile into a base plan, with sides cropped to even numbers and a mean
 * bitrate computed from the pixel rate. The second lays the user's requests over that plan and
 * passes the result to the validator, which derives the base again from the plan's own fields and
 * refuses unusable values. GOP requests stay symbolic in the plan until they are resolved into a
 * picture count at a given frame rate.
 */
#include "recording/quality_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recording/recording_area.hpp"

namespace brivanta::recording {

// The defaulted equality of a prepared request compares this text, so a request holding an older
// wording is unequal to a new one. The view points at a literal, so copies of it stay valid for
// the whole run.
const std::string_view kQualityRequestContract =
    "session request model only; the base quality plan still owns size/fps validation and even-dimension cropping; inherited "
    "and explicit requests remain distinguishable, including same-value sets and clears of absent fields; clear removes an "
    "optional request and encoder_default withdraws an explicit rate-control request, neither proves a driver feature is "
    "disabled; quality versus speed supports inheritance or an explicit 0..100 request, not constant-quality encoding or "
    "withdrawal, and does not establish driver support or effective quality; GOP inheritance preserves the product default, "
    "Clear withdraws the request without restoring the product default, and positive maximum picture counts are bounded by a "
    "project experiment budget of 60 seconds at the requested fps, not a driver capability or an exact keyframe interval; no "
    "driver acceptance, effective bitrate, quality improvement, persistence, writer or UI integration is claimed; base "
    "profile, experimental marker and low-latency requests are retained";

namespace {

constexpr std::uint32_t kMinBitrate = 1'000'000;
constexpr std::uint32_t kMaxBitrate = 80'000'000;
// Both ceilings match what the base formula can reach: at a mean of 80,000,000 the doubled peak
// and the two-second buffer are exactly 160,000,000. Lowering either one alone would make large
// base plans fail validation.
constexpr std::uint32_t kMaxPeak = 160'000'000;
constexpr std::uint32_t kMaxBuffer = 160'000'000;

core::Error refused(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

// Profiles that leave the switch by break share the 0.16 at the end.
double bits_per_pixel(QualityProfile profile) {
    switch (profile) {
    case QualityProfile::current_compact:
    case QualityProfile::small_file: return 0.07;
    case QualityProfile::scrolling: return 0.12;
    case QualityProfile::motion: return 0.20;
    case QualityProfile::current_high_quality:
    case QualityProfile::current_gif_intermediate:
    case QualityProfile::text_detail: break;
    }
    return 0.16;
}

// Clearing the lowest bit rounds down, so 1081 becomes 1080; the floor of 2 keeps a side of 0 or 1
// from becoming 0.
std::uint32_t even_side(std::uint32_t side) { return std::max(side & ~1u, 2u); }

// Two seconds of the mean bitrate, rounded up to whole bytes.
std::uint32_t two_second_buffer(std::uint32_t bitrate) { return 8 * ((bitrate + 3) / 4); }

}  // namespace

// Looks at which alternative is held, not at its value: setting the same number the base plan has
// still counts as a request, and so does clearing something already absent.
bool QualityRequest::any() const {
    return !std::holds_alternative<Inherit>(mean_bitrate_bps) || !std::holds_alternative<Inherit>(quality_vs_speed) ||
           !std::holds_alternative<Inherit>(peak_bitrate_bps) || !std::holds_alternative<Inherit>(buffer_bits) ||
           !std::holds_alternative<Inherit>(gop_frames) || !std::holds_alternative<Inherit>(rate_control);
}

// The region is checked with the size as given, before cropping, so an area is refused for what
// was selected and not for its rounded form.
core::Result<QualityPlan> check_recording_frame_rate(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                                     QualityProfile profile) {
    BRIVANTA_TRY_VOID(check_recording_region(width, height));
    if (fps != 5 && fps != 16 && fps != 24 && fps != 30 && fps != 60)
        return refused("请选择支持的录屏帧率", "Choose a supported recording frame rate");
    QualityPlan plan;
    plan.profile = profile;
    plan.width = even_side(width);
    plan.height = even_side(height);
    plan.fps = fps;
    // Uses the cropped sides: 1920×1080 at 30 fps and 0.16 gives about 9.95 Mbps. The clamp comes
    // before the integer conversion; 640×480 at 5 fps and 0.07 gives about 0.1 Mbps and is raised
    // to 1 Mbps.
    const double formula = static_cast<double>(fps) * plan.width * plan.height * bits_per_pixel(profile);
    plan.bitrate_bps = static_cast<std::uint32_t>(std::clamp(formula, static_cast<double>(kMinBitrate), static_cast<double>(kMaxBitrate)));
    // Depends on the numeric order of the enum: values 0 to 2 stop here with no optional
    // parameters, and a profile added later is treated as experimental if its number is higher.
    if (profile <= QualityProfile::current_gif_intermediate) return plan;
    plan.experimental = true;
    plan.parameters.rate_control = RateControl::peak_constrained_vbr;
    plan.parameters.max_bitrate_bps = 2 * plan.bitrate_bps;
    // Motion leaves with the latency and buffer requests unset; the remaining experimental
    // profiles ask for both.
    if (profile == QualityProfile::motion) return plan;
    plan.parameters.low_latency = false;
    plan.parameters.buffer_bits = two_second_buffer(plan.bitrate_bps);
    if (profile == QualityProfile::text_detail) plan.parameters.quality_vs_speed = 100;
    return plan;
}

// An empty optional is a success that leaves the choice to the encoder, distinct from a refusal.
core::Result<std::optional<std::uint32_t>> resolve_gop_frames(const GopRequest& gop, std::uint32_t fps, bool product_default_active) {
    if (std::holds_alternative<GopEncoderDefault>(gop)) return std::optional<std::uint32_t>{};
    if (std::holds_alternative<GopProductDefault>(gop)) {
        if (!product_default_active) return std::optional<std::uint32_t>{};
        // The upper bound keeps 4 * fps within 32 bits: 1,073,741,823 gives 4,294,967,292, and one
        // more would wrap to 0.
        if (fps < 1 || fps > 1'073'741'823)
            return refused("产品默认 GOP 帧数超出有效范围", "The default GOP frame count is outside the valid range");
        return std::optional<std::uint32_t>{4 * fps};
    }
    // Computed in 64 bits so that a large rate cannot wrap before the range test. At 30 fps the
    // budget is 1800 pictures; at 0 fps it is 0 and every count is refused.
    const std::uint64_t budget = static_cast<std::uint64_t>(fps) * 60;
    if (budget > std::numeric_limits<std::uint32_t>::max())
        return refused("GOP 实验请求预算超出数值范围", "The GOP experiment budget exceeds the numeric range");
    const std::uint32_t frames = std::get<GopFrames>(gop).frames;
    if (frames < 1 || frames > budget)
        return refused("GOP 最大帧数须为正且不超过当前帧率的 60 秒实验预算，未自动调整",
                       "The maximum GOP frame count must be positive and within the 60-second experiment budget; it was not adjusted");
    return std::optional<std::uint32_t>{frames};
}

// Accepts a plan from any source, so it repeats the area and rate checks instead of relying on how
// the plan was made.
core::Result<void> validate_quality_plan(const QualityPlan& plan) {
    BRIVANTA_TRY(const QualityPlan base, check_recording_frame_rate(plan.width, plan.height, plan.fps, plan.profile));
    // Cropping an even size changes nothing, so a difference means that a side was odd. The base
    // bitrate is not compared, because a request may have replaced it.
    if (base.width != plan.width || base.height != plan.height)
        return refused("最终画质计划的宽高必须为已校验的偶数，未自动裁剪",
                       "The resolved quality plan must have validated even dimensions; it was not cropped");
    if (plan.bitrate_bps < kMinBitrate || plan.bitrate_bps > kMaxBitrate)
        return refused("平均码率请求须在 1–80 Mbps 内，未自动调整", "The average bitrate request must be within 1–80 Mbps; it was not adjusted");
    const QualityParameters& p = plan.parameters;
    // A peak equal to the mean is accepted.
    if (p.max_bitrate_bps && (*p.max_bitrate_bps < plan.bitrate_bps || *p.max_bitrate_bps > kMaxPeak))
        return refused("峰值码率须不低于平均码率且不超过 160 Mbps，未自动调整",
                       "Peak bitrate must be at least the average and at most 160 Mbps; it was not adjusted");
    if (!p.max_bitrate_bps && p.rate_control == RateControl::peak_constrained_vbr)
        return refused("峰值受限 VBR 需要显式或继承的峰值码率；清除峰值时请同时改变控制模式",
                       "Peak-constrained VBR requires an explicit or inherited peak bitrate; change the mode when clearing the peak");
    if (p.buffer_bits && (*p.buffer_bits < 8 || *p.buffer_bits > kMaxBuffer || *p.buffer_bits % 8 != 0))
        return refused("缓冲请求须在 8–160000000 bit 内且为 8 的倍数；移除请求请使用清除，未自动调整",
                       "The buffer request must be within 8–160000000 bits and a multiple of 8; use Clear to remove it; it was not adjusted");
    if (p.quality_vs_speed && *p.quality_vs_speed > 100)
        return refused("质量与速度权衡请求须在 0–100 内，未自动调整",
                       "The quality versus speed request must be within 0–100; it was not adjusted");
    // Passing false lets the product default through without computing it, so only an explicit
    // picture count can fail here. The resolved number is dropped; the plan keeps the request
    // itself.
    BRIVANTA_TRY_VOID(resolve_gop_frames(p.gop, plan.fps, false));
    return core::ok();
}

namespace {

// Inherit matches neither branch and leaves the base value, present or absent, untouched.
void lay(std::optional<std::uint32_t>& value, const ClearableRequest& request) {
    if (std::holds_alternative<Clear>(request)) value.reset();
    else if (const auto* set = std::get_if<std::uint32_t>(&request)) value = *set;
}

}  // namespace

core::Result<PreparedQualityRequest> apply_quality_requests(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                                            QualityProfile profile, const QualityRequest& request) {
    BRIVANTA_TRY(QualityPlan plan, check_recording_frame_rate(width, height, fps, profile));
    QualityParameters& p = plan.parameters;
    // The base peak and buffer are not recomputed for a new mean. Scrolling at 1920×1080 and 30
    // fps has a mean near 7.5 Mbps and a peak near 14.9, so asking for a mean of 20 alone is
    // refused until the peak is raised or cleared with a mode change.
    if (const auto* mean = std::get_if<std::uint32_t>(&request.mean_bitrate_bps)) plan.bitrate_bps = *mean;
    if (const auto* speed = std::get_if<std::uint32_t>(&request.quality_vs_speed)) p.quality_vs_speed = *speed;
    lay(p.max_bitrate_bps, request.peak_bitrate_bps);
    lay(p.buffer_bits, request.buffer_bits);
    // Clearing selects the encoder's default; the product default remains only when the request is
    // inherited.
    if (std::holds_alternative<Clear>(request.gop_frames)) p.gop = GopEncoderDefault{};
    else if (const auto* frames = std::get_if<std::uint32_t>(&request.gop_frames)) p.gop = GopFrames{*frames};
    if (const auto* mode = std::get_if<RateControl>(&request.rate_control)) p.rate_control = *mode;
    // Checked once after everything is laid over, so values that are valid only together, such as
    // a cleared peak with another rate control, are not refused halfway.
    BRIVANTA_TRY_VOID(validate_quality_plan(plan));
    return PreparedQualityRequest{plan, kQualityRequestContract, request, request.any(), profile};
}

}  // namespace brivanta::recording
