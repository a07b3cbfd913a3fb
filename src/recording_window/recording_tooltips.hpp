#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "recording_window/recording_keys.hpp"

// What each control of the recording bar says in its tip bubble while the pointer is over it.
namespace brivanta::recording_window {

struct TooltipInput {
    WindowPhase phase = WindowPhase::ready;
    bool paused = false;
    bool drawing = false;
    bool markup_hidden = false;
    std::uint32_t delay = 0;  // seconds
    // Pixels the even encode size trims off the region's right and bottom.
    std::uint32_t crop_right = 0;
    std::uint32_t crop_bottom = 0;
    // The chosen quality candidate's label, shown with the format when experiments are on, the
    // preset is an MP4 and a candidate is chosen; empty otherwise.
    std::string quality;
    // The finished bar's state: the preview plays, a GIF conversion runs, and the take's file as
    // shown to the user (empty without one).
    bool playing = false;
    bool gif_running = false;
    std::string finished_file;
};

// In the interface language; none for a control without a tip.
std::optional<std::string> control_tooltip(std::string_view id, const TooltipInput& in);

}  // namespace brivanta::recording_window
