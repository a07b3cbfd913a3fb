#include "canvas/text_result/overlay_snapshots.hpp"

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
    if (retry_again) return pending;
    if (!selection || selection->start >= selection->end) return std::nullopt;
    return selection;
}

std::optional<std::uint8_t> line_retry_refusal(bool allowed, const InFlightMarkers& first,
                                               const InFlightMarkers& second, bool overlay_text_matches) {
    if (!allowed) return 0;
    const bool in_flight = first.started != first.finished || second.started != second.finished;
    if (in_flight || !overlay_text_matches) return 1;
    return std::nullopt;
}

}  // namespace brivanta::canvas
