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
struct Inherit {
    friend bool operator==(const Inherit&, const Inherit&) = default;
};
struct Clear {
    friend bool operator==(const Clear&, const Clear&) = default;
};
using Override = std::variant<Inherit, Clear, std::uint32_t>;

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

}  // namespace brivanta::recording_window
