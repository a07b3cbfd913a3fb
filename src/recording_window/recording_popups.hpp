#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording_window/recording_keys.hpp"

// The popups of the recording control window: at most one is open, under (or above) the bar,
// anchored to the control that opened it. This module holds each popup's frame — its anchor,
// its size and padding — and where the frame stands in the window; the bodies are built by the
// window from the menus' rows.
namespace brivanta::recording_window {

enum class RecordingPopup : std::uint8_t {
    start_delay,
    frame_rate,
    format,
    quality_candidates,
    advanced_quality,
    encoding_info,
    audio,
    output_devices,
    input_devices,
    input_display,
    playback_rate,
    volume_mix,
    markup_style,
};

// How wide a popup is: as wide as its widest label needs (the list rule), a fixed width, or the
// bar's width kept within 244 … 360.
enum class PopupWidthRule : std::uint8_t { list, fixed, bar };

struct PopupFrame {
    std::string_view anchor;  // id of the control the popup hangs from
    float height = 0;
    PopupWidthRule width_rule = PopupWidthRule::fixed;
    float width = 0;  // the fixed width
    float padding = 0;
};

// `experiments`: the experimental media switch; `phase`: the encoding info hangs from the
// finished bar's info button except before a recording.
PopupFrame recording_popup_frame(RecordingPopup popup, bool experiments, WindowPhase phase);

// The texts a list-rule popup measures (its title and row labels), in the interface language.
std::vector<std::string> recording_popup_labels(RecordingPopup popup);

// `anchor_width`: the anchor control's width as last laid out (0 before the first paint).
float recording_popup_width(RecordingPopup popup, bool experiments, WindowPhase phase, float bar_width,
                            float anchor_width);

// The popup's left edge in the window: under its anchor, but never past the bar's right end nor
// before its start; none: the anchor has not been laid out yet.
float recording_popup_left(std::optional<float> anchor_left, float bar_width, float popup_width);

// The window grows by this much while the popup is open (the popup and its 4-pixel gap).
float recording_popup_room(std::optional<RecordingPopup> popup, bool experiments);

}  // namespace brivanta::recording_window
