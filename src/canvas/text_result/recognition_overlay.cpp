/*
 * Picks one overlay per frame by priority: a finish preview or area drag suppresses everything,
 * then word boxes win over the first regions, and those over the second.
 */
#include "canvas/text_result/recognition_overlay.hpp"

namespace brivanta::canvas {

RecognitionOverlay recognition_overlay_to_draw(const RecognitionOverlayFacts& f) {
    if (f.finish_preview || f.area_drag) return RecognitionOverlay::none;
    if (f.result_current && !f.panel_closed && f.overlay_on && f.words_map) return RecognitionOverlay::words;
    if (f.first_matches) return RecognitionOverlay::first_regions;
    if (f.second_matches) return RecognitionOverlay::second_regions;
    return RecognitionOverlay::none;
}

}  // namespace brivanta::canvas
