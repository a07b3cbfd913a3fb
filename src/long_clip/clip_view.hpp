#pragma once

#include <optional>

#include "annotation/editor/editor.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "long_clip/clip_edit_state.hpp"
#include "long_clip/clip_projection.hpp"

// The clip editor's view of a long image without its window: the annotation editor whose
// document holds the committed clip, the clip editing state, the viewport and the window's size.
// Window positions are device pixels; the window size is logical pixels with its scale factor.
namespace brivanta::long_clip {

// Clipped point p is drawn at offset + p × zoom.
struct ClipViewport {
    float offset_x = 0;
    float offset_y = 0;
    float zoom = 1;
    bool fitted = false;  // at the fitted zoom, until the user zooms or scrolls
};

struct ClipWindowSize {
    float width = 1;
    float height = 1;
    float scale = 1;
};

struct LongClipView {
    annotation::AnnotationEditor editor;
    LongClipEditState state;
    ClipViewport viewport;
    ClipWindowSize window;
    // The last refusal or notice, shown in the status bar until the next edit.
    std::optional<core::BilingualText> status;
};

// A view over `image` (its size and axis) with a fresh clip and the image's blank-snap positions.
core::Result<LongClipView> open_long_clip_view(const image::BgraImage& image, bool horizontal);

// The pending clip while an edge is dragged, else the committed one.
const LongClip* shown_clip(const LongClipView& view);
std::optional<LongClipProjection> shown_projection(const LongClipView& view);
ClipViewTransform clip_view_transform(const LongClipView& view);

// Keeps the view's state in step with the committed clip (expanded cuts, selected cut).
void sync_clip_state(LongClipView& view);
void set_clip_window(LongClipView& view, ClipWindowSize size);

// The canvas region of the chrome, device pixels; none without a shown clip.
std::optional<core::RectF> clip_viewport_rect(const LongClipView& view);
// A window point on the original image, clamped into the clipped image; a point on a seam goes
// to the end of its cut.
std::optional<core::PointF> clip_window_to_original_point(const LongClipView& view, float x, float y);
std::optional<core::PointF> clip_view_center_original_point(const LongClipView& view);
// Where an original along position lies along the window; none outside the image.
std::optional<float> clip_original_to_window_axis(const LongClipProjection& projection, const ClipViewport& viewport,
                                                  float along);
// After a change of the shown clip or its expanded cuts: the original point stays where it was
// on screen under `before`, the projection valid before the change.
void keep_clip_anchor(LongClipView& view, const LongClipProjection& before, float x, float y);
// The clipped image across the whole viewport, never enlarged.
void fit_long_clip_view(LongClipView& view);
// The zoom the fit would set, and whether the view is there (within 0.2 %).
bool clip_view_is_fitted(const LongClipView& view);

}  // namespace brivanta::long_clip
