#include "capture_window/capture_paint.hpp"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "canvas/composed_canvas.hpp"
#include "canvas/frozen_backdrop.hpp"
#include "canvas/selection_frame.hpp"
#include "capture_view/capture_output.hpp"
#include "render/layer_reach.hpp"

namespace brivanta::capture_window {

namespace {

using canvas::kDimColour;
using capture_view::CaptureView;
using image::PixelRect;

ui::Bounds logical(const PixelRect& rect, float scale) {
    return {{static_cast<float>(rect.x) / scale, static_cast<float>(rect.y) / scale},
            {static_cast<float>(rect.width) / scale, static_cast<float>(rect.height) / scale}};
}

// What decides a prepared frame's pixels besides the composition's own.
struct Look {
    std::uint64_t backdrop_stamp = 0;
    PixelRect canvas{};
    float scale = 0;
    std::optional<PixelRect> clear;  // shown plain: the area, or the hovered rectangle before one exists
    bool composed = false;           // the area shows a composition
    bool clear_covered = false;      // an opaque one, drawn instead of the plain desktop under it
};

// The frozen pixels change with the source and with the captured pointer, which the scene source
// lays over them while its switch is on.
std::uint64_t backdrop_stamp(const CaptureView& view) {
    return view.frozen.source_stamp() << 1 | (view.frozen.include_cursor() ? 1u : 0u);
}

void blit(ui::Painter& painter, const QImage& image, const PixelRect& rect, float scale) {
    const auto box = logical(rect, scale);
    painter.qpainter().drawImage(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), image,
                                 QRectF(rect.x, rect.y, rect.width, rect.height));
}

// The canvas pixels inside exactly one of the two rectangles.
std::vector<PixelRect> either_only(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
    if (a == b) return {};
    std::vector<PixelRect> parts;
    if (a) {
        auto outside = b ? core::subtract(*a, *b) : std::vector{*a};
        parts.insert(parts.end(), outside.begin(), outside.end());
    }
    if (b) {
        auto outside = a ? core::subtract(*b, *a) : std::vector{*b};
        parts.insert(parts.end(), outside.begin(), outside.end());
    }
    return parts;
}

}  // namespace

// The prepared images of one window: the frozen desktop plain and dimmed (or, for a desktop that is
// not opaque, one render image per frozen layer), rebuilt when the source or the captured pointer's
// switch changes, and, while the scene has objects, the whole canvas composed with its annotations.
// The composition depends on the scene's layers only: a moving or resized area shows another part
// of it and renders nothing again.
struct CapturePainter::State {
    std::uint64_t layers_stamp = 0;
    std::vector<std::pair<ui::RenderImage, PixelRect>> layers;
    canvas::ComposedCanvas composed;
    canvas::FrozenBackdrop backdrop;
    // The prepared frame, the last painted one and the part of the composition repainted since.
    // A frame may be prepared more than once before it is painted (a render for a test's look at
    // the tree): what changed is told against what is on screen.
    std::optional<Look> look;
    std::optional<Look> painted;
    std::optional<PixelRect> unpainted;
    QImage composition;
    bool opaque_backdrop = false;

    void refresh_layers(const std::vector<render::SourceImage>& images, std::uint64_t stamp) {
        if (layers_stamp == stamp && !layers.empty()) return;
        layers.clear();
        for (const auto& layer : images) {
            if (layer.image) layers.emplace_back(ui::RenderImage::create({layer.image}), layer.rect);
        }
        layers_stamp = stamp;
    }
};

CapturePainter::CapturePainter() : state_(std::make_shared<State>()) {}

