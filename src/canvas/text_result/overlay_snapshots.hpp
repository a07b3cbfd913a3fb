#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/capture_content_key.hpp"

// The snapshots the text overlay's handlers take when they see the state (a press, a paint, the
// start of a line retry) and compare with a fresh one when they act, so that a click released
// after a mark changed the document, or a retry whose result moved on, is not acted on.
namespace brivanta::canvas {

// The shared handles and identities the overlay's result hangs on.
struct OverlayResultHandles {
    const void* owner = nullptr;         // the result owner's shared handle
    const void* mark_session = nullptr;  // the mark session's shared handle
    const void* result = nullptr;        // the shown text result
    std::uint64_t owner_id = 0;
    std::uint64_t install_token = 0;     // the result-install token
    friend bool operator==(const OverlayResultHandles&, const OverlayResultHandles&) = default;
};

struct OverlayResultSnapshot {
    render::CaptureContentKey key;
    OverlayResultHandles handles;
};

// None while no overlay is open or the capture has no key.
std::optional<OverlayResultSnapshot> overlay_result_snapshot(bool overlay_open,
                                                             const std::optional<render::CaptureContentKey>& key,
                                                             const OverlayResultHandles& handles);

// The whole key and every handle agree.
bool overlay_snapshot_equals(const OverlayResultSnapshot& a, const OverlayResultSnapshot& b);

// A byte range of the overlay's text.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The lines a line retry runs on: with `retry_again`, the candidate's own pending range (which must
// exist); otherwise the overlay's selection, which must exist and not be empty.
std::optional<TextRange> line_retry_range(bool retry_again, const std::optional<TextRange>& pending,
                                          const std::optional<TextRange>& selection);

// Why a line retry does not start before its plan: 0 not allowed, 1 a retry is in flight (either of
// the candidate's pairs of in-flight markers differ) or the overlay's text is not the given one.
struct InFlightMarkers {
    std::uint64_t started = 0;
    std::uint64_t finished = 0;
};
std::optional<std::uint8_t> line_retry_refusal(bool allowed, const InFlightMarkers& first,
                                               const InFlightMarkers& second, bool overlay_text_matches);

}  // namespace brivanta::canvas
