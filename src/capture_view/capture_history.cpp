/*
 * Adds a finished capture to the history at most once, using the saved mark and the skip flag in
 * `view.quick`. Text steps build the output image themselves, then go through the same guarded
 * add.
 */
#include "capture_view/capture_history.hpp"

#include <cstdio>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/output_actions.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

bool capture_history_pending(const CaptureView& view) { return !view.quick.history_saved() && !view.quick.skips_history(); }

core::Result<void> add_capture_to_history_once(CaptureView& view, CaptureHost& host, const image::BgraImage& image) {
    // An add that is not needed counts as success, so callers report only real failures.
    if (!capture_history_pending(view)) return core::ok();
    BRIVANTA_TRY_VOID(host.add_to_history(image));
    // Reached only after a successful add, since the macro above returns the error first; a later
    // output can then try again.
    view.quick.mark_history_saved();
    return core::ok();
}

void add_quick_action_note(CaptureView& view, core::BilingualText note) {
    // Printed before the move below, which may leave `note` empty.
    std::fprintf(stderr, "%s\n", settings::pick_ui_text_pair(note).c_str());
    view.quick.add_note(std::move(note));
}

core::BilingualText history_failure_text(const core::BilingualText& prefix, const core::Error& error) {
    return {prefix.zh + error.message().zh, prefix.en + error.message().en};
}

void record_text_step_history(CaptureView& view, CaptureHost& host) {
    if (!capture_history_pending(view)) return;
    const core::BilingualText prefix{"文字输出已完成，但历史保存失败：", "Text output completed, but saving history failed: "};
    auto output = finished_capture_output_image(view);
    // If the image cannot be built, the region is not remembered either.
    if (!output) return add_quick_action_note(view, history_failure_text(prefix, output.error()));
    remember_capture_region(view, host);
    if (auto added = add_capture_to_history_once(view, host, output->image); !added)
        add_quick_action_note(view, history_failure_text(prefix, added.error()));
}

}  // namespace brivanta::capture_view
