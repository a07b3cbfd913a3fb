/*
 * Rewrites a view's zoom and offsets in place, either about a fixed screen point or afresh from
 * two rectangles.
 */
#include "viewer/view_transform.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::viewer {

// Dividing by the old zoom finds the image point under the anchor, so `view.zoom` is replaced
// last. From zoom 1 and offset 0, zooming to 2 about 100 gives offset -100, and image pixel 100
// stays at 100 × 2 - 100 = 100.
void zoom_view_transform(ImageViewTransform& view, float zoom, float anchor_x, float anchor_y, float source_per_pixel) {
    if (!std::isfinite(zoom) || zoom <= 0) return;
    const float next = std::clamp(zoom, kMinViewZoom, kMaxViewZoom * std::max(source_per_pixel, 1.0f));
    view.offset_x = anchor_x - (anchor_x - view.offset_x) / view.zoom * next;
    view.offset_y = anchor_y - next * (anchor_y - view.offset_y) / view.zoom;
    view.zoom = next;
}

void fit_view_transform(ImageViewTransform& view, const image::PixelRect& content, const image::PixelRect& client) {
    const float cw = static_cast<float>(content.width);
    const float ch = static_cast<float>(content.height);
    const float across = static_cast<float>(client.width) / std::max(cw, 1.0f);
    const float down = static_cast<float>(client.height) / std::max(ch, 1.0f);
    const float fit = std::isnan(across) ? down : std::min(across, down);
    // The lower bound keeps the zoom positive even for an empty client, which the division in
    // `zoom_view_transform` needs.
    const float zoom = std::clamp(fit, kMinViewZoom, 1.0f);
    view.zoom = zoom;
    view.offset_x = (static_cast<float>(client.width) - cw * zoom) * 0.5f + static_cast<float>(client.x) -
                    static_cast<float>(content.x) * zoom;
    view.offset_y = (static_cast<float>(client.height) - ch * zoom) * 0.5f + static_cast<float>(client.y) -
                    static_cast<float>(content.y) * zoom;
}

}  // namespace brivanta::viewer
