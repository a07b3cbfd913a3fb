#include "pin_window/pin_ocr_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "canvas/text_result/text_layer_paint.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_retry_intent.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_text_tools.hpp"
#include "pin_window/pin_view.hpp"
#include "toolbar/theme.hpp"
#include "ui/painter.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::int64_t kSweepPeriodNs = 1'600'000'000;
constexpr ui::Rgba kSelectionFill{0x60, 0x9D, 0xFF, 0x55};
constexpr std::uint32_t kSweepColour = 0x609DFF;
// The sweep is drawn again this often while a recognition runs (milliseconds).
constexpr int kSweepFrameMs = 33;

ui::Element full_canvas(ui::CanvasPaint paint) {
    return ui::canvas(std::move(paint)).absolute().left(0).top(0).w(ui::Length::full()).h(ui::Length::full());
}

std::vector<ocr::TextLayerQuad> to_view(const std::vector<ocr::TextLayerQuad>& quads, const PinImageTransform& transform) {
    std::vector<ocr::TextLayerQuad> mapped;
    for (const auto& quad : quads) {
        ocr::TextLayerQuad m{};
        for (std::size_t i = 0; i < 4; ++i) {
            const ui::Point p = transform.to_view(quad[i].x, quad[i].y);
            m[i] = {p.x, p.y};
        }
        mapped.push_back(m);
    }
    return mapped;
}

// The keyboard may move the selection: the conditions under which the caret shows.
bool keyboard_gate(const PinView& view, const ui::Window& window) {
    const auto& ocr = view.ocr();
    if (!pin_keyboard_may_select(view, window) || !ocr.text().keyboard() || !ocr.text().range()) return false;
    return std::min(ocr.text().keyboard()->anchor, ocr.text().keyboard()->focus) == ocr.text().range()->start &&
           std::max(ocr.text().keyboard()->anchor, ocr.text().keyboard()->focus) == ocr.text().range()->end;
}

ui::Element selection_canvas(std::vector<ocr::TextLayerQuad> quads, std::optional<ocr::TextLayerQuad> caret, const PinImageTransform& transform,
                             bool light) {
    const ui::Rgba caret_outline = ui::rgb(light ? 0xFAFCFE : 0x1D222A);
    const ui::Rgba caret_ink = ui::rgb(light ? 0x126D4E : 0x40CE9D);
    return full_canvas([quads = std::move(quads), caret, transform, caret_outline, caret_ink](const ui::Bounds&,
                                                                                              ui::Painter& painter) {
        std::vector<canvas::Quad> fills(quads.begin(), quads.end());
        canvas::paint_text_quads({{std::move(fills), kSelectionFill}}, transform.device, transform.scale_factor, painter);
        if (!caret) return;
        const ui::Point top = transform.to_view((*caret)[0].x, (*caret)[0].y);
        const ui::Point bottom = transform.to_view((*caret)[3].x, (*caret)[3].y);
        ui::Path line;
        line.move_to(top).line_to(bottom);
        painter.stroke_path(line, caret_outline, 3.5f);
        painter.stroke_path(line, caret_ink, 1.5f);
    });
}

// The tools beside the selection, when the selection can be acted on and there is room.
std::optional<ui::Element> selection_tools(PinView& view, ui::Window& window, const PinOcrResult& installed,
                                           const PinImageTransform& transform) {
    const auto& ocr = view.ocr();
    if (!ocr.text().tools_shown() || !ocr.text().on() || !installed.layer || !ocr.text().range() || pin_is_busy(view)) {
        return std::nullopt;
    }
    const auto range = checked_text_selection_range(*installed.layer, *ocr.text().range());
    if (!range || range->start == range->end) return std::nullopt;
    const auto client = window.physical_bounds();
    const float s = transform.scale_factor;
    const platform::PhysicalRect work = work_area_at(client.x, client.y);
    const ui::Size viewport = window.viewport_size();
    const double left = std::max(0.0, (work.x - client.x) / static_cast<double>(s));
    const double top = std::max(0.0, (work.y - client.y) / static_cast<double>(s));
    const double right = std::min<double>(viewport.width, (work.x + work.width - client.x) / static_cast<double>(s));
    const double bottom = std::min<double>(viewport.height, (work.y + work.height - client.y) / static_cast<double>(s));
    if (right <= left || bottom <= top) return std::nullopt;
    const auto quads = to_view(selected_text_quads(*installed.layer, *range), transform);
    // The annotation toolbar's rectangle in view coordinates, when it is shown.
    std::optional<ViewRect> avoid;
    if (const auto toolbar = view.chrome() ? view.chrome()->toolbar_window() : std::nullopt) {
        if (const auto rect = visible_window_rect(*toolbar)) {
            avoid = screen_rect_to_view_rect(rect->x, rect->y, static_cast<std::uint32_t>(std::max(rect->width, 0)),
                                             static_cast<std::uint32_t>(std::max(rect->height, 0)), client.x, client.y, s);
        }
    }
    const auto placement = place_selection_action_bar(quads, {left, top, right - left, bottom - top}, avoid);
    if (!placement) return std::nullopt;
    SelectedTextToolsLook look;
    look.light = theme::theme_is_light(view.app());
    look.chosen_colour = ocr.panels().mark_colour();
    look.can_mark = pin_find_marking_allowed(view);
    if (const PinAnnotationLayer* layer = view.annotations().layer()) {
        look.annotation_colour = layer->editor.working_style.color & 0xFFFFFFu;
    }
    std::weak_ptr<PinView> weak = view.weak_from_this();
    return pin_selected_text_tools(*placement, look, [weak](PinAction action) {
        if (auto live = weak.lock()) live->run_action(action);
    });
}

