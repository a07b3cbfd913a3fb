/*
 * Bounds a layer's repaint by gathering the rectangles of whatever shapes its kind holds: image
 * pieces, highlight tile cores, mosaic cells, or a path and its segments. Each rectangle is cut to
 * the canvas and folded into one optional union, which starts empty and stays empty when no shape
 * has a part there. Kinds without such shapes take the whole canvas.
 */
#include "render/layer_reach.hpp"

#include <algorithm>
#include <cmath>

#include "render/sampling_effects.hpp"
#include "vector/vector_path.hpp"

namespace brivanta::render {

namespace {

using Reach = std::optional<PixelRect>;

// The first rectangle found replaces the empty start. Uniting it with a zero rectangle instead
// would stretch every reach to the canvas origin.
void add(Reach& reach, const Reach& more) {
    if (more) reach = reach ? unite_pixel_rects(*reach, *more) : more;
}

Reach grown(const core::RectF& box, float grow, const PixelRect& canvas) {
    return image::pixel_rect_in_canvas({box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow},
                                       canvas);
}

// Each segment's box grown by half the width and a pixel of anti-aliasing.
Reach segments_reach(const std::vector<LineSegment>& segments, float width, const PixelRect& canvas) {
    Reach reach;
    for (const LineSegment& s : segments)
        add(reach, grown({std::min(s.x0, s.x1), std::min(s.y0, s.y1), std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0)},
                         width / 2.0f + 1.0f, canvas));
    return reach;
}

// A vector layer's coverage stays inside its path's box grown by half the width and a pixel.
Reach vector_reach(const VectorLayer& layer, const PixelRect& canvas) {
    Reach reach;
    // Path and segments both count, since either may reach beyond the other and a repaint must
    // cover both. With a width of 6 the box grows by 3 + 1 = 4 on each side.
    if (const auto box = vector::vector_path_bounds(*layer.path)) add(reach, grown(*box, layer.style.width / 2.0f + 1.0f, canvas));
    add(reach, segments_reach(*layer.segments, layer.style.width, canvas));
    return reach;
}

template <class Items, class RectOf> Reach rects_reach(const Items& items, const PixelRect& canvas, RectOf rect_of) {
    Reach reach;
    for (const auto& item : items) add(reach, core::intersect(rect_of(item), canvas));
    return reach;
}

}  // namespace

PixelRect unite_pixel_rects(const PixelRect& a, const PixelRect& b) {
    // Merges edges, not sizes: {10, 10, 20, 20} and {40, 5, 10, 10} give left 10, top 5, right 50
    // and bottom 30, so {10, 5, 40, 25}, with the gap between them included.
    const std::uint32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const std::uint32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

std::optional<PixelRect> scene_layer_reach(const SceneLayer& layer, const PixelRect& canvas) {
    const auto piece_rect = [](const ImagePiece& piece) { return piece.rect; };
    switch (layer_kind(layer)) {
        case LayerKind::Empty: return std::nullopt;
        case LayerKind::ReplaceImage: return core::intersect(std::get<ReplaceImageLayer>(layer).piece.rect, canvas);
        case LayerKind::Image: return core::intersect(std::get<ImageLayer>(layer).piece.rect, canvas);
        case LayerKind::LocalFillImages: return rects_reach(*std::get<LocalFillImagesLayer>(layer).pieces, canvas, piece_rect);
        case LayerKind::SmartEffectImages:
            return rects_reach(*std::get<SmartEffectImagesLayer>(layer).pieces, canvas, piece_rect);
        case LayerKind::Vector: return vector_reach(std::get<VectorLayer>(layer), canvas);
        case LayerKind::MultiplyHighlight:
            return rects_reach(*std::get<MultiplyHighlightLayer>(layer).tiles, canvas,
                               [](const std::shared_ptr<const MultiplyTile>& tile) { return tile->core; });
        case LayerKind::Segments: {
            const auto& segments = std::get<SegmentsLayer>(layer);
            return segments_reach(*segments.segments, segments.style.width, canvas);
        }
        case LayerKind::MosaicCells:
            return rects_reach(*std::get<MosaicCellsLayer>(layer).cells, canvas, [](const MosaicCell& cell) { return cell.rect; });
        case LayerKind::WatermarkText:
        case LayerKind::SpotlightLayer: break;
    }
    // Reached by the kinds that break out of the switch. Too wide a reach only costs repainting,
    // while too narrow a one would leave old pixels standing.
    return canvas;
}

}  // namespace brivanta::render
