#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "recording/quality_plan.hpp"
#include "recording/recording_report.hpp"
#include "recording_window/recording_option_menus.hpp"
#include "recording_window/recording_options.hpp"

// The advanced quality editor's typed state (the draft) and its conversion into explicit encoder
// overrides, or into one error naming the first field that cannot be used. Nothing is rounded,
// clamped or guessed: a value is taken exactly as typed or refused.
namespace brivanta::recording_window {

enum class QualityRow : std::uint8_t { width, height, mean, speed, peak, buffer, gop };
inline constexpr std::size_t kQualityRows = 7;

enum class SetMode : std::uint8_t { inherit = 0, set = 1 };
enum class ClearableMode : std::uint8_t { inherit = 0, clear = 1, set = 2 };
enum class RateControl : std::uint8_t { encoder_default = 0, peak_vbr = 1, inherit = 2 };

struct RecordingQualityDraft {
    std::array<std::string, kQualityRows> texts;  // as typed, in row order
    SetMode size = SetMode::inherit;
    SetMode mean = SetMode::inherit;
    SetMode speed = SetMode::inherit;
    ClearableMode peak = ClearableMode::inherit;
    ClearableMode buffer = ClearableMode::inherit;
    ClearableMode gop = ClearableMode::inherit;
    RateControl rate = RateControl::inherit;
    bool enabled = false;  // the advanced switch
    friend bool operator==(const RecordingQualityDraft&, const RecordingQualityDraft&) = default;
};

// "Inherit" keeps the profile's value, "clear" asks for none (the encoder's own default).
using recording::Clear;
using recording::Inherit;
using Override = recording::ClearableRequest;

struct QualityOverrides {
    bool size_set = false;
    std::uint32_t target_width = 0;  // 0 when the size is not set
    std::uint32_t target_height = 0;
    std::optional<std::uint32_t> mean_bps;
    RateControl rate = RateControl::inherit;
    std::optional<std::uint32_t> speed;
    Override peak_bps;
    Override buffer_bits;
    Override gop_frames;
    friend bool operator==(const QualityOverrides&, const QualityOverrides&) = default;
};

// Digits only, 1–64 bytes, at most 4294967295 (leading zeros allowed).
core::Result<std::uint32_t> parse_explicit_integer(std::string_view text, const core::BilingualText& label);
// A whole part and at most `places` decimals, in units of 10^-places of the typed unit.
core::Result<std::uint32_t> parse_explicit_decimal(std::string_view text, std::uint32_t places,
                                                   const core::BilingualText& label);
// "label：message" in Chinese, "label: message" in English.
core::BilingualText quality_field_error(const core::BilingualText& label, const core::BilingualText& message);

// None when no advanced request applies (experiments off, the switch off or the GIF preset);
// else the overrides, or the first field's error. Only a row whose mode is "set" is read.
core::Result<std::optional<QualityOverrides>> quality_overrides_from_draft(const RecordingQualityDraft& draft,
                                                                           Preset preset, bool experiments);

// The quality request a draft asks the recording for: the prepared request over the encode size,
// with the size switch and the typed target (0 × 0 when the switch is off), and the resize that
// gives that encode size.
struct QualityDraftRequest {
    recording::PreparedQualityRequest prepared;
    bool size_set = false;
    std::uint32_t target_width = 0;
    std::uint32_t target_height = 0;
    std::optional<recording::ResizeRequest> resize;
    friend bool operator==(const QualityDraftRequest&, const QualityDraftRequest&) = default;
};

// The profile of a quality candidate: "use current settings" (7) is the preset's own.
recording::QualityProfile quality_candidate_profile(std::uint8_t candidate, Preset preset);

// The draft's overrides resolved against the region (the resize, when a size is set) and laid
// over the candidate's base plan at the options' rate, then checked. None as for the overrides;
// the engine's own refusals pass through without a field label.
core::Result<std::optional<QualityDraftRequest>> build_quality_request_from_draft(const RecordingQualityDraft& draft,
                                                                                  const core::DesktopRect& region,
                                                                                  const RecordingOptions& options,
                                                                                  std::uint8_t candidate, bool experiments);

}  // namespace brivanta::recording_window
