/*
 * Turns the last level observation of an audio source into ready-made display text, bar fill and
 * colour, keeping no state. One call builds the whole view: it picks a status by priority, derives
 * the bar from the louder channel, then sends the four peak and RMS values through the same dBFS
 * formatter.
 */
#include "recording/audio_input_level.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace brivanta::recording {

// Full scale is 0 dB, so 1.0 gives "0.0", 0.5 gives "-6.0" and 2.0 gives "6.0".
std::string format_level_dbfs(float linear) {
    if (!std::isfinite(linear) || !(linear > 0)) return "\u2212\u221E";
    const std::string text = fmt::format("{:.1f}", 20 * std::log10(static_cast<double>(linear)));
    // A level just below full scale rounds to "-0.0", which reads as a sign error.
    return text == "-0.0" ? "0.0" : text;
}

core::BilingualText clipping_warning_text() { return {"输入达到数字满幅，可能削波", "Input reaches full scale; clipping possible"}; }

InputLevelView input_level_view(const AudioLevelObservation& level, bool live) {
    InputLevelView view;
    // An age of exactly 250 ms still counts as fresh.
    const bool fresh = level.age <= std::chrono::milliseconds(250);
    if (!live) {
        view.status = {"最后观测电平", "Last input level"};
    } else if (!fresh) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(level.age).count();
        view.status = {fmt::format("输入已过期（{} ms 前）", ms), fmt::format("Stale input ({} ms ago)", ms)};
    } else if (level.silent) {
        view.status = {"收到设备静音包", "Device supplied a silent packet"};
    } else if (level.peak_left != 0 || level.peak_right != 0) {  // NaN counts as not zero
        view.status = {"正在接收输入", "Receiving input"};
    } else {
        view.status = {"收到输入包，当前为零电平", "Input received; current level is zero"};
    }
    // std::max returns its first argument when the second is NaN, so just a NaN on the left needs
    // its own case.
    const float peak = std::isnan(level.peak_left) ? level.peak_right : std::max(level.peak_left, level.peak_right);
    view.fill = std::isnan(peak) ? 0.0 : std::clamp(static_cast<double>(peak), 0.0, 1.0);
    // Otherwise the colour stays muted, although the fill still shows the old level.
    if (live && fresh) view.fill_colour = level.full_scale ? LevelColour::clipping : LevelColour::accent;
    const auto l = format_level_dbfs(level.peak_left), r = format_level_dbfs(level.peak_right);
    view.peak_line = {fmt::format("峰值 L {} / R {} dBFS", l, r), fmt::format("Peak L {} / R {} dBFS", l, r)};
    const auto rl = format_level_dbfs(level.rms_left), rr = format_level_dbfs(level.rms_right);
    view.rms_line = {fmt::format("均方根 L {} / R {} dBFS", rl, rr), fmt::format("RMS L {} / R {} dBFS", rl, rr)};
    view.clipping_warning = level.full_scale;
    return view;
}

}  // namespace brivanta::recording
