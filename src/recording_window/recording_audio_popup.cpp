#include "recording_window/recording_audio_popup.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

GainRow gain_row(MixSource source, std::uint32_t stored, bool editable) {
    const bool system = source == MixSource::system;
    const std::string prefix = system ? "rec-gain-system-" : "rec-gain-mic-";
    const std::uint32_t level = std::min(stored, kMixLevelMax);
    GainRow row{source, system ? pick("系统音频", "System") : pick("麦克风", "Microphone"), level, {}};
    row.buttons[0] = {prefix + "down", "−", editable && level > 0};
    row.buttons[1] = {prefix + "up", "+", editable && level < kMixLevelMax};
    row.buttons[2] = {prefix + "mute", level > 0 ? pick("静音", "Mute") : pick("恢复", "Restore"), editable};
    return row;
}

}  // namespace

AudioPopup audio_popup(const RecordingOptions& options, bool experiments, bool editable) {
    const bool gif = options.preset == Preset::gif;
    AudioPopup popup;
    popup.checks = {{"audio-mic", pick("录制麦克风音频", "Record microphone audio"), options.microphone, !gif},
                    {"audio-system", pick("录制系统音频", "Record system audio"), options.system_audio, !gif}};
    if (experiments) {
        popup.mix_block = true;
        if (options.system_audio) popup.gains.push_back(gain_row(MixSource::system, options.initial_mix.system, editable));
        if (options.microphone)
            popup.gains.push_back(gain_row(MixSource::microphone, options.initial_mix.microphone, editable));
        popup.mix_note = popup.gains.empty() ? pick("先选择音频来源以调整混音", "Choose an audio source to set its mix")
                                             : pick("原始分轨不变", "Original tracks stay unchanged");
    }
    popup.closing_note = gif           ? pick("GIF 格式不支持音频录制。", "GIF doesn't support audio.")
                         : experiments ? pick("设备选择在下次录制生效，音轨编码为 AAC。", "Device choices apply to the next recording; audio uses AAC.")
                                       : pick("使用系统默认输出与输入设备，音轨编码为 AAC。",
                                              "Uses the system default output and input devices; audio is encoded as AAC.");
    return popup;
}

}  // namespace brivanta::recording_window
