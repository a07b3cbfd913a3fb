/*
 * Turns the text and modes of the advanced quality editor into a checked encoder request. The
 * draft is first parsed row by row into overrides, stopping at the first unusable field; the
 * overrides then settle the encode size, and the request is laid over the chosen profile at that
 * size. Success with an empty optional means that no advanced request applies, which callers must
 * tell apart from an error. Parsing is strict: typed text becomes exactly the number it spells or
 * is refused.
 */
#include "recording_window/recording_quality_draft.hpp"

#include <limits>

#include "recording/frame_resize.hpp"

namespace brivanta::recording_window {
namespace {

// Held in 64 bits so that sums and products can go past the 32-bit limit and still be compared
// with it.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();

const core::BilingualText kLengthMessage{"显式值须为 1–64 个 ASCII 字符，未自动调整",
                                         "An explicit value requires 1–64 ASCII characters; it was not adjusted"};
const core::BilingualText kDigitsMessage{"只接受 ASCII 十进制数字，不接受符号、空白、指数或逗号",
                                         "Use ASCII decimal digits without signs, whitespace, exponents or commas"};
const core::BilingualText kRangeMessage{"数值超出请求的整数范围，未自动调整",
                                        "The value exceeds the request integer range; it was not adjusted"};

core::Error field_error(const core::BilingualText& label, const core::BilingualText& message) {
    return core::Error::bad_input(quality_field_error(label, message));
}

// The digits as a number; the digits message for any other byte (or none), then the range message.
core::Result<std::uint64_t> digits_value(std::string_view digits, const core::BilingualText& label) {
    if (digits.empty()) return field_error(label, kDigitsMessage);
    std::uint64_t value = 0;
    // Once set, this stays set and the value stops growing, but the scan goes on so that a later
    // bad character still gets the digits message: "4294967296x" is reported for its x, not its
    // range.
    bool too_large = false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return field_error(label, kDigitsMessage);
        // The value is at most 4294967295 before this step, so multiplying by ten and adding a
        // digit cannot overflow 64 bits.
        if (!too_large) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        too_large = too_large || value > kMax;
    }
    if (too_large) return field_error(label, kRangeMessage);
    return value;
}

// A negative `places` selects the integer parser, which refuses a decimal point; zero or more
// selects the decimal parser.
core::Result<std::uint32_t> read_override(std::string_view text, const core::BilingualText& label, int places) {
    return places < 0 ? parse_explicit_integer(text, label)
                      : parse_explicit_decimal(text, static_cast<std::uint32_t>(places), label);
}

core::Result<Override> clearable(ClearableMode mode, std::string_view text, const core::BilingualText& label,
                                 int places) {
    // The text is read only in the set mode, so unusable text left in a row does not block inherit
    // or clear.
    switch (mode) {
        case ClearableMode::inherit: return Override{Inherit{}};
        case ClearableMode::clear: return Override{Clear{}};
        case ClearableMode::set: break;
    }
    BRIVANTA_TRY(const auto value, read_override(text, label, places));
    return Override{value};
}

const std::string& text_of(const RecordingQualityDraft& draft, QualityRow row) {
    // The enumerator is the array index, so QualityRow, kQualityRows and the order of `texts` must
    // change together.
    return draft.texts[static_cast<std::size_t>(row)];
}

}  // namespace

core::BilingualText quality_field_error(const core::BilingualText& label, const core::BilingualText& message) {
    return {label.zh + "：" + message.zh, label.en + ": " + message.en};
}

core::Result<std::uint32_t> parse_explicit_integer(std::string_view text, const core::BilingualText& label) {
    if (text.empty() || text.size() > 64) return field_error(label, kLengthMessage);
    BRIVANTA_TRY(const auto value, digits_value(text, label));
    // Loses nothing, because digits_value has already refused anything above the 32-bit maximum.
    return static_cast<std::uint32_t>(value);
}

core::Result<std::uint32_t> parse_explicit_decimal(std::string_view text, std::uint32_t places,
                                                   const core::BilingualText& label) {
    if (text.empty() || text.size() > 64) return field_error(label, kLengthMessage);
    const auto point = text.find('.');
    // Without a point, `find` gives npos and the whole text is taken. The part before a point may
    // not be empty, so ".5" is refused and "0.5" is accepted.
    BRIVANTA_TRY(const auto whole, digits_value(text.substr(0, point), label));
    std::uint64_t fraction = 0;
    if (point != std::string_view::npos) {
        const std::string_view part = text.substr(point + 1);
        // Counts characters, not significant digits, so with six places "1.0000000" is refused
        // too. This limit also keeps the fraction below the scale.
        if (part.size() > places)
            return field_error(label, {"最多允许 " + std::to_string(places) + " 位小数，未自动取整",
                                       "At most " + std::to_string(places) +
                                           " decimal places are allowed; it was not rounded"});
        // "5." fails here on its empty fraction, and "1.2.3" on its second point.
        BRIVANTA_TRY(fraction, digits_value(part, label));
        // Pads the fraction to the full number of places: with six, the 5 of "2.5" becomes 500000,
        // and the result is 2 × 1000000 + 500000 = 2500000.
        for (std::size_t i = part.size(); i < places; ++i) fraction *= 10;
    }
    std::uint64_t scale = 1;
    for (std::uint32_t i = 0; i < places; ++i) scale *= 10;
    // whole ≤ 2^32 and scale ≤ 10^6, so the product stays far inside 64 bits.
    const std::uint64_t value = whole * scale + fraction;
    // A whole part that fits by itself can still be too large once scaled: with six places
    // "4294.967295" is the largest value accepted, and "4295" is refused.
    if (value > kMax) return field_error(label, kRangeMessage);
    return static_cast<std::uint32_t>(value);
}