// The image rectangle round the quads of a range, when they lie inside the image.
std::optional<core::RectF> range_area(const ocr::OcrTextLayer& layer, ocr::TextLayerRange range, const image::BgraImage& frame) {
    const auto quads = selected_text_quads(layer, range);
    if (quads.empty()) return std::nullopt;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& quad : quads) {
        for (const auto& p : quad) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    if (x0 < 0 || y0 < 0 || x1 > static_cast<float>(frame.width) || y1 > static_cast<float>(frame.height)) return std::nullopt;
    return core::RectF{x0, y0, x1 - x0, y1 - y0};
}

// The sweep over what is being recognised: the selection when there is one, else the image; while
// a line retry runs, its line.
std::optional<ui::Element> recognition_sweep(PinView& view, ui::Window& window, const PinImageTransform& transform) {
    const auto& ocr = view.ocr();
    if (!window.is_active()) return std::nullopt;
    const auto& frame = *view.current_frame();
    core::RectF target{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
    std::optional<std::chrono::steady_clock::time_point> start;
    const auto* retry = ocr.panels().retry();
    const auto& installed = ocr.result().installed();
    if (ocr.job().task() && ocr.job().progress_start()) {
        start = ocr.job().progress_start();
        if (installed && installed->layer && ocr.text().range()) {
            if (const auto area = range_area(*installed->layer, *ocr.text().range(), frame)) target = *area;
        }
    } else if (retry && retry->started && retry->running_range && retry->slot.running && installed && installed->layer &&
               pin_local_retry_is_current(view)) {
        const auto area = range_area(*installed->layer, *retry->running_range, frame);
        if (!area) return std::nullopt;
        start = retry->started;
        target = *area;
    }
    if (!start) return std::nullopt;
    const ui::Point a = transform.to_view(target.x, target.y);
    const ui::Point b = transform.to_view(target.x + target.width, target.y + target.height);
    const ui::Size viewport = window.viewport_size();
    const float x0 = std::max(0.0f, a.x), y0 = std::max(0.0f, a.y);
    const float x1 = std::min(viewport.width, b.x), y1 = std::min(viewport.height, b.y);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || x1 <= x0 || y1 <= y0) {
        return std::nullopt;
    }
    const auto elapsed = std::chrono::steady_clock::now() - *start;
    const SweepBand band = recognition_sweep_band(y1 - y0, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
    // The next frame of the sweep; the timer goes with the sweep when it is no longer drawn.
    const ui::WindowHandle handle = window.handle();
    ui::App& app = view.app();
    window.element_state<std::shared_ptr<ui::Task>>("pin-ocr-progress") =
        std::make_shared<ui::Task>(ui::timer_once(kSweepFrameMs, [handle, &app] {
            if (auto* w = app.window(handle)) w->refresh();
        }));
    const ui::Rgba ink{static_cast<std::uint8_t>(kSweepColour >> 16), static_cast<std::uint8_t>(kSweepColour >> 8),
                       static_cast<std::uint8_t>(kSweepColour), band.alpha};
    const ui::Bounds area{{x0, y0}, {x1 - x0, y1 - y0}};
    const ui::Bounds strip{{x0, static_cast<float>(y0 + band.offset)}, {x1 - x0, static_cast<float>(band.height)}};
    return full_canvas([area, strip, ink](const ui::Bounds&, ui::Painter& painter) {
               ui::Path outline;
               outline.move_to(area.origin)
                   .line_to({area.right(), area.top()})
                   .line_to({area.right(), area.bottom()})
                   .line_to({area.left(), area.bottom()})
                   .close();
               painter.stroke_path(outline, ink, 1.0f);
               painter.paint_quad(strip, ink);
           })
        .id_as("pin-ocr-progress");
}

} // namespace

SweepBand recognition_sweep_band(double height, std::chrono::nanoseconds elapsed) {
    const std::int64_t ns = ((elapsed.count() % kSweepPeriodNs) + kSweepPeriodNs) % kSweepPeriodNs;
    const double p = static_cast<double>(ns) / 1.6e9;
    const double q = p <= 0.5 ? 2 * p : 2 * (1 - p);
    const double e = (3 - 2 * q) * q * q;
    const double band = std::min(std::clamp(0.12 * height, 6.0, 38.0), height);
    const auto alpha = static_cast<std::uint8_t>(72 + std::min(255.0, std::max(0.0, 36 * e)));
    return {(height - band) * e, band, alpha};
}

std::vector<ui::Element> pin_ocr_overlays(PinView& view, ui::Window& window) {
    std::vector<ui::Element> overlays;
    const PinImageTransform transform = pin_image_transform(view, window);
    const PinOcrResult* installed = view.ocr().current_result(pin_ocr_content_signature(view));
    const auto& ocr = view.ocr();
    if (installed && installed->layer && ocr.text().on() && ocr.text().range()) {
        std::optional<ocr::TextLayerQuad> caret;
        if (keyboard_gate(view, window)) caret = ocr::text_layer_caret_quad(*installed->layer, ocr.text().keyboard()->focus);
        auto quads = selected_text_quads(*installed->layer, *ocr.text().range());
        const bool painted = !quads.empty();
        overlays.push_back(selection_canvas(std::move(quads), caret, transform, theme::theme_is_light(view.app())));
        // The line retry's start runs only while the highlight still looks as it did at its click.
        if (painted) update_pin_retry_anchor(view, window, *ocr.text().range());
    }
    if (installed) {
        if (auto tools = selection_tools(view, window, *installed, transform)) overlays.push_back(std::move(*tools));
    }
    if (auto sweep = recognition_sweep(view, window, transform)) overlays.push_back(std::move(*sweep));
    return overlays;
}

} // namespace brivanta::pin_window
