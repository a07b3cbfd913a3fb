#include "recording_window/recording_tooltips.hpp"

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

}  // namespace

std::optional<std::string> control_tooltip(std::string_view id, const TooltipInput& in) {
    const bool recording = in.phase == WindowPhase::recording;
    if (id == "rec-delay")
        return in.delay > 0 ? fmt::format("{}{}", pick("延迟开始 · ", "Start delay · "), in.delay) + pick(" 秒", "s")
                            : pick("延迟开始 · 关", "Start delay · Off");
    if (id == "rec-fps") return pick("帧率", "Frame rate");
    if (id == "rec-preset") {
        std::string tip = pick("录制格式", "Format");
        if (!in.quality.empty()) tip += pick("；画质：", "; quality: ") + in.quality;
        if (in.crop_right > 0 || in.crop_bottom > 0)
            tip += "\n" + fmt::format(fmt::runtime(pick("右裁 {}、底裁 {} 像素；选区与原点不变。",
                                                        "Crop right {} px / bottom {} px; selection and origin unchanged.")),
                                      in.crop_right, in.crop_bottom);
        return tip;
    }
    if (id == "rec-audio") return pick("声音", "Sound");
    if (id == "rec-input") return pick("显示按键和鼠标", "Show keys and mouse");
    if (id == "rec-record") {
        if (in.phase == WindowPhase::countdown) return pick("取消倒计时 · F9", "Cancel countdown · F9");
        if (recording) return pick("停止录制 · F9", "Stop recording · F9");
        return pick("开始录制 · F9", "Start recording · F9");
    }
    if (id == "rec-pause") return in.paused ? pick("继续 · F10", "Resume · F10") : pick("暂停 · F10", "Pause · F10");
    if (id == "rec-draw") return in.drawing ? pick("收起标注 · Esc", "Close markup · Esc") : pick("标注", "Markup");
    if (id == "rec-eye")
        return in.markup_hidden ? pick("显示标注", "Show markup") : pick("隐藏标注 · 录像里也不显示", "Hide markup · also hidden in the video");
    if (id == "rec-close")
        return recording ? pick("停止并关闭 · 存入历史", "Stop and close · kept in history") : pick("关闭 · Esc", "Close · Esc");
    return std::nullopt;
}

}  // namespace brivanta::recording_window
