/*
 * Works out where a popup of the recording bar hangs, how large it is and how much the window must
 * grow for it. Everything starts from one table of frames: the width function follows the width
 * rule found there, measuring the popup's labels for the list rule, and the room function takes
 * its height. The left edge is then computed from the finished width. No state is kept between
 * calls, so callers pass in the current bar and anchor measurements.
 */
#include "recording_window/recording_popups.hpp"

#include <algorithm>
#include <cmath>

#include "recording_window/recording_mix_steps.hpp"
#include "recording_window/recording_options.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/property_items.hpp"

namespace brivanta::recording_window {
namespace {

constexpr float kPopupGap = 4;
constexpr float kListMargin = 48;
constexpr float kListMinimum = 96;
constexpr float kBarRuleMin = 244;
constexpr float kBarRuleMax = 360;

}  // namespace

// List and bar rows carry width 0 because recording_popup_width computes theirs; only fixed rows
// are read for their width.
PopupFrame recording_popup_frame(RecordingPopup popup, bool experiments, WindowPhase phase) {
    using R = PopupWidthRule;
    switch (popup) {
        case RecordingPopup::start_delay: return {"rec-timer", 200, R::list, 0, 4};
        case RecordingPopup::frame_rate: return {"rec-fps", 150, R::list, 0, 4};
        case RecordingPopup::format:
            return experiments ? PopupFrame{"rec-preset", 308, R::fixed, 244, 4} : PopupFrame{"rec-preset", 94, R::list, 0, 4};
        case RecordingPopup::quality_candidates: return {"rec-preset", 302, R::fixed, 244, 4};
        case RecordingPopup::advanced_quality: return {"rec-preset", 430, R::bar, 0, 7};
        case RecordingPopup::encoding_info:
            return {phase == WindowPhase::ready ? "rec-preset" : "preview-info", 430, R::bar, 0, 7};
        // The float suffixes are needed: a choice made at run time between two ints would be a
        // narrowing conversion inside these braces.
        case RecordingPopup::audio: return {"rec-audio", experiments ? 436.0f : 104.0f, R::fixed, 244, 7};
        case RecordingPopup::output_devices:
        case RecordingPopup::input_devices: return {"rec-audio", 238, R::fixed, 244, 7};
        case RecordingPopup::input_display: return {"rec-input", 208, R::fixed, 244, 7};
        case RecordingPopup::playback_rate: return {"preview-rate", 150, R::list, 0, 4};
        case RecordingPopup::volume_mix: return {"preview-mix", 146, R::fixed, 244, 7};
        case RecordingPopup::markup_style: break;
    }
    // Reached by the markup style case, and it gives the function a return on every path.
    return {"ann-style", 98, R::fixed, 190, 6};
}

std::vector<std::string> recording_popup_labels(RecordingPopup popup) {
    std::vector<std::string> labels;
    switch (popup) {
        case RecordingPopup::start_delay:
            labels.emplace_back(settings::pick_ui_text("录制延迟", "Start delay"));
            for (const std::uint32_t n : {0u, 1u, 2u, 3u, 5u, 10u}) labels.push_back(delay_choice_label(n));
            break;
        case RecordingPopup::frame_rate:
            for (const std::uint32_t n : {5u, 16u, 24u, 30u, 60u}) labels.push_back(std::to_string(n) + "FPS");
            break;
        case RecordingPopup::format:
            for (const Preset p : {Preset::high_quality_mp4, Preset::compact_mp4, Preset::gif})
                labels.emplace_back(preset_label(p));
            break;
        case RecordingPopup::playback_rate:
            for (const char* rate : {"0.5×", "1×", "1.25×", "1.5×", "2×"}) labels.emplace_back(rate);
            break;
        // Popups sized by the fixed or bar rule have no labels here. A new list-rule popup needs
        // its own case, or its width falls back to the anchor's width or 96.
        default: break;
    }
    return labels;
}

float recording_popup_width(RecordingPopup popup, bool experiments, WindowPhase phase, float bar_width,
                            float anchor_width) {
    const PopupFrame frame = recording_popup_frame(popup, experiments, phase);
    switch (frame.width_rule) {
        case PopupWidthRule::fixed: return frame.width;
        case PopupWidthRule::bar: return std::clamp(bar_width, kBarRuleMin, kBarRuleMax);
        case PopupWidthRule::list: break;
    }
    float widest = 0;
    for (const auto& label : recording_popup_labels(popup))
        widest = std::max(widest, std::ceil(toolbar::estimate_text_width(label, 12)));
    // For example, a widest label of 62 under an 80-wide anchor gives max(110, 80, 96) = 110.
    return std::max({widest + kListMargin, anchor_width, kListMinimum});
}

float recording_popup_left(std::optional<float> anchor_left, float bar_width, float popup_width) {
    // The limit at 0 comes last so that it wins when the popup is wider than the bar. Anchor 300,
    // bar 420 and popup 244 give 176; with a bar of 200 the result is 0, not -44.
    return std::max(std::min(anchor_left.value_or(0), bar_width - popup_width), 0.0f);
}

float recording_popup_room(std::optional<RecordingPopup> popup, bool experiments) {
    if (!popup) return 0;
    // Any phase would do here, since it changes only the anchor of the encoding info and never a
    // height. The frame rate popup needs 150 + 4 = 154.
    return recording_popup_frame(*popup, experiments, WindowPhase::ready).height + kPopupGap;
}

}  // namespace brivanta::recording_window
