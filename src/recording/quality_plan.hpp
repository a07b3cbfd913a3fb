#pragma once
// What the video encoder of a recording is asked for: the encode size, the frame rate, the mean
// bitrate and the optional encoder parameters. A base plan comes from the area, the rate and a
// quality profile by a fixed formula; the user's explicit requests are laid over it and the result
// is checked. Nothing is clamped, cropped or dropped after the formula: every refusal says which
// value cannot be used.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "core/error.hpp"

namespace brivanta::recording {

enum class QualityProfile : std::uint8_t {
    current_high_quality = 0,
    current_compact = 1,
    current_gif_intermediate = 2,
    text_detail = 3,
    scrolling = 4,
    motion = 5,
    small_file = 6,
};

enum class RateControl : std::uint8_t { encoder_default = 0, peak_constrained_vbr = 1 };

// The GOP length asked for: the product's own (four seconds), the encoder's, or at most N pictures.
struct GopProductDefault {
    friend bool operator==(const GopProductDefault&, const GopProductDefault&) = default;
};
struct GopEncoderDefault {
    friend bool operator==(const GopEncoderDefault&, const GopEncoderDefault&) = default;
};
struct GopFrames {
    std::uint32_t frames = 0;
    friend bool operator==(const GopFrames&, const GopFrames&) = default;
};
using GopRequest = std::variant<GopProductDefault, GopEncoderDefault, GopFrames>;

struct QualityParameters {
    RateControl rate_control = RateControl::encoder_default;
    std::optional<std::uint32_t> max_bitrate_bps;
    std::optional<std::uint32_t> quality_vs_speed;  // 0 favours speed, 100 quality
    std::optional<bool> low_latency;
    std::optional<std::uint32_t> buffer_bits;
    GopRequest gop = GopProductDefault{};
    friend bool operator==(const QualityParameters&, const QualityParameters&) = default;
};

struct QualityPlan {
    QualityProfile profile = QualityProfile::current_high_quality;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps = 0;
    std::uint32_t bitrate_bps = 0;
    QualityParameters parameters;
    bool experimental = false;
    friend bool operator==(const QualityPlan&, const QualityPlan&) = default;
};

// The user's requests from the quality editor: each keeps the base plan's value unless set (or,
// for the optional ones, cleared).
struct Inherit {
    friend bool operator==(const Inherit&, const Inherit&) = default;
};
struct Clear {
    friend bool operator==(const Clear&, const Clear&) = default;
};
using SetRequest = std::variant<Inherit, std::uint32_t>;
using ClearableRequest = std::variant<Inherit, Clear, std::uint32_t>;
using RateControlRequest = std::variant<Inherit, RateControl>;

struct QualityRequest {
    SetRequest mean_bitrate_bps = Inherit{};
    SetRequest quality_vs_speed = Inherit{};
    ClearableRequest peak_bitrate_bps = Inherit{};
    ClearableRequest buffer_bits = Inherit{};
    ClearableRequest gop_frames = Inherit{};  // clear: the encoder's default
    RateControlRequest rate_control = Inherit{};
    bool any() const;
    friend bool operator==(const QualityRequest&, const QualityRequest&) = default;
};

// The statement of what a prepared request does and does not claim, kept with it and compared
// when a recording starts.
extern const std::string_view kQualityRequestContract;

struct PreparedQualityRequest {
    QualityPlan plan;
    std::string_view contract = kQualityRequestContract;
    QualityRequest request;
    bool any_request = false;
    QualityProfile profile = QualityProfile::current_high_quality;
    friend bool operator==(const PreparedQualityRequest&, const PreparedQualityRequest&) = default;
};

// The base plan of an area, rate (5, 16, 24, 30 or 60) and profile.
core::Result<QualityPlan> check_recording_frame_rate(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                                     QualityProfile profile);
// The base plan with `request` laid over it, checked.
core::Result<PreparedQualityRequest> apply_quality_requests(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                                            QualityProfile profile, const QualityRequest& request);
core::Result<void> validate_quality_plan(const QualityPlan& plan);
// The largest picture count between key frames that `gop` asks for at `fps`; none leaves it to
// the encoder. The product default (four seconds) applies only where it is active.
core::Result<std::optional<std::uint32_t>> resolve_gop_frames(const GopRequest& gop, std::uint32_t fps, bool product_default_active);

}  // namespace brivanta::recording
