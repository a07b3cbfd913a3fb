#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "capture_view/image_view_transform.hpp"
#include "image/pixel_rect.hpp"
#include "ui/input.hpp"

// The records that bind keyboard, input-method and pointer input on a recognition result to the
// result that was really painted: the painted result's identity, the full-text editor's lease on
// it and the press on its text that waits for its release. Results arrive, are replaced and
// repainted between two input events, so every input compares these records with what the view
// holds now and is dropped when they differ.
namespace brivanta::capture_view {

// A token compared by identity: a new one per paint, per press.
using ResultToken = std::shared_ptr<const std::uint8_t>;
inline ResultToken new_result_token() { return std::make_shared<const std::uint8_t>(0); }

// The text layer as it was drawn: which layer, over which area and drawing, with boxes or not.
struct OcrLayerSnapshot {
    const void* layer = nullptr;
    image::PixelRect area{};
    std::uint64_t document_revision = 0;
    bool boxes_shown = false;
    friend bool operator==(const OcrLayerSnapshot&, const OcrLayerSnapshot&) = default;
};

// The identity of the shown result; equal only when every field is (floats exactly).
struct OcrResultTarget {
    std::optional<std::uint64_t> request_id;
    const void* view = nullptr;
    OcrLayerSnapshot layer;
    const void* result = nullptr;
    std::string text;  // the displayed full text
    const void* layout = nullptr;
    ImageViewTransform transform;  // image pixels to window points
    friend bool operator==(const OcrResultTarget&, const OcrResultTarget&) = default;
};

// The full-text editor's text and selection as they were seen.
struct FullTextEditorSnapshot {
    const void* field = nullptr;
    std::string text;
    std::size_t selection_start = 0, selection_end = 0;
    bool reversed = false;
    bool composing = false;
    std::pair<std::size_t, std::size_t> marked{0, 0};
    friend bool operator==(const FullTextEditorSnapshot&, const FullTextEditorSnapshot&) = default;
};

// The scroll offsets of the result panel (horizontal, vertical).
struct ResultScroll {
    float x = 0;
    float y = 0;
    friend bool operator==(const ResultScroll&, const ResultScroll&) = default;
};

// One per painted full-text editor.
struct ResultInputLease {
    OcrResultTarget target;
    FullTextEditorSnapshot editor;
    std::uint32_t window_id = 0;
    std::uint32_t view_id = 0;
    const void* view = nullptr;
    ResultToken paint_token;
    bool active = true;
    ResultScroll scroll;
};

// What the paint recorded for the lease it installs.
struct ResultLeaseRecord {
    OcrResultTarget target;
    ResultToken paint_token;
    ResultScroll scroll;
};

// Ties a release to its press: position and click count, modifiers as bits, the left button, and
// whether it is a first click (1), a repeated one (0) or no release at all (2).
struct PressSignature {
    float x = 0;
    float y = 0;
    int click_count = 1;
    std::uint8_t modifiers = 0;
    bool left = true;
    std::uint8_t first_click = 2;
    friend bool operator==(const PressSignature&, const PressSignature&) = default;
};
PressSignature press_signature(ui::MouseButton button, ui::Point position, const ui::Modifiers& modifiers, int click_count);

// The editor's editing state a press saw: its selection (absent before one exists), its text length,
// the result generation, the layer's selection revision and the panel's change token.
struct ResultEditingState {
    std::optional<std::uint64_t> selection_start;
    std::optional<std::uint64_t> selection_end;
    std::uint64_t text_length = 0;
    std::uint64_t generation = 0;
    std::uint64_t selection_revision = 0;
    std::uint64_t panel_token = 0;
    friend bool operator==(const ResultEditingState&, const ResultEditingState&) = default;
};

// A press on the result's text waiting for its release; at most one per view.
struct PendingResultPress {
    OcrResultTarget target;
    ui::MouseButton button = ui::MouseButton::left;
    PressSignature signature;
    std::string text;
    std::uint64_t focus = 0;  // the focus handle that held the keyboard at the press
    std::optional<ResultEditingState> editing;
    ResultToken handle;
};

// The window's input handler of the frame, told after every edit of the editor so that it can
// take the edited state into its lease.
class ResultEditListener {
public:
    virtual ~ResultEditListener() = default;
    virtual void edited() = 0;
};

}  // namespace brivanta::capture_view
