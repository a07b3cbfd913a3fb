/*
 * Paints the recognised-text highlights, then records the paint state and outlines the word under
 * the caret. After the common view check the two halves have separate conditions, so the state can
 * be recorded in a frame that draws no quads. The outline depends on the second half alone: it
 * needs a matching layout, an active window, a hovering pointer and an accepted cursor.
 */
#include "canvas/text_result/text_overlay_element.hpp"

#include "ui/painter.hpp"

namespace brivanta::canvas {

void paint_text_overlay_element(const TextOverlayLayout& layout, const std::optional<TextOverlayNow>& now,
                                OverlayPaintState& paint_state, const TextOverlayHooks& hooks, ui::Painter& painter) {
    // A zoom or pan since the layout moves every quad: skip the frame rather than draw it misplaced.
    if (!now || !now->view || now->view->first != layout.transform || now->view->second != layout.bounds) return;
    const QTransform transform = layout.transform.matrix();

    // Session and result are compared by address, so a new result counts as changed even when its
    // contents are equal.
    if (now->overlay_active && now->session == layout.session && now->result == layout.result && now->current_key &&
        now->matches_key_and_text)
        painter.with_clip(layout.bounds, {}, [&] { paint_text_quads(layout.lines, transform, now->scale_factor, painter); });

    const bool same_layout = now->recorded_layout == layout.layout && now->recorded_key &&
                             render::capture_key_whole_equals(*now->recorded_key, layout.key) && now->current_key &&
                             now->matches_key_and_text;
    if (!same_layout) return;
    bool cursor_accepted = false;
    if (now->window_active) {
        record_overlay_paint_state(paint_state, now->result, layout.result, layout.transform, layout.key, now->hovered);
        if (now->hovered && hooks.apply_text_cursor) cursor_accepted = hooks.apply_text_cursor();
    } else {
        // An inactive window records no hover, wherever the pointer is, and leaves
        // `cursor_accepted` false, so no word is outlined either.
        record_overlay_paint_state(paint_state, now->result, layout.result, layout.transform, layout.key, false);
    }

    // Calling an empty `std::function` throws, so each hook is tested before its call.
    if (!cursor_accepted || !hooks.word_range) return;
    if (const auto word = hooks.word_range()) {
        painter.with_clip(layout.bounds, {}, [&] {
            paint_double_outline(*word, transform, now->scale_factor, now->palette.background, now->palette.accent,
                                 painter);
        });
    }
}

}  // namespace brivanta::canvas
