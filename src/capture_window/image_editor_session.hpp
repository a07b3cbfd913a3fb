#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/image_view_transform.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// What makes a capture window an image editor: the file its picture came from, the state of the
// last output (the state it opened with until something was saved) and the state the user was
// already warned about when closing with unsaved changes.
namespace brivanta::capture_window {

class ImageEditorSession {
public:
    explicit ImageEditorSession(std::optional<std::filesystem::path> source, capture_view::SavedState opened)
        : source_(std::move(source)), output_(opened) {}

    const std::optional<std::filesystem::path>& source() const { return source_; }
    const capture_view::SavedState& output_state() const { return output_; }
    // A save wrote the picture as it stands now.
    void mark_output(const capture_view::SavedState& state) {
        output_ = state;
        warned_.reset();
    }
    // Whether the window may close with the document in `current`; the first request with
    // unsaved changes is refused and remembered, so the next one with the same state goes.
    bool confirm_discard(const capture_view::SavedState& current, std::string& status) {
        return capture_view::confirm_discard_unsaved_changes(output_, warned_, current, status);
    }

private:
    std::optional<std::filesystem::path> source_;
    capture_view::SavedState output_;
    std::optional<capture_view::SavedState> warned_;
};

// The document's revision and the selection: what the unsaved-changes guard compares.
capture_view::SavedState editor_document_state(const capture_view::CaptureView& view);

// The window's close request: refused while a save runs or its panel is open, while another job
// runs, while the drawing is not ready for output (the view says why), and once with unsaved
// changes (the status line says so).
bool allow_editor_window_close(capture_view::CaptureView& view, ImageEditorSession& session);

// A save of the editor ended: the status line names the file or the failure, and the window stays
// open on the picture, which now counts as saved.
void finish_editor_save(capture_view::CaptureView& view, ImageEditorSession& session,
                        const core::Result<core::BilingualText>& outcome, capture_view::CaptureHost& host);

}  // namespace brivanta::capture_window
