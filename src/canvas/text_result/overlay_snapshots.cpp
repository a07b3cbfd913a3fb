/*
 * Decides, from facts the caller has gathered, whether an action on the overlay may still go
 * ahead. A snapshot is built when the state is seen and compared with a later one, while the
 * retry, mark batch and word functions each test their own conditions. Nothing here changes the
 * overlay; a refusal comes back as an empty optional, false or a reason code.
 */
#include "canvas/text_result/overlay_snapshots.hpp"

#include "annotation/text/edit_boundary.hpp"

namespace brivanta::canvas {

std::optional<OverlayResultSnapshot> overlay_result_snapshot(bool overlay_open,
                                                             const std::optional<render::CaptureContentKey>& key,
                                                             const OverlayResultHandles& handles) {
    if (!overlay_open || !key) return std::nullopt;
    return OverlayResultSnapshot{*key, handles};
}

bool overlay_snapshot_equals(const OverlayResultSnapshot& a, const OverlayResultSnapshot& b) {
    return a.handles == b.handles && render::capture_key_whole_equals(a.key, b.key);
}

std::optional<TextRange> line_retry_range(bool retry_again, const std::optional<TextRange>& pending,
                                          const std::optional<TextRange>& selection) {
    // The pending range is passed on as it stands, without the emptiness test that a selection
    // gets.
    if (retry_again) return pending;
    if (!selection || selection->start >= selection->end) return std::nullopt;
    return selection;
}

std::optional<std::uint8_t> line_retry_refusal(bool allowed, const InFlightMarkers& first,
                                               const InFlightMarkers& second, bool overlay_text_matches) {
    if (!allowed) return 0;
    // Started 3 with finished 2 is in flight; 3 and 3 is not.
    const bool in_flight = first.started != first.finished || second.started != second.finished;
    if (in_flight || !overlay_text_matches) return 1;
    return std::nullopt;
}

bool mark_batch_applies(const render::CaptureContentKey& overlay_key, const render::CaptureContentKey& batch_key,
                        std::optional<std::string_view> batch_text, std::string_view overlay_text,
                        bool session_accepts_document) {
    // The presence of the batch text is tested before it is read, so a batch without text does not
    // apply.
    return overlay_key.canvas_rect == batch_key.canvas_rect && overlay_key.area == batch_key.area &&
           render::capture_content_key_equals(overlay_key, batch_key) && batch_text && *batch_text == overlay_text &&
           session_accepts_document;
}

std::optional<TextRange> overlay_word_range(const OverlayWordFacts& f) {
    // The caret's selection must be present before it is compared with the text state's range.
    if (!f.cursor_accepted || !f.same_overlay || !f.key_matches || !f.input_state_agrees || !f.idle_selection ||
        !f.has_layout || !f.caret_selection || *f.caret_selection != f.text_state_range)
        return std::nullopt;
    const auto word = annotation::text_word_range(f.text, f.caret);
    if (!word) return std::nullopt;
    return TextRange{word->first, word->second};
}

}  // namespace brivanta::canvas
