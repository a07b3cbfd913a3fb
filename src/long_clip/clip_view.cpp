#include "long_clip/clip_view.hpp"

#include <algorithm>
#include <cmath>

#include "long_clip/blank_snap.hpp"
#include "long_clip/clip_chrome_layout.hpp"
#include "long_clip/long_clip_commands.hpp"

namespace brivanta::long_clip {
namespace {

std::optional<ClipViewTransform> fitted_transform(const LongClipView& view) {
    const auto projection = shown_projection(view);
    const auto area = clip_viewport_rect(view);
    if (!projection || !area) return std::nullopt;
    return fit_long_clip_transform(*projection, *area);
}

}  // namespace

core::Result<LongClipView> open_long_clip_view(const image::BgraImage& image, bool horizontal) {
    BRIVANTA_TRY(LongClip clip, new_long_clip(image.width, image.height, horizontal));
    BRIVANTA_TRY(std::vector<std::uint32_t> snaps, validate_blank_snap_image(image, horizontal));
    const annotation::EditorRect canvas{0, 0, image.width, image.height};
    LongClipView view{annotation::new_annotation_editor(canvas, canvas), {}, {}, {}, std::nullopt};
    BRIVANTA_TRY_VOID(init_document_long_clip(view.editor, std::move(clip)));
    view.state.blank_snap_positions = std::move(snaps);
    return view;
}

const LongClip* shown_clip(const LongClipView& view) {
    if (view.state.pending_clip) return &*view.state.pending_clip;
    return view.editor.document.long_clip ? &*view.editor.document.long_clip : nullptr;
}

std::optional<LongClipProjection> shown_projection(const LongClipView& view) {
    const LongClip* clip = shown_clip(view);
    if (!clip) return std::nullopt;
    return build_long_clip_projection(*clip, view.state.expanded_cuts);
}

ClipViewTransform clip_view_transform(const LongClipView& view) {
    return {view.viewport.offset_x, view.viewport.offset_y, view.viewport.zoom};
}

void sync_clip_state(LongClipView& view) {
    if (const auto& clip = view.editor.document.long_clip) forget_stale_cut_selection(view.state, *clip);
}

void set_clip_window(LongClipView& view, ClipWindowSize size) { view.window = size; }

std::optional<core::RectF> clip_viewport_rect(const LongClipView& view) {
    const LongClip* clip = shown_clip(view);
    if (!clip) return std::nullopt;
    const float s = view.window.scale;
    const core::RectF c = clip_chrome_layout(view.window.width, view.window.height, clip->horizontal, view.state.properties_open).canvas;
    return core::RectF{c.x * s, c.y * s, c.width * s, c.height * s};
}

std::optional<core::PointF> clip_window_to_original_point(const LongClipView& view, float x, float y) {
    const auto projection = shown_projection(view);
    if (!projection) return std::nullopt;
    const ClipViewport& v = view.viewport;
    const float cx = std::clamp((x - v.offset_x) / v.zoom, 0.0f, static_cast<float>(projection->projected_width));
    const float cy = std::clamp((y - v.offset_y) / v.zoom, 0.0f, static_cast<float>(projection->projected_height));
    if (!std::isfinite(cx) || !std::isfinite(cy)) return std::nullopt;
    return map_projected_point_to_original(*projection, cx, cy, true);
}

std::optional<core::PointF> clip_view_center_original_point(const LongClipView& view) {
    const auto rect = clip_viewport_rect(view);
    if (!rect) return std::nullopt;
    return clip_window_to_original_point(view, rect->x + rect->width / 2, rect->y + rect->height / 2);
}

std::optional<float> clip_original_to_window_axis(const LongClipProjection& p, const ClipViewport& v, float along) {
    const float length = static_cast<float>(p.horizontal ? p.original_width : p.original_height);
    if (!std::isfinite(along) || along < 0 || along > length) return std::nullopt;
    const float half = static_cast<float>(p.horizontal ? p.original_height : p.original_width) / 2;
    const auto projected = p.horizontal ? map_original_point_to_projected(p, along, half) : map_original_point_to_projected(p, half, along);
    if (!projected) return std::nullopt;
    return p.horizontal ? v.offset_x + projected->x * v.zoom : v.offset_y + projected->y * v.zoom;
}

void keep_clip_anchor(LongClipView& view, const LongClipProjection& before, float x, float y) {
    const auto now = shown_projection(view);
    if (!now || now->original_width != before.original_width || now->original_height != before.original_height ||
        now->horizontal != before.horizontal)
        return;
    if (!(x >= 0 && y >= 0 && x <= static_cast<float>(before.original_width) && y <= static_cast<float>(before.original_height)))
        return;
    const auto old_point = map_original_point_to_projected(before, x, y);
    const auto new_point = map_original_point_to_projected(*now, x, y);
    if (!old_point || !new_point) return;
    view.viewport.offset_x -= (new_point->x - old_point->x) * view.viewport.zoom;
    view.viewport.offset_y -= (new_point->y - old_point->y) * view.viewport.zoom;
    view.viewport.fitted = false;
}

void fit_long_clip_view(LongClipView& view) {
    const auto fit = fitted_transform(view);
    if (!fit) return;
    view.viewport = {fit->offset_x, fit->offset_y, fit->scale, true};
}

bool clip_view_is_fitted(const LongClipView& view) {
    const auto fit = fitted_transform(view);
    return fit && std::abs(view.viewport.zoom - fit->scale) <= 0.002f * fit->scale;
}

}  // namespace brivanta::long_clip
