#include "capture_window/capture_paint.hpp"

#include <QImage>
#include <QPainter>

#include "canvas/composed_canvas.hpp"
#include "canvas/finish_preview.hpp"
#include "canvas/frozen_backdrop.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/finish_operations.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_window/editor_checks.hpp"
#include "capture_window/selection_overlay.hpp"
#include "render/scene_paint.hpp"
#include "ui/text.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::CaptureView;
using image::PixelRect;

ui::Bounds logical(const PixelRect& rect, float scale) {
    return {{static_cast<float>(rect.x) / scale, static_cast<float>(rect.y) / scale},
            {static_cast<float>(rect.width) / scale, static_cast<float>(rect.height) / scale}};
}

// The prepared images of one window: the frozen desktop plain and dimmed (or, for a desktop that is
// not opaque, one render image per frozen layer), rebuilt when the source changes, and, while the
// scene has objects, the whole canvas composed with its annotations. The composition depends on the
// scene's layers only: a moving or resized area shows another part of it and renders nothing again.
struct PaintState {
    std::uint64_t layers_stamp = 0;
    std::vector<std::pair<ui::RenderImage, PixelRect>> layers;
    canvas::ComposedCanvas composed;
    canvas::FrozenBackdrop backdrop;
    std::optional<canvas::FinishPreview> finish;
};

void refresh_layers(PaintState& state, const CaptureView& view) {
    if (state.layers_stamp == view.source_stamp && !state.layers.empty()) return;
    state.layers.clear();
    for (const auto& layer : view.source.images) {
        if (layer.image) state.layers.emplace_back(ui::RenderImage::create({layer.image}), layer.rect);
    }
    state.layers_stamp = view.source_stamp;
}

void blit(ui::Painter& painter, const QImage& image, const PixelRect& rect, float scale) {
    const auto box = logical(rect, scale);
    painter.qpainter().drawImage(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), image,
                                 QRectF(rect.x, rect.y, rect.width, rect.height));
}

// The frozen desktop with the dimming outside `clear`. An opaque desktop is copied from its plain
// and dimmed compositions (the clear part left out when an opaque composition covers it); anything
// else is drawn layer by layer with the dimming blended over it.
void paint_backdrop(PaintState& state, const CaptureView& view, ui::Painter& painter, float scale,
                    const std::optional<PixelRect>& clear, bool clear_covered) {
    const auto canvas = capture_view::canvas_rect(view);
    const auto bands = dim_bands(canvas, clear);
    if (state.backdrop.refresh(view.source_stamp, view.source.images, canvas,
                               QColor(kDimColour.r, kDimColour.g, kDimColour.b, kDimColour.a))) {
        for (const auto& band : bands) blit(painter, state.backdrop.dimmed(), band, scale);
        const auto shown = clear ? core::intersect(*clear, canvas) : std::nullopt;
        if (shown && !clear_covered) blit(painter, state.backdrop.plain(), *shown, scale);
        return;
    }
    refresh_layers(state, view);
    for (const auto& [image, rect] : state.layers) painter.paint_image(image, logical(rect, scale), 1, 1);
    for (const auto& band : bands) painter.paint_quad(logical(band, scale), kDimColour);
}

void paint_label(ui::Painter& painter, const std::string& label, ui::Point at) {
    ui::TextStyle style;
    style.size = 13;
    style.color = ui::rgb(0xFFFFFF);
    style.no_wrap = true;
    const auto size = ui::measure_text(label, style, std::nullopt);
    const ui::Bounds box{{at.x, at.y}, {size.width + 12, size.height + 6}};
    painter.paint_quad(box, ui::Rgba{0, 0, 0, 190}, ui::Corners::all(4));
    ui::paint_text(painter.qpainter(), label, style, {{at.x + 6, at.y + 3}, size});
}

// Two device pixels around `box`: the frame lies outside it, so the framed pixels show unchanged.
void paint_frame(ui::Painter& painter, const ui::Bounds& box, float scale) {
    const float w = 2.0f / scale;
    painter.paint_quad({{box.origin.x - w, box.origin.y - w}, {box.size.width + 2 * w, box.size.height + 2 * w}},
                       std::nullopt, {}, ui::Edges::all(w), kFrameColour);
}

// The hover frame's label sits above the frame's top-left corner, or inside it where the frame
// touches the top of the canvas.
ui::Point hover_label_origin(const ui::Bounds& frame) {
    constexpr float kLabelHeight = 24;
    const float above = frame.origin.y - kLabelHeight - 4;
    return {frame.origin.x, above >= 0 ? above : frame.origin.y + 6};
}

