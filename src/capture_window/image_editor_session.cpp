/*
 * Connects the unsaved-changes guard to an editor's view: closing and saving describe the document
 * through the same function, so their states can be compared.
 */
#include "capture_window/image_editor_session.hpp"

#include "capture_view/capture_output.hpp"

namespace brivanta::capture_window {

capture_view::SavedState editor_document_state(const capture_view::CaptureView& view) {
    return {view.editing.editor().document.revision, capture_view::selection_rect(view)};
}

bool allow_editor_window_close(capture_view::CaptureView& view, ImageEditorSession& session) {
    if (view.jobs.busy()) return false;
    // Tested before the guard, so a refusal here does not use up the one warning about unsaved
    // changes.
    if (!capture_view::ensure_output_ready(view)) return false;
    std::string status;
    if (session.confirm_discard(editor_document_state(view), status)) return true;
    view.output.set_status_message(std::move(status));
    return false;
}

void finish_editor_save(capture_view::CaptureView& view, ImageEditorSession& session,
                        const core::Result<core::BilingualText>& outcome, capture_view::CaptureHost& host) {
    // Needed after a failure too, since a running save keeps the window from closing.
    view.jobs.end_save();
    if (!outcome) {
        capture_view::set_status(view, outcome.error().message());
    } else {
        capture_view::set_status(view, *outcome);
        // Only a successful save marks the state; after a failure the warning still applies.
        session.mark_output(editor_document_state(view));
    }
    host.redraw();
}

}  // namespace brivanta::capture_window
