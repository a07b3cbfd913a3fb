#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"
#include "recording_window/recording_option_menus.hpp"
#include "recording_window/recording_quality_draft.hpp"

// What the experimental encoder popups say: the quality candidates (the current settings or one
// of four bits-per-pixel presets) and the advanced quality requests over the editor's draft.
namespace brivanta::recording_window {

// 3 … 6 "text_detail", "scrolling", "motion", "small_file"; 0 … 2 the presets' own candidates.
std::string_view quality_candidate_key(std::uint8_t candidate);
// 0 … 2 the preset labels, 3 … 6 the experimental ones, 7 and above "Use current settings".
std::string quality_candidate_label(std::uint8_t candidate);
// 7 (and the presets' own 0 … 2) keeps the current settings.
std::string quality_candidate_description(std::uint8_t candidate);

struct QualityCandidatesInput {
    bool experiments = false;
    Preset preset = Preset::compact_mp4;
    std::uint8_t candidate = kCurrentSettingsCandidate;
    bool advanced_on = false;
    bool has_encoding_report = false;
};
struct QualityCandidatesPopup {
    std::vector<MenuRow> rows;
    std::string description;
};
// A candidate chosen earlier is shown only while experiments are on and the preset is an MP4.
QualityCandidatesPopup quality_candidates_popup(const QualityCandidatesInput& in);

// "rec-quality-current" is 7, "rec-quality-text_detail" 3, …; none for any other id.
std::optional<std::uint8_t> quality_candidate_of(std::string_view id);

// The cropped source extent of the region at that rate, with the crop clause when the even-size
// encode layout trims it, or why the region cannot be recorded.
std::string advanced_quality_source_line(const core::DesktopRect& region, std::uint32_t fps);

struct AdvancedTargetInput {
    bool active = false;     // editable and the advanced switch on
    bool composing = false;  // one of the seven inputs holds an open input-method composition
    const RecordingQualityDraft* draft = nullptr;
    Preset preset = Preset::compact_mp4;
    core::DesktopRect region;
    std::uint32_t fps = 30;
    std::uint8_t candidate = kCurrentSettingsCandidate;
};
std::string advanced_quality_target_line(const AdvancedTargetInput& in);

// One request row of the advanced popup: its caption, mode chips, inputs and hint.
enum class QualitySetting : std::uint8_t { size, mean, speed, peak, buffer, gop, rate };
struct QualityChip {
    std::string id;
    std::string label;
    std::uint8_t mode = 0;  // the setting's mode the chip selects
};
struct QualityRequestRow {
    QualitySetting setting = QualitySetting::size;
    std::string caption;
    std::vector<QualityChip> chips;
    std::vector<QualityRow> inputs;
    std::string hint;  // empty for the rate-control row
};
// The six request rows, then the rate-control row.
std::vector<QualityRequestRow> quality_request_rows();

// The mode a chip's setting holds in the draft (rate control: 2 inherit, 0 default, 1 peak VBR).
std::uint8_t quality_setting_mode(const RecordingQualityDraft& draft, QualitySetting setting);
struct QualityModeChoice {
    QualitySetting setting = QualitySetting::size;
    std::uint8_t mode = 0;
};
std::optional<QualityModeChoice> quality_mode_choice_of(std::string_view id);
void set_quality_setting_mode(RecordingQualityDraft& draft, const QualityModeChoice& choice);

// The placeholder of each of the seven inputs, in row order.
std::string quality_input_placeholder(QualityRow row);

}  // namespace brivanta::recording_window
