#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "recording/encoder_policy.hpp"
#include "recording_window/recording_options.hpp"

// The four simple option menus of the recording bar — start delay, frame rate, format (with the
// experimental encoder policy and the way to the quality candidates) and input display — as
// rows the window draws, and the choice a row's id stands for.
namespace brivanta::recording_window {

struct MenuRow {
    std::string id;
    std::string label;
    bool checked = false;
    bool enabled = true;
    bool submenu = false;  // "▸" at the right end: the row opens a further popup
};

// The quality candidate byte of the window: 7 keeps the current settings.
inline constexpr std::uint8_t kCurrentSettingsCandidate = 7;

std::string_view encoder_policy_label(recording::EncoderPolicy policy);
std::string_view encoder_policy_description(recording::EncoderPolicy policy);
std::string_view key_position_name(KeyPosition position);

std::vector<MenuRow> delay_menu_rows(std::uint32_t delay);
std::vector<MenuRow> frame_rate_menu_rows(std::uint32_t fps);
std::vector<MenuRow> preset_menu_rows(Preset preset);
std::vector<MenuRow> encoder_policy_menu_rows(recording::EncoderPolicy policy);
// "Quality candidates…", checked while a candidate is chosen for an MP4 preset.
MenuRow quality_candidates_menu_row(Preset preset, std::uint8_t candidate);
// The four checkboxes of the input display popup, the key position row sitting between the third
// and the fourth; a row that needs the keystrokes shown is disabled without them.
std::vector<MenuRow> input_display_check_rows(const RecordingOptions& options);

struct DelayChoice {
    std::uint32_t seconds = 0;
};
struct FrameRateChoice {
    std::uint32_t fps = 0;
};
struct PresetChoice {
    Preset preset = Preset::compact_mp4;
};
struct EncoderPolicyChoice {
    recording::EncoderPolicy policy = recording::EncoderPolicy::automatic;
};
struct QualityCandidatesChoice {};
enum class InputFlag : std::uint8_t { keys, mouse, filter_typing, cursor };
struct InputFlagChoice {
    InputFlag flag = InputFlag::keys;
};
struct KeyPositionChoice {
    KeyPosition position = KeyPosition::bottom_left;
};
using OptionChoice = std::variant<DelayChoice, FrameRateChoice, PresetChoice, EncoderPolicyChoice,
                                  QualityCandidatesChoice, InputFlagChoice, KeyPositionChoice>;

// The choice behind a row id ("delay-3", "fps-24", "preset-GIF", "encoder-policy-2",
// "rec-quality-options", "input-keys", "input-key-pos-4", …); none for any other id. A preset row
// is named by its label in the current interface language.
std::optional<OptionChoice> option_choice_of(std::string_view id);

// What a choice does to the options alone: false when it changes nothing (a typing filter or key
// position while keystrokes are hidden). Delay, rate and preset are taken as given.
bool apply_option_choice(RecordingOptions& options, const OptionChoice& choice);

// Whether the popup closes after the choice: the delay, rate and format menus close, the input
// display stays open.
bool option_choice_closes_popup(const OptionChoice& choice);

}  // namespace brivanta::recording_window
