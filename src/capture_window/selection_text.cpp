#include "capture_window/selection_text.hpp"

#include "capture_view/capture_output.hpp"
#include "capture_window/control_hover.hpp"
#include "render/scene_paint.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {

namespace {

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

}  // namespace

core::Result<detection::TextCaptureJob> selection_text_job(const capture_view::CaptureView& view,
                                                           const core::DesktopRect& desktop, core::CancelToken cancel) {
    BRIVANTA_TRY(const auto rect, capture_view::capture_output_rect(view));
    // The applications' text is compared with the frozen pixels, never with the annotations.
    BRIVANTA_TRY(auto crop, render::render_region_direct(*render::new_empty_scene(), capture_view::capture_scene_source(view), rect));
    detection::TextCaptureJob job;
    job.windows = window_targets_of(view.session.window_list(), desktop);
    job.image = std::move(crop);
    job.desktop = desktop;
    job.area = {static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), static_cast<std::int32_t>(rect.width),
                static_cast<std::int32_t>(rect.height)};
    job.cancel = std::move(cancel);
    job.recognition_deferred = true;
    return job;
}

TextCaptureFollowUp apply_text_capture_result(capture_view::CaptureView& view, const image::PixelRect& area,
                                              const detection::TextCaptureOutcome& outcome) {
    view.jobs.end_recognition();
    if (std::holds_alternative<detection::TextCaptureCancelled>(outcome)) {
        if (view.output.status_message() == settings::pick_ui_text_pair(kCapturingText)) view.output.clear_status();
        return {};
    }
    if (capture_view::selection_rect(view) != area) {
        capture_view::set_status(view, {"选区已改变，请重新捕获文字", "The selection changed; capture the text again"});
        return {};
    }
    if (const auto* failed = std::get_if<detection::TextCaptureFailed>(&outcome)) {
        capture_view::set_status(view, failed->text);
        return {};
    }
    const auto* found = std::get_if<detection::TextCaptureText>(&outcome);
    if (!found || blank(found->text)) {
        view.output.clear_status();
        return {std::nullopt, true};
    }
    // The result panel comes with the recognition panels; until then the text goes straight to
    // the clipboard, as the copy-only setting has it, and the status line says where it came from.
    capture_view::set_status(view, {found->label.zh + "：已复制", found->label.en + ": copied"});
    return {found->text, false};
}

}  // namespace brivanta::capture_window
