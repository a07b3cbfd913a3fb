#pragma once

#include "capture_view/capture_view.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The one road from a capture view to pixels for every finishing action: the output rectangle,
// the cached composed scene and the output image with or without the selection finish.
namespace brivanta::capture_view {

struct OutputImage {
    image::BgraImage image;
    PixelRect rect;
};

// The mask of the output: the editor's pending lasso, else the document's committed crop mask.
const annotation::LassoMask* output_mask(const CaptureView& view);

// The selection inside the canvas, cut to the mask's bounds widened to whole pixels.
core::Result<PixelRect> capture_output_rect(const CaptureView& view);

// Why output is not possible yet: the input method composing in the open text (or for a Text
// press), a LocalFill that cannot be completed. When it is possible, commits the editor's pending
// gesture and open text edit and drops a pending Text press. The error's text also goes to the
// status line (`ensure_output_ready`).
core::Result<void> output_readiness(CaptureView& view);
// Completes the LocalFill being drawn: its fill is computed over the committed objects and handed
// back to the editor, which may then commit it; a draft with nothing to fill is dropped without a
// history step. Nothing to do without one. The scene cache is rebuilt with the fill afterwards.
core::Result<void> compute_pending_local_fill(CaptureView& view);
bool ensure_output_ready(CaptureView& view);

// The frozen layers (and the captured pointer while it takes part) as the compositor sees them.
render::SceneSource capture_scene_source(const CaptureView& view);

// The cached scene, recomposed when the document or the source changed since it was built.
render::SharedScene current_capture_scene(CaptureView& view);

// One rectangle of a scene over the frozen layers, with the cursor overlay and the mask.
core::Result<OutputImage> render_selection_output(const render::SceneSource& source, const render::Scene& scene,
                                                  const PixelRect& rect, const annotation::LassoMask* mask);

// The finish an output wears: the plain one while a mask cuts it, else the view's own, clamped.
settings::SelectionFinishStyle output_finish_style(const CaptureView& view);

// Where a finished output image of `rect` (canvas pixels) lies on the desktop: the canvas origin
// plus the rectangle's corner, less the margin the finish adds on each side; saturating.
core::Point<std::int32_t> finish_output_origin(core::Point<std::int32_t> origin, const PixelRect& rect,
                                               settings::SelectionFinishStyle style);

// One rectangle of the current scene with the cursor overlay and the mask.
core::Result<OutputImage> render_capture_area(CaptureView& view, const PixelRect& rect);
// An output image with the output's finish (`output_finish_style`) applied.
core::Result<OutputImage> finish_output_image(const CaptureView& view, OutputImage output);

// The output image of the current selection.
core::Result<OutputImage> capture_output_image(CaptureView& view);
// The same with the selection finish (corners, shadow, border) applied; the plain finish while a
// mask is set.
core::Result<OutputImage> finished_capture_output_image(CaptureView& view);

}  // namespace brivanta::capture_view
