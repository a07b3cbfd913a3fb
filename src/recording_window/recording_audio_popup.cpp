/*
 * Turns the recording options, device lists and input check state into ready-made text, button
 * states and level data for the sound popup; it changes none of them. audio_popup() covers the
 * source ticks and mix rows from the options alone. input_check_button() and input_check_area()
 * work from one InputCheckFacts, so button and status area describe the same snapshot, while the
 * stopping and waiting states are asked from the check itself. facts.check is dereferenced without
 * a test, so it must point to a check even when there is no snapshot.
 */
#include "recording_window/recording_audio_popup.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

using recording::AudioSourceKind;
using recording::AudioSourceState;

std::string pick_pair(const core::BilingualText& text) { return std::string(settings::pick_ui_text_pair(text)); }

std::string source_name(AudioSourceKind kind) {
    return kind == AudioSourceKind::system ? pick("系统音频", "System audio") : pick("麦克风", "Microphone");
}

std::string state_name(AudioSourceState state) {
    switch (state) {
        case AudioSourceState::waiting: return pick("启动中", "Starting");
        case AudioSourceState::running: return pick("运行中", "Running");
        case AudioSourceState::stopped: return pick("已停止", "Stopped");
        case AudioSourceState::capture_error: break;
    }
    // capture_error leaves the switch to end here, as would a value outside the enum.
    return pick("设备错误", "Device error");
}

// Fills either `waiting` or the pair `gain_line` and `level`, never both: a source without level
// data returns early. `over` turns the state into a last known one, for example "Microphone ·
// Last: Running".
InputCheckSourceBlock source_block(const recording::AudioSourceStatus& status, bool over, const RecordingOptions& options,
                                   const RecordingDeviceLists& lists) {
    InputCheckSourceBlock block;
    const std::string name = source_name(status.kind), state = state_name(status.state);
    block.lines.push_back(over ? fmt::format("{} · {}", name, pick(fmt::format("最后状态：{}", state), fmt::format("Last: {}", state)))
                               : fmt::format("{} · {}", name, state));
    const bool system = status.kind == AudioSourceKind::system;
    if (status.device) {
        const auto& list = device_list(lists, system ? DeviceDirection::system_output : DeviceDirection::microphone);
        const std::string device = recording_device_label(*status.device, list);
        block.lines.push_back(pick("实际设备：" + device, "Device: " + device));
    }
    if (status.fallback) {
        const std::string reason = pick_pair(recording::endpoint_error_text(*status.fallback));
        block.lines.push_back(pick("已回退默认设备：" + reason, "Using default device: " + reason));
    }
    // Both are optional texts; the notice comes before the failure when a source has both.
    for (const auto* detail : {&status.notice, &status.failure})
        if (*detail) block.lines.push_back(pick_pair(**detail));
    if (!status.level) {
        block.waiting = status.state == AudioSourceState::waiting   ? pick("等待来源启动，尚无输入数据", "Waiting for source; no input data yet")
                        : status.state == AudioSourceState::running ? pick("尚未收到输入包", "No input packets received")
                                                                    : pick("没有观测到输入数据", "No input data observed");
        return block;
    }
    // The gain is taken from the options at render time, not from the check, so a mix step shows
    // here at once. It only labels the raw level; the level itself is not scaled by it.
    const std::uint32_t gain = std::min(system ? options.initial_mix.system : options.initial_mix.microphone, kMixLevelMax);
    block.gain_line = gain == 0 ? pick("成片已静音；下方仍显示原始输入", "Mix muted; raw input shown below")
                                : pick(fmt::format("原始输入 · 成片增益 {}%", gain), fmt::format("Raw input · Mix gain {}%", gain));
    // The flag is true only for a running source of a check that is not over; otherwise the level
    // is handed on as a last observation.
    block.level = recording::input_level_view(*status.level, !over && status.state == AudioSourceState::running);
    return block;
}

// Clamps the stored level first, so buttons and number agree. At level 0 an editable row has −
// disabled, + enabled and a third button reading Restore; at kMixLevelMax only + is disabled. When
// not editable, all three are disabled but the label still follows the level.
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

// With a GIF preset the ticks keep their stored values and only become unavailable, so they are
// still there when the preset changes back. The closing note tests GIF before experiments, since
// no device choice matters without sound.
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

// The order of the label tests matters: without a snapshot the offer to check wins, and a stopping
// check is named before an ended one. The enabled test mirrors the conditions under which
// RecordingControl::toggle_input_check() ignores a press.
InputCheckButton input_check_button(const InputCheckFacts& facts) {
    const RecordingInputCheck& check = *facts.check;
    InputCheckButton button;
    button.label = !facts.snapshot     ? pick("检测音频输入", "Check audio input")
                   : check.stopping()  ? pick("正在停止检测…", "Stopping check…")
                   : facts.snapshot->ended ? pick("清除检测结果", "Clear check results")
                                       : pick("停止输入检测", "Stop input check");
    button.enabled = facts.idle && !check.stopping() && !check.start_waits();
    return button;
}

InputCheckArea input_check_area(const InputCheckFacts& facts, const RecordingOptions& options,
                                const RecordingDeviceLists& lists) {
    const RecordingInputCheck& check = *facts.check;
    InputCheckArea area;
    if (check.stopping())
        area.notes.push_back(check.start_waits() ? pick("释放设备后开始录制；再次按开始可取消",
                                                        "Recording starts after release; press Record again to cancel")
                                                 : pick("正在释放音频设备…", "Releasing audio devices…"));
    if (!facts.snapshot) {
        area.notes.push_back(pick("点击检测才开始采集所选来源；不播放或保存声音。",
                                  "Check starts capture of selected sources; no playback or saving."));
        return area;
    }
    const auto& snapshot = *facts.snapshot;
    if (snapshot.starting)
        area.notes.push_back(pick("正在启动输入检测，等待设备就绪…", "Starting input check; waiting for devices…"));
    else if (snapshot.ended && !check.stopping())
        area.notes.push_back(pick("检测已结束，以下为最后观测", "Check ended; last observations below"));
    if (snapshot.failure) area.failure = pick_pair(*snapshot.failure);
    // Names the requested sources that have no status yet. With two requested and one reported,
    // the loop runs for index 1 only. This counts on the snapshot listing its sources in the order
    // they were requested.
    for (std::size_t i = snapshot.sources.size(); i < check.requested().size(); ++i)
        area.notes.push_back(source_name(check.requested()[i]));
    // A check being stopped already counts as over, so its blocks read as last states before the
    // snapshot itself says it ended.
    const bool over = snapshot.ended || check.stopping();
    for (const auto& status : snapshot.sources) area.sources.push_back(source_block(status, over, options, lists));
    return area;
}

}  // namespace brivanta::recording_window
