#include "capture_view/output_actions.hpp"

#include "annotation/editor/commit.hpp"
#include "capture_view/capture_history.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_toast.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

core::DesktopRect global_rect(const CaptureView& view, const PixelRect& rect) {
    return {view.frozen.desktop_origin().x + static_cast<std::int32_t>(rect.x), view.frozen.desktop_origin().y + static_cast<std::int32_t>(rect.y),
            rect.width, rect.height};
}

// The last step of Copy: the clipboard at the finished image's place on the desktop, the last
// region while a selection exists, the end of the capture.
void copy_capture_output(CaptureView& view, const core::Result<OutputImage>& output, CaptureHost& host) {
    if (!output) {
        set_status(view, output.error().message());
        return;
    }
    if (auto copied = copy_output_to_clipboard(view, *output, host); !copied) {
        set_status(view, copied.error().message());
        return;
    }
    if (auto added = add_capture_to_history_once(view, host, output->image); !added) {
        // The copy stands; the missing history entry outlives the window as a toast.
        const auto text = history_failure_text({"复制已完成，但历史保存失败：", "Copied, but saving history failed: "}, added.error());
        show_capture_quick_toast(view, host, settings::pick_ui_text_pair(text));
        set_status(view, text);
    } else {
        set_status(view, {"已完成，可继续编辑图片", "Done; you can keep editing the image"});
    }
    if (!host.keeps_open_after_copy()) end_capture(view, host);
}

core::Result<OutputImage> finished_rect_image(CaptureView& view, const PixelRect& rect) {
    BRIVANTA_TRY(auto output, render_capture_area(view, rect));
    return finish_output_image(view, std::move(output));
}

}  // namespace

core::Result<void> copy_output_to_clipboard(CaptureView& view, const OutputImage& output, CaptureHost& host) {
    // A shadow or an outside border makes the image larger than the area on every side: the image
    // stands that much further up and left, so a pin made from the clipboard covers the area.
    const auto at = finish_output_origin(view.frozen.desktop_origin(), output.rect, output_finish_style(view));
    const core::DesktopRect placement{at.x, at.y, output.image.width, output.image.height};
    BRIVANTA_TRY_VOID(host.copy_image(output.image, placement));
    remember_capture_region(view, host);
    return core::ok();
}

void remember_capture_region(const CaptureView& view, CaptureHost& host) {
    if (const auto area = selection_rect(view)) host.remember_last_region(global_rect(view, *area));
}

void end_capture(CaptureView& view, CaptureHost& host) {
    if (view.session.lock()) view.session.lock()->release();
    view.session.close();
    host.close_window();
}

void copy_current_output(CaptureView& view, CaptureHost& host) {
    if (!ensure_output_ready(view)) return;
    copy_capture_output(view, finished_capture_output_image(view), host);
}

void finish_capture_rect(CaptureView& view, const PixelRect& rect, CaptureHost& host) {
    // A capture started for a quick action runs its steps on the confirmed rectangle.
    if (view.quick.recipe()) {
        set_selection(view, rect);
        (void)confirm_quick_action(view, host);
        host.redraw();
        return;
    }
    copy_capture_output(view, finished_rect_image(view, rect), host);
    host.redraw();
}

void start_capture_save(CaptureView& view, CaptureHost& host, bool with_panel) {
    if (!ensure_output_ready(view)) return;
    annotation::editor_commit_gesture(view.editing.writable_editor());
    // A saved capture wears the same finish as a copied one.
    auto output = finished_capture_output_image(view);
    if (!output) {
        set_status(view, output.error().message());
        return;
    }
    auto cancel = view.jobs.start_save(!with_panel);
    view.nudge.carried = 0;
    set_status(view, with_panel ? core::BilingualText{"选择保存格式、名称和位置…", "Choose format, name and location…"}
                                : core::BilingualText{"正在快速保存…", "Quick saving…"});
    host.start_save(std::move(output->image), with_panel, std::move(cancel));
}

void capture_save_finished(CaptureView& view, const core::Result<core::BilingualText>& outcome, CaptureHost& host) {
    const bool cancelled = view.jobs.quick_save_cancelled();
    const bool quick = view.jobs.end_save();
    if (quick_save_step_finished(view, outcome, cancelled, host)) return;
    if (!outcome) {
        set_status(view, outcome.error().message());
        host.redraw();
        return;
    }
    if (const auto area = selection_rect(view)) host.remember_last_region(global_rect(view, *area));
    set_status(view, *outcome);
    // The window goes with a quick save: the toast says where the file went.
    if (quick) show_capture_quick_toast(view, host, view.output.status_message());
    end_capture(view, host);
}

}  // namespace brivanta::capture_view