// The finish the output will wear (or the hovered look), drawn round the area as the finish
// preview's tiles; nothing while the area is dragged or the style changes nothing.
void paint_finish_preview(PaintState& state, CaptureView& view, const PixelRect& area, ui::Painter& painter,
                          float scale) {
    FinishPreviewState preview;
    preview.current_preset = view.finish_preset;
    preview.current_style = view.finish_style;
    if (const auto look = capture_view::finish_preset_preview_look(view)) {
        preview.hovered_preset = view.finish_hover_preset;
        preview.hovered_style = *look;
    }
    canvas::FinishPreviewRequest request;
    request.key = {finish_preset_preview_style(preview, view.editor), area, view.editor.document.change_stamp,
                   view.source_stamp, view.include_cursor};
    request.adjusting = view.area_press.has_value();
    request.scene = capture_view::current_capture_scene(view);
    const auto source = capture_view::capture_scene_source(view);
    request.source = &source;
    // A failed preview only leaves the finish undrawn; the output renders it again on its own.
    if (!canvas::refresh_finish_preview(state.finish, request) || !state.finish) return;
    for (const auto& tile : state.finish->tiles) {
        const auto x = std::int64_t{area.x} + tile.rect.x - state.finish->margin_left;
        const auto y = std::int64_t{area.y} + tile.rect.y - state.finish->margin_top;
        painter.paint_image(tile.image,
                            {{static_cast<float>(x) / scale, static_cast<float>(y) / scale},
                             {static_cast<float>(tile.rect.width) / scale, static_cast<float>(tile.rect.height) / scale}},
                            1, 1);
    }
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

std::vector<PixelRect> handle_boxes(const PixelRect& area, std::uint32_t side) {
    const std::int64_t half = side / 2;
    const std::int64_t xs[3] = {area.x, std::int64_t{area.x} + area.width / 2, std::int64_t{area.x} + area.width};
    const std::int64_t ys[3] = {area.y, std::int64_t{area.y} + area.height / 2, std::int64_t{area.y} + area.height};
    const int order[8][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0}, {1, 2}, {0, 1}, {2, 1}};
    std::vector<PixelRect> boxes;
    for (const auto& [i, j] : order) {
        const std::int64_t x = std::max<std::int64_t>(xs[i] - half, 0), y = std::max<std::int64_t>(ys[j] - half, 0);
        boxes.push_back({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), side, side});
    }
    return boxes;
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
        const auto& composed = area ? state->composed.refresh(capture_view::current_capture_scene(view),
                                                              capture_view::capture_scene_source(view), canvas)
                                    : no_composition;
        paint_backdrop(*state, view, painter, scale, clear, !composed.isNull() && !composed.hasAlphaChannel());
        if (area) {
            if (!composed.isNull()) {
                const auto box = logical(*area, scale);
                painter.qpainter().drawImage(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height),
                                             composed, QRectF(area->x, area->y, area->width, area->height));
            }
            paint_finish_preview(*state, view, *area, painter, scale);
            paint_frame(painter, logical(*area, scale), scale);
            for (const auto& handle : handle_boxes(*area, static_cast<std::uint32_t>(8 * scale))) {
                painter.paint_quad(logical(handle, scale), kFrameColour);
            }
            paint_selection_grips(selection_grips(view.editor, capture_view::capture_hit_tolerance(view)), painter, scale);
        } else if (hover_frame) {
            const auto box = logical(hover_frame->rect, scale);
            paint_frame(painter, box, scale);
            if (!hover_frame->label.empty()) paint_label(painter, hover_frame->label, hover_label_origin(box));
        }
        if (view.guides_shown) {
            // The crosshair guides: one logical pixel wide through the pointer, across the canvas.
            const float x = static_cast<float>(view.pointer_position.x) / scale;
            const float y = static_cast<float>(view.pointer_position.y) / scale;
            const auto whole = logical(canvas, scale);
            painter.paint_quad({{x, 0}, {1, whole.size.height}}, kGuideColour);
            painter.paint_quad({{0, y}, {whole.size.width, 1}}, kGuideColour);
        }
        if (!view.status_message.empty()) {
            const float x = static_cast<float>(canvas.width) / scale / 2 - 160;
            paint_label(painter, view.status_message, {std::max(x, 8.0f), static_cast<float>(canvas.height) / scale - 48});
        }
    };
}

}  // namespace brivanta::capture_window
