#include "capture_window/capture_paint.hpp"

#include <QImage>
#include <QPainter>

#include "canvas/composed_canvas.hpp"
#include "canvas/frozen_backdrop.hpp"
#include "canvas/selection_frame.hpp"
#include "capture_view/capture_output.hpp"

namespace brivanta::capture_window {

namespace {

using canvas::kDimColour;
using capture_view::CaptureView;
using image::PixelRect;

ui::Bounds logical(const PixelRect& rect, float scale) {
    return {{static_cast<float>(rect.x) / scale, static_cast<float>(rect.y) / scale},
            {static_cast<float>(rect.width) / scale, static_cast<float>(rect.height) / scale}};
}

// The prepared images of one window: the frozen desktop plain and dimmed (or, for a desktop that is
// not opaque, one render image per frozen layer), rebuilt when the source or the captured pointer's
// switch changes, and, while the scene has objects, the whole canvas composed with its annotations.
// The composition depends on the scene's layers only: a moving or resized area shows another part
// of it and renders nothing again.
struct PaintState {
    std::uint64_t layers_stamp = 0;
    std::vector<std::pair<ui::RenderImage, PixelRect>> layers;
    canvas::ComposedCanvas composed;
    canvas::FrozenBackdrop backdrop;
};

// The frozen pixels change with the source and with the captured pointer, which the scene source
// lays over them while its switch is on.
std::uint64_t backdrop_stamp(const CaptureView& view) {
    return view.source_stamp << 1 | (view.include_cursor ? 1u : 0u);
}

void refresh_layers(PaintState& state, const std::vector<render::SourceImage>& images, std::uint64_t stamp) {
    if (state.layers_stamp == stamp && !state.layers.empty()) return;
    state.layers.clear();
    for (const auto& layer : images) {
        if (layer.image) state.layers.emplace_back(ui::RenderImage::create({layer.image}), layer.rect);
    }
    state.layers_stamp = stamp;
}

void blit(ui::Painter& painter, const QImage& image, const PixelRect& rect, float scale) {
    const auto box = logical(rect, scale);
    painter.qpainter().drawImage(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), image,
                                 QRectF(rect.x, rect.y, rect.width, rect.height));
}

// The frozen desktop (with the captured pointer while it is shown) and the dimming outside
// `clear`. An opaque desktop is copied from its plain and dimmed compositions (the clear part left
// out when an opaque composition covers it); anything else is drawn layer by layer with the
// dimming blended over it.
void paint_backdrop(PaintState& state, const CaptureView& view, ui::Painter& painter, float scale,
                    const std::optional<PixelRect>& clear, bool clear_covered) {
    const auto canvas = capture_view::canvas_rect(view);
    const auto bands = dim_bands(canvas, clear);
    const auto source = capture_view::capture_scene_source(view);
    const auto stamp = backdrop_stamp(view);
    if (state.backdrop.refresh(stamp, source.images, canvas,
                               QColor(kDimColour.r, kDimColour.g, kDimColour.b, kDimColour.a))) {
        for (const auto& band : bands) blit(painter, state.backdrop.dimmed(), band, scale);
        const auto shown = clear ? core::intersect(*clear, canvas) : std::nullopt;
        if (shown && !clear_covered) blit(painter, state.backdrop.plain(), *shown, scale);
        return;
    }
    refresh_layers(state, source.images, stamp);
    for (const auto& [image, rect] : state.layers) painter.paint_image(image, logical(rect, scale), 1, 1);
    for (const auto& band : bands) painter.paint_quad(logical(band, scale), kDimColour);
}

}  // namespace

std::vector<PixelRect> dim_bands(const PixelRect& canvas, const std::optional<PixelRect>& area) {
    if (!area) return {canvas};
    std::vector<PixelRect> bands;
    const std::uint32_t right = area->x + area->width, bottom = area->y + area->height;
    if (area->y > 0) bands.push_back({0, 0, canvas.width, area->y});
    if (bottom < canvas.height) bands.push_back({0, bottom, canvas.width, canvas.height - bottom});
    if (area->x > 0) bands.push_back({0, area->y, area->x, area->height});
    if (right < canvas.width) bands.push_back({right, area->y, canvas.width - right, area->height});
    return bands;
}

CapturePainter plain_capture_painter() {
    auto state = std::make_shared<PaintState>();
    return [state](CaptureView& view, const ui::Bounds&, ui::Painter& painter, float scale) {
        const auto canvas = capture_view::canvas_rect(view);
        const auto area = capture_view::selection_rect(view);
        // Before an area exists the hover frame stands clear of the dimming, as the area would.
        const auto hover_frame = area ? std::nullopt : view.hover_frame;
        const auto clear = area ? area : hover_frame ? std::optional(hover_frame->rect) : std::nullopt;
        const QImage no_composition;
        const auto source = capture_view::capture_scene_source(view);
        const auto scene = area ? capture_view::current_capture_scene(view) : nullptr;
        // The last frame's hold on the composition goes first, so that a drawing step can repaint
        // it in place.
        view.composed_frame.reset();
        const auto& composed = area ? state->composed.refresh(scene, source, canvas) : no_composition;
        // An output of the same scene takes its area from this composition (capture_output).
        if (area && state->composed.opaque_pixels())
            view.composed_frame = capture_view::ComposedCanvasFrame{scene, source, canvas, state->composed.opaque_pixels()};
        paint_backdrop(*state, view, painter, scale, clear, !composed.isNull() && !composed.hasAlphaChannel());
        if (area && !composed.isNull()) {
            const auto box = logical(*area, scale);
            painter.qpainter().drawImage(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height),
                                         composed, QRectF(area->x, area->y, area->width, area->height));
        }
    };
}

}  // namespace brivanta::capture_window