std::vector<ui::Bounds> CapturePainter::prepare(CaptureView& view, float scale) const {
    State& state = *state_;
    const auto canvas = capture_view::canvas_rect(view);
    const auto area = capture_view::selection_rect(view);
    // Before an area exists the hover frame stands clear of the dimming, as the area would.
    const auto hover_frame = area ? std::nullopt : view.selection.hover_frame();
    const auto clear = area ? area : hover_frame ? std::optional(hover_frame->rect) : std::nullopt;
    const auto source = capture_view::capture_scene_source(view);
    const auto scene = area ? capture_view::current_capture_scene(view) : nullptr;
    // The last frame's holds on the composition go first, so that a drawing step can repaint it
    // in place.
    view.scene.drop_composed_frame();
    state.composition = {};
    if (area) state.composition = state.composed.refresh(scene, source, canvas);
    // An output of the same scene takes its area from this composition (capture_output).
    if (area && state.composed.opaque_pixels())
        view.scene.keep_composed_frame({scene, source, canvas, state.composed.opaque_pixels()});
    const auto stamp = backdrop_stamp(view);
    state.opaque_backdrop = state.backdrop.refresh(stamp, source.images, canvas,
                                                   QColor(kDimColour.r, kDimColour.g, kDimColour.b, kDimColour.a));
    if (!state.opaque_backdrop) state.refresh_layers(source.images, stamp);

    const Look look{stamp, canvas, scale, clear, !state.composition.isNull(),
                    !state.composition.isNull() && !state.composition.hasAlphaChannel()};
    state.look = look;
    if (const auto& change = state.composed.last_change())
        state.unpainted = state.unpainted ? render::unite_pixel_rects(*state.unpainted, *change) : *change;
    const auto& before = state.painted;
    if (!before || before->backdrop_stamp != stamp || before->canvas != canvas || before->scale != scale)
        return {logical(canvas, scale)};
    std::vector<PixelRect> changed = either_only(before->clear, clear);
    const bool composition_shown_otherwise =
        before->composed != look.composed || before->clear_covered != look.clear_covered;
    if (area && composition_shown_otherwise) changed.push_back(*area);
    if (area && look.composed && !composition_shown_otherwise && state.unpainted)
        if (const auto repainted = core::intersect(*state.unpainted, *area)) changed.push_back(*repainted);
    std::vector<ui::Bounds> boxes;
    boxes.reserve(changed.size());
    for (const auto& rect : changed) boxes.push_back(logical(rect, scale));
    return boxes;
}

void CapturePainter::paint(ui::Painter& painter) const {
    State& state = *state_;
    if (!state.look) return;
    state.painted = state.look;
    state.unpainted.reset();
    const Look& look = *state.look;
    const float scale = look.scale;
    const auto bands = dim_bands(look.canvas, look.clear);
    const auto draw = [&] {
        // An opaque desktop is copied from its plain and dimmed compositions (the clear part left
        // out when an opaque composition covers it); anything else is drawn layer by layer with
        // the dimming blended over it.
        if (state.opaque_backdrop) {
            for (const auto& band : bands) blit(painter, state.backdrop.dimmed(), band, scale);
            const auto shown = look.clear ? core::intersect(*look.clear, look.canvas) : std::nullopt;
            if (shown && !look.clear_covered) blit(painter, state.backdrop.plain(), *shown, scale);
        } else {
            for (const auto& [image, rect] : state.layers) painter.paint_image(image, logical(rect, scale), 1, 1);
            for (const auto& band : bands) painter.paint_quad(logical(band, scale), kDimColour);
        }
        // A composition is shown only in the area, which is then the clear part.
        if (look.composed && look.clear) blit(painter, state.composition, *look.clear, scale);
    };
    // Qt copies an image into one clip rectangle at memory speed, but through a clip of several
    // (a frame that changed only the strips round a moved area) it goes span by span through its
    // blending, and hands tall runs of spans to its thread pool: the frame is drawn into each
    // rectangle of the window's clip in turn.
    QPainter& qp = painter.qpainter();
    const QRegion clip = qp.hasClipping() ? qp.clipRegion() : QRegion();
    if (clip.rectCount() <= 1) return draw();
    qp.save();
    for (const QRect& part : clip) {
        qp.setClipRect(part);
        draw();
    }
    qp.restore();
}

void CapturePainter::operator()(CaptureView& view, const ui::Bounds&, ui::Painter& painter, float scale) const {
    (void)prepare(view, scale);
    paint(painter);
}

std::uint64_t CapturePainter::key() const { return reinterpret_cast<std::uintptr_t>(state_.get()); }

std::uint64_t CapturePainter::compositions() const { return state_->composed.compositions(); }

CapturePainter plain_capture_painter() { return CapturePainter(); }

std::vector<PixelRect> dim_bands(const PixelRect& canvas, const std::optional<PixelRect>& area) {
    if (!area) return {canvas};
    return core::subtract(canvas, *area);
}

}  // namespace brivanta::capture_window
