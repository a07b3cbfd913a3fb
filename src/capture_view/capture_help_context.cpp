/*
 * Holds one process-wide switch for the shortcut hints and picks the help's state text from the
 * view. Reading and toggling both pass through the same one-time load, so whichever comes first
 * seeds the switch.
 */
#include "capture_view/capture_help_context.hpp"

#include <atomic>
#include <mutex>
#include <variant>

#include "settings/preferences.hpp"

namespace brivanta::capture_view {

namespace {

std::atomic<bool> hints_visible{true};
std::once_flag hints_read;

void read_hints_once(bool stored_setting) {
    // Callers racing on the first use wait here until the store is done, so none of them goes on
    // with the initial true instead of the setting.
    std::call_once(hints_read, [stored_setting] { hints_visible.store(stored_setting); });
}

// Stores the switch unless the file already holds it. Only this key is written, over the file as
// it is now, so a value another process stored meanwhile stays.
core::Result<void> store_hints(const settings::SettingsPlaces& places, bool visible) {
    if (settings::load_settings(places).capture_key_hints == visible) return core::ok();
    BRIVANTA_TRY_VOID(settings::update_stored_settings(
        places, [visible](settings::Settings& settings) { settings.capture_key_hints = visible; },
        [visible](settings::SettingsFile& file, const settings::Settings&) { file.capture_key_hints = visible; }));
    return core::ok();
}

}  // namespace

bool shortcut_hints_visible(bool stored_setting) {
    read_hints_once(stored_setting);
    return hints_visible.load();
}

void toggle_shortcut_hints(CaptureView& view, CaptureHost& host) {
    // Must come before the flip: otherwise a later first read would run the one-time load and
    // overwrite the flipped value with the stored one.
    read_hints_once(view.switches.key_hints_setting());
    bool now = hints_visible.load();
    // A failed exchange reloads `now`, so the retry negates the current value. Afterwards `now` is
    // what this call replaced: true there means false was written, and `visible` is false.
    while (!hints_visible.compare_exchange_weak(now, !now)) {
    }
    const bool visible = !now;
    // Without settings places nothing is stored and no message appears; the flip still holds.
    if (view.switches.settings_places() && !store_hints(*view.switches.settings_places(), visible)) {
        set_status(view, {"快捷键提示的显隐未能保存，下次截图会恢复原设置",
                          "Couldn't save the shortcut hint setting; it resets next capture"});
    }
    host.redraw();
}

core::BilingualText capture_help_state_line(const CaptureView& view) {
    if (view.jobs.saving() || view.jobs.recognising() || view.jobs.refresh()) {
        return {"当前正在处理，输出与工具命令暂不可用。", "Processing: output and tool commands are temporarily unavailable."};
    }
    if (!std::holds_alternative<std::monostate>(view.editing.editor().gesture)) {
        return {"先结束或取消当前绘制、拖动，再执行输出。", "Finish or cancel the current drawing or drag before output."};
    }
    if (view.editing.editor().area) {
        return {"已有选区；输入、参数与识别面板优先处理按键。", "Area selected. Input, parameters and recognition panels take priority."};
    }
    return {"先框选范围再保存或转录屏、长截图；R 可识别悬停区域。",
            "Select an area to save, record or capture a long page. R reads hovered text."};
}

}  // namespace brivanta::capture_view
