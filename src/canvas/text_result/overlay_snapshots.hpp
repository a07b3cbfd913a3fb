#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// Whether a batch of text marks built for `batch_key` may be applied to the overlay's result: the
// same canvas placement, area and source, the batch's text equal to the overlay's, and the mark
// session accepting the document. Revisions are not compared: the batch itself changes them.
bool mark_batch_applies(const render::CaptureContentKey& overlay_key, const render::CaptureContentKey& batch_key,
                        std::optional<std::string_view> batch_text, std::string_view overlay_text,
                        bool session_accepts_document);

// What the word round the overlay caret depends on.
struct OverlayWordFacts {
    bool cursor_accepted = false;      // the view took the text cursor
    bool same_overlay = false;         // the handle asked about is the overlay's
    bool key_matches = false;          // the given key equals the overlay's as a whole key
    bool input_state_agrees = false;   // the input state's key and the panel text are the overlay's
    bool idle_selection = false;       // selection mode, idle state, no drag
    bool has_layout = false;
    std::optional<TextRange> caret_selection{};  // the caret's selection, ordered
    TextRange text_state_range{};                // the text state's range
    std::size_t caret = 0;
    std::string_view text{};
};
// The word round the caret (Unicode word segmentation), only while everything agrees.
std::optional<TextRange> overlay_word_range(const OverlayWordFacts& facts);

}  // namespace brivanta::canvas
