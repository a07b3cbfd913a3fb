#include "capture_view/live_pin_handover.hpp"

#include "capture_view/capture_output.hpp"
#include "render/raster.hpp"

namespace brivanta::capture_view {

namespace {

// The frozen screens as one layered picture of the canvas, without the pointer or annotations.
render::LayeredSource frozen_layers(const CaptureView& view) {
    render::LayeredSource layers;
    for (const auto& layer : view.frozen.source().images) layers.images.push_back({layer.image, layer.rect.x, layer.rect.y});
    layers.width = canvas_width(view);
    layers.height = canvas_height(view);
    return layers;
}

core::DesktopRect global_area(const CaptureView& view, const PixelRect& area) {
    return {view.frozen.desktop_origin().x + static_cast<std::int32_t>(area.x), view.frozen.desktop_origin().y + static_cast<std::int32_t>(area.y),
            area.width, area.height};
}

}  // namespace

std::optional<LivePinSourceWindow> live_pin_source_at(const CaptureView& view, const PixelRect& area) {
    // The centre in global pixels; the window list is in global pixels and topmost first.
    const std::int64_t cx = std::int64_t{view.frozen.desktop_origin().x} + area.x + area.width / 2;
    const std::int64_t cy = std::int64_t{view.frozen.desktop_origin().y} + area.y + area.height / 2;
    for (const auto& window : view.session.window_list()) {
        const auto& r = window.rect;
        if (r.width <= 0 || r.height <= 0) continue;
        if (cx < r.x || cy < r.y || cx >= std::int64_t{r.x} + r.width || cy >= std::int64_t{r.y} + r.height) continue;
        return LivePinSourceWindow{static_cast<std::uint32_t>(window.id), window.pid, window.client_id,
                                   {r.x, r.y, static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height)}};
    }
    return std::nullopt;
}

void start_live_window_pin(CaptureView& view, const CaptureWindowIdentity& identity, CaptureHost& host) {
    // A pin's own editor or an opened image has no program window under it to mirror.
    if (!is_plain_desktop_capture(view)) return;
    if (view.jobs.recognising() || view.jobs.saving() || view.jobs.handing_over()) return;
    if (!ensure_output_ready(view)) return;
    const auto area = capture_output_rect(view);
    if (!area) {
        set_status(view, area.error().message());
        return;
    }
    const auto source = live_pin_source_at(view, *area);
    if (!source) {
        // The notice says why the pin is a still one; a refusal of that pin replaces it.
        set_status(view, {"选区未匹配到源窗口，已转普通贴图", "No source window; creating a static pin"});
        hand_capture_to_pin(view, identity, host);
        return;
    }
    auto frozen = render::compose_source_region(frozen_layers(view), *area);
    if (!frozen) {
        set_status(view, frozen.error().message());
        return;
    }
    if (auto opened = host.open_live_pin({*source, global_area(view, *area), std::move(*frozen)}); !opened) {
        const auto& reason = opened.error().message();
        set_status(view, {"实时贴图创建失败：" + reason.zh + "，截图已保留", "Live pin failed: " + reason.en + "; capture kept"});
        return;
    }
    if (view.session.lock()) view.session.lock()->release();
    view.session.close();
    host.close_window();
}

}  // namespace brivanta::capture_view
