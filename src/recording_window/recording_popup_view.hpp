#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.hpp"
#include "recording_window/recording_device_lists.hpp"
#include "recording_window/recording_input_check.hpp"
#include "recording_window/recording_markup_editor.hpp"
#include "recording_window/recording_option_menus.hpp"
#include "recording_window/recording_popups.hpp"
#include "recording_window/recording_quality_editor.hpp"
#include "ui/element.hpp"

// The open popup of the recording bar drawn as elements: its frame under its anchor and the body
// of each popup built here (the option menus, the quality candidates and the advanced quality
// requests). Every row reports its id through `on_click`; the window decides what it does.
namespace brivanta::recording_window {

struct PopupViewInput {
    RecordingPopup popup = RecordingPopup::start_delay;
    WindowPhase phase = WindowPhase::ready;
    bool experiments = false;
    const RecordingOptions* options = nullptr;
    std::uint8_t quality_candidate = kCurrentSettingsCandidate;
    recording::EncoderPolicy encoder_policy = recording::EncoderPolicy::automatic;
    const RecordingQualityEditor* quality = nullptr;
    core::DesktopRect region;
    float bar_width = 0;                 // logical
    std::optional<ui::Bounds> anchor;    // the anchor control as last seen, none before that
    // The advanced popup's text inputs, drawn by the window that owns them (row order).
    std::function<ui::Element(QualityRow)> quality_input;
    bool composing = false;  // one of those inputs holds an open input-method composition
    bool mix_editable = false;  // the next recording's mix levels may change now
    std::optional<MarkupStyleSnapshot> markup_style;  // what the markup style popup changes; none: nothing
    // The sound popup's device rows and menus and its input check.
    const RecordingDeviceLists* devices = nullptr;
    const RecordingInputCheck* input_check = nullptr;
    std::optional<recording::AudioInputCheckSnapshot> check_snapshot;
    bool check_idle = false;  // Ready, not closing, an MP4 preset, experiments on
    // The encoding report of the last recording; none before the first one.
    const recording::RecordingReport* encoding_report = nullptr;
};

ui::Element render_recording_popup(const PopupViewInput& in, const std::function<void(std::string)>& on_click);

}  // namespace brivanta::recording_window
