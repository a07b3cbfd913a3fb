#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "canvas/canvas_units.hpp"
#include "canvas/text_result/overlay_paint_state.hpp"
#include "canvas/text_result/text_layer_paint.hpp"
#include "render/capture_content_key.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {
class Painter;
}

// The paint step of the capture window's selectable text overlay element: it draws only while
// everything it was laid out from is still current, so a frame never shows highlights of an
// outdated result, of another capture or at another zoom.
namespace brivanta::canvas {

// The layout identity of a shown result: eight values and the identities of its four lists.
struct ResultLayoutIdentity {
    std::array<std::uint32_t, 8> values{};
    std::array<const void*, 4> lists{};
    friend bool operator==(const ResultLayoutIdentity&, const ResultLayoutIdentity&) = default;
};

// What the element was laid out from.
struct TextOverlayLayout {
    render::CaptureContentKey key;
    ResultLayoutIdentity layout;
    const void* session = nullptr;  // the overlay session, by identity
    const void* result = nullptr;   // the overlay result, by identity
    ui::Bounds bounds;              // logical window pixels
    OverlayViewTransform transform;
    std::vector<QuadLine> lines;    // image pixels
};

// What the paint step reads of the capture view; the view builds it when it still exists.
struct TextOverlayNow {
    // `capture_ocr_view_transform`: the text layer's transform and bounds, none when invalid.
    std::optional<std::pair<OverlayViewTransform, ui::Bounds>> view{};
    bool overlay_active = false;     // `text_overlay_active`
    const void* session = nullptr;
    const void* result = nullptr;
    std::optional<render::CaptureContentKey> current_key{};  // `capture_content_key`
    // `overlay_matches_key_and_text` for the current key: the overlay state belongs to it and its
    // text is the panel's text.
    bool matches_key_and_text = false;
    // What the overlay state recorded when it was laid out.
    ResultLayoutIdentity recorded_layout{};
    std::optional<render::CaptureContentKey> recorded_key{};
    bool window_active = false;
    bool hovered = false;  // the pointer is over one of the overlay's hit areas
    float scale_factor = 1;
    CanvasPalette palette{};
};

// The hooks into the view the paint step calls: the view's text cursor (true when accepted) and the
// word round the overlay caret (image pixels), asked only once the cursor was accepted.
struct TextOverlayHooks {
    std::function<bool()> apply_text_cursor;
    std::function<std::optional<core::RectF>()> word_range;
};

// Paints the recognised-text quads and the word outline inside the element's bounds and records
// the paint state in the overlay's cell. `now` is none once the view is gone.
void paint_text_overlay_element(const TextOverlayLayout& layout, const std::optional<TextOverlayNow>& now,
                                OverlayPaintState& paint_state, const TextOverlayHooks& hooks, ui::Painter& painter);

}  // namespace brivanta::canvas
