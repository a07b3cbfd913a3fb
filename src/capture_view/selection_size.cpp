#include "capture_view/selection_size.hpp"

#include "annotation/editor/operations.hpp"

namespace brivanta::capture_view {

namespace {

annotation::EditorRect editor_rect(const PixelRect& rect) {
    return {static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), rect.width, rect.height};
}

// A save, a background job, a refresh or a pin hand-over would read the selection under us; a
// toolbar drag places the bars against it.
bool view_busy(const CaptureView& view) {
    return view.jobs.saving() || view.jobs.recognising() || view.jobs.refresh().has_value() || view.jobs.handing_over() ||
           view.input_holds.toolbar_dragged();
}

const core::BilingualText kCaptureChanged{"截图状态已改变，请重新打开尺寸输入", "Capture changed; reopen the size input"};

}  // namespace

bool open_selection_size(CaptureView& view) {
    const auto selection = selection_rect(view);
    if (!selection || !is_plain_desktop_capture(view) || view_busy(view) || view.pointer_press.active()) {
        return false;
    }
    // The editor asked with the current selection as both rectangles changes nothing and leaves
    // only its own refusal: an edit in progress.
    const auto rect = editor_rect(*selection);
    if (const auto answer = annotation::editor_apply_area_size(view.editing.writable_editor(), rect, rect); !answer) {
        set_status(view, answer.error().message());
        return false;
    }
    view.popup.show(PopupKind::SelectionSize);
    view.selection.open_size_input(SelectionSizeOrigin{*selection, canvas_rect(view), view.frozen.source_stamp()});
    view.output.clear_status();
    return true;
}

std::optional<core::BilingualText> apply_selection_size(CaptureView& view, const SelectionSizeOrigin& origin,
                                                        const PixelRect& rect) {
    const bool same_capture = origin.canvas == canvas_rect(view) && origin.source_stamp == view.frozen.source_stamp();
    if (!same_capture || view.selection.size_input() != origin || !view.popup.is(PopupKind::SelectionSize) || view_busy(view) || !view.session.activated()) {
        return kCaptureChanged;
    }
    const auto applied = annotation::editor_apply_area_size(view.editing.writable_editor(), editor_rect(origin.selection), editor_rect(rect));
    if (!applied) return applied.error().message();
    if (*applied) view.scene.invalidate();
    capture_view_cancel_transient(view);
    close_selection_size(view);
    return std::nullopt;
}

void close_selection_size(CaptureView& view) {
    view.selection.close_size_input();
    if (!view.popup.is(PopupKind::SelectionSize)) return;
    view.popup.close();
}

}  // namespace brivanta::capture_view
