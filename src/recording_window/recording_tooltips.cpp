/*
 * Chooses the tooltip for a control from its id and the window's state. control_tooltip is the
 * entry point; in the finished phase it hands over entirely to finished_tooltip, and otherwise it
 * answers for the recording controls itself. An id that the current phase does not know gives no
 * tooltip.
 */
#include "recording_window/recording_tooltips.hpp"

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

// The take's folder on the first line and its name on the second, so that a long path stays
// readable in the bubble.
std::string file_tooltip(const std::string& file) {
    // Without a file there is no path to show, so the button's general name stands in.
    if (file.empty()) return pick("录制信息", "Recording info");
    const std::size_t slash = file.rfind('/');
    // A bare name has no folder to split off and stays on one line.
    if (slash == std::string::npos) return file;
    return file.substr(0, slash) + "\n" + file.substr(slash + 1);
}

// Covers the controls of a finished take. Play and GIF swap their text with the running state,
// because the same button then pauses or cancels.
std::optional<std::string> finished_tooltip(std::string_view id, const TooltipInput& in) {
    if (id == "preview-play") return in.playing ? pick("暂停 · 空格", "Pause · Space") : pick("播放 · 空格", "Play · Space");
    if (id == "preview-retry") return pick("重新打开本次录制的预览", "Reopen this recording's preview");
    if (id == "preview-info") return file_tooltip(in.finished_file);
    if (id == "preview-gif") return in.gif_running ? pick("取消 GIF 转换", "Cancel GIF conversion") : pick("转为 GIF", "Convert to GIF");
    if (id == "preview-save") return pick("保存 · Ctrl+S", "Save · Ctrl+S");
    if (id == "preview-copy") return pick("复制文件 · Ctrl+C", "Copy file · Ctrl+C");
    if (id == "preview-history") return pick("录屏历史", "Recording history");
    if (id == "preview-rerecord") return pick("重新录制 · 会删除本次", "Record again · deletes this one");
    if (id == "rec-close") return pick("完成 · Enter", "Done · Enter");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> control_tooltip(std::string_view id, const TooltipInput& in) {
    // Must come first: "rec-close" exists in both sets, and after a take it means done, not close.
    if (in.phase == WindowPhase::finished) return finished_tooltip(id, in);
    const bool recording = in.phase == WindowPhase::recording;
    // A delay of 3 reads "Start delay · 3s"; zero or less reads as off.
    if (id == "rec-delay")
        return in.delay > 0 ? fmt::format("{}{}", pick("延迟开始 · ", "Start delay · "), in.delay) + pick(" 秒", "s")
                            : pick("延迟开始 · 关", "Start delay · Off");
    if (id == "rec-fps") return pick("帧率", "Frame rate");
    if (id == "rec-preset") {
        std::string tip = pick("录制格式", "Format");
        // The quality part is left out when there is no text for it, so no label dangles without a
        // value.
        if (!in.quality.empty()) tip += pick("；画质：", "; quality: ") + in.quality;
        // One trimmed side is enough to add the line, and the other then shows 0. The format
        // string is picked at run time, which rules out the compile-time check: both languages
        // must keep two placeholders, right before bottom, since a mismatch would surface only as
        // an exception from fmt.
        if (in.crop_right > 0 || in.crop_bottom > 0)
            tip += "\n" + fmt::format(fmt::runtime(pick("右裁 {}、底裁 {} 像素；选区与原点不变。",
                                                        "Crop right {} px / bottom {} px; selection and origin unchanged.")),
                                      in.crop_right, in.crop_bottom);
        return tip;
    }
    if (id == "rec-audio") return pick("声音", "Sound");
    if (id == "rec-input") return pick("显示按键和鼠标", "Show keys and mouse");
    // The one button cancels, stops or starts depending on the phase, and each phase other than
    // countdown and recording reads as start.
    if (id == "rec-record") {
        if (in.phase == WindowPhase::countdown) return pick("取消倒计时 · F9", "Cancel countdown · F9");
        if (recording) return pick("停止录制 · F9", "Stop recording · F9");
        return pick("开始录制 · F9", "Start recording · F9");
    }
    if (id == "rec-pause") return in.paused ? pick("继续 · F10", "Resume · F10") : pick("暂停 · F10", "Pause · F10");
    if (id == "rec-draw") return in.drawing ? pick("收起标注 · Esc", "Close markup · Esc") : pick("标注", "Markup");
    if (id == "rec-eye")
        return in.markup_hidden ? pick("显示标注", "Show markup") : pick("隐藏标注 · 录像里也不显示", "Hide markup · also hidden in the video");
    // Only a running recording has something to keep; during a countdown the text is the plain
    // close.
    if (id == "rec-close")
        return recording ? pick("停止并关闭 · 存入历史", "Stop and close · kept in history") : pick("关闭 · Esc", "Close · Esc");
    return std::nullopt;
}

}  // namespace brivanta::recording_window