core::Result<std::optional<QualityOverrides>> quality_overrides_from_draft(const RecordingQualityDraft& draft,
                                                                           Preset preset, bool experiments) {
    if (!experiments || !draft.enabled || preset == Preset::gif) return std::optional<QualityOverrides>{};
    QualityOverrides out;
    // Rows are read in QualityRow order, so the error returned belongs to the earliest bad row.
    // Keep that order when adding a field.
    if (draft.size == SetMode::set) {
        BRIVANTA_TRY(out.target_width, parse_explicit_integer(text_of(draft, QualityRow::width), {"目标宽度", "Target width"}));
        BRIVANTA_TRY(out.target_height,
                     parse_explicit_integer(text_of(draft, QualityRow::height), {"目标高度", "Target height"}));
        // Tells a typed 0, which the parser accepts, from a size that was not set.
        out.size_set = true;
    }
    if (draft.mean == SetMode::set) {
        // Six places turn the typed value into millionths, so "2.5" is stored as 2500000 in
        // `mean_bps`. The buffer size below uses three places, where "1.5" becomes 1500.
        BRIVANTA_TRY(const auto mean, parse_explicit_decimal(text_of(draft, QualityRow::mean), 6, {"平均码率", "Mean bitrate"}));
        out.mean_bps = mean;
    }
    out.rate = draft.rate;
    if (draft.speed == SetMode::set) {
        BRIVANTA_TRY(const auto speed, parse_explicit_integer(text_of(draft, QualityRow::speed),
                                                              {"质量/速度权衡", "Quality/speed tradeoff"}));
        out.speed = speed;
    }
    BRIVANTA_TRY(out.peak_bps, clearable(draft.peak, text_of(draft, QualityRow::peak), {"峰值码率", "Peak bitrate"}, 6));
    BRIVANTA_TRY(out.buffer_bits,
                 clearable(draft.buffer, text_of(draft, QualityRow::buffer), {"缓冲大小", "Buffer size"}, 3));
    // The -1 makes this a whole number: a frame count takes no decimals.
    BRIVANTA_TRY(out.gop_frames,
                 clearable(draft.gop, text_of(draft, QualityRow::gop), {"GOP 最大帧数", "Maximum GOP frames"}, -1));
    return std::optional(out);
}

recording::QualityProfile quality_candidate_profile(std::uint8_t candidate, Preset preset) {
    // Candidates below kCurrentSettingsCandidate are cast straight to a profile, so their
    // numbering must match the QualityProfile enumerators. Any value from that constant upwards is
    // resolved by the preset.
    if (candidate < kCurrentSettingsCandidate) return static_cast<recording::QualityProfile>(candidate);
    switch (preset) {
        case Preset::high_quality_mp4: return recording::QualityProfile::current_high_quality;
        case Preset::compact_mp4: return recording::QualityProfile::current_compact;
        case Preset::gif: break;
    }
    return recording::QualityProfile::current_gif_intermediate;
}

core::Result<std::optional<QualityDraftRequest>> build_quality_request_from_draft(const RecordingQualityDraft& draft,
                                                                                  const core::DesktopRect& region,
                                                                                  const RecordingOptions& options,
                                                                                  std::uint8_t candidate, bool experiments) {
    BRIVANTA_TRY(const auto overrides, quality_overrides_from_draft(draft, options.preset, experiments));
    // Leaves before the resize and the encoder plan are checked, so a draft that does not apply
    // cannot fail on either.
    if (!overrides) return std::optional<QualityDraftRequest>{};
    QualityDraftRequest out;
    out.size_set = overrides->size_set;
    out.target_width = overrides->target_width;
    out.target_height = overrides->target_height;
    const auto target = overrides->size_set ? std::optional(core::Size<std::uint32_t>{overrides->target_width, overrides->target_height})
                                            : std::nullopt;
    // Called even when no target was typed; an empty result means that the region's own size is
    // encoded.
    BRIVANTA_TRY(out.resize, recording::check_resize_request(region, options.preset == Preset::gif, target, experiments));
    // The plan is made for the size that will be encoded, so the resize has to be settled before
    // apply_quality_requests is called.
    const std::uint32_t width = out.resize ? out.resize->target_width : region.width;
    const std::uint32_t height = out.resize ? out.resize->target_height : region.height;

    recording::QualityRequest request;
    // Mean bitrate and speed are assigned only when typed, otherwise the request keeps its
    // defaults. The three clearable values are copied as they are, since each carries its own
    // inherit or clear state.
    if (overrides->mean_bps) request.mean_bitrate_bps = *overrides->mean_bps;
    if (overrides->speed) request.quality_vs_speed = *overrides->speed;
    request.peak_bitrate_bps = overrides->peak_bps;
    request.buffer_bits = overrides->buffer_bits;
    request.gop_frames = overrides->gop_frames;
    switch (overrides->rate) {
        case RateControl::encoder_default: request.rate_control = recording::RateControl::encoder_default; break;
        case RateControl::peak_vbr: request.rate_control = recording::RateControl::peak_constrained_vbr; break;
        // Inherit leaves the request's rate control untouched.
        case RateControl::inherit: break;
    }
    BRIVANTA_TRY(out.prepared, recording::apply_quality_requests(width, height, options.fps,
                                                                 quality_candidate_profile(candidate, options.preset), request));
    return std::optional(std::move(out));
}

}  // namespace brivanta::recording_window
