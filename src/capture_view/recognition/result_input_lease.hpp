#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "capture_view/capture_view.hpp"
#include "capture_view/state/result_lease_cell.hpp"

// The checks that bind input on a recognition result to the result as it was painted: the
// full-text editor's input lease (installed by each paint, checked before every text-input
// operation, refreshed after every edit) and the press on the result's text that its release must
// complete. Every stale or mismatched input is dropped without a message.
namespace brivanta::capture_view {

// Image pixels to window points; none while the window's scale is unknown.
std::optional<ImageViewTransform> result_view_transform(const CaptureView& view);

// The shown result as the view would paint it now; none without a result or a transform.
std::optional<OcrResultTarget> current_result_target(const CaptureView& view);
// The open full-text editor's state; none while it is closed.
std::optional<FullTextEditorSnapshot> current_editor_snapshot(const CaptureView& view);

// The view takes input on the result: an open full-text editor over a current result, no
// recognition running, and no drawing tool, text edit, gesture or popup in the way.
bool view_accepts_result_input(const CaptureView& view);

// What the window says about the moment of an input.
struct ResultInputFacts {
    std::uint32_t window_id = 0;
    std::uint32_t view_id = 0;
    const void* view = nullptr;
    bool editor_focused = false;
    ResultScroll scroll;
};

// The lease equals the target, the editor state and the paint token given.
bool lease_matches(const ResultInputLease& lease, const OcrResultTarget& target, const FullTextEditorSnapshot& editor,
                   const ResultToken& paint_token);

// Builds the frame's lease from what the paint shows and makes it the cell's; none (after an
// internal-invariant report) when the view shows no result or no editor to paint.
std::shared_ptr<ResultInputLease> install_result_input_lease(CaptureView& view, const ResultInputFacts& facts,
                                                             ResultToken paint_token);
// Empties the cell when this lease still owns it, and deactivates the lease.
void release_result_input_lease(CaptureView& view, ResultInputLease& lease);

// The view accepts result input, the lease is active and equals what the view shows, the cell
// still holds it under the same paint token, and the panel has not scrolled.
bool result_lease_is_current(const CaptureView& view, const ResultInputLease& lease, ResultScroll scroll);
// Before a text-input operation: the same window and view, the editor focused and the lease
// current; `geometry` (bounds and index queries) also needs the cell's record to name the lease's
// target.
bool result_input_allowed(const CaptureView& view, const ResultInputLease& lease, const ResultInputFacts& facts,
                          bool geometry);
// After an edit: takes the edited state into the lease when only the text, the request number
// and the result may have changed; otherwise deactivates the lease. True when it stays active.
bool refresh_result_input_lease(CaptureView& view, ResultInputLease& lease, const ResultInputFacts& facts);

// The editing state a press on the result records.
std::optional<ResultEditingState> current_editing_state(const CaptureView& view);
// A press's target and editing state still equal the view's, which is settled (no drawing tool,
// gesture, text edit or popup) and shows a result.
bool press_target_is_current(const CaptureView& view, const PendingResultPress& press);

// What a release brings to its press.
struct ResultRelease {
    bool confirmed = false;
    std::string_view text;
    std::optional<PressSignature> signature;
    ui::MouseButton button = ui::MouseButton::left;
    std::uint64_t focus = 0;  // the focus handle holding the keyboard now
    bool pointer_captured = false;
    bool primary_down = false;  // the primary button as the system reports it now
};
// How far (window points) a release may land from its press and still complete it.
inline constexpr float kResultClickSlop = 4;
bool release_signature_matches(const PressSignature& press, const std::optional<PressSignature>& release);
// Takes the pending press out of the cell (empty afterwards in every case) and returns it only
// when the release completes it.
std::optional<PendingResultPress> take_pending_result_press(CaptureView& view, const ResultRelease& release);

}  // namespace brivanta::capture_view
