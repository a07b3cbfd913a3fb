/*
 * Turns the selected area of a capture into an image for output. A caller first settles unfinished
 * edits through the readiness functions, because the image functions do not call them; after that
 * the output rectangle is chosen, its pixels are taken from the window's composition or rendered
 * anew, and the finish is applied last. The scene cached in the view is shared by these steps and
 * rebuilt when its stamps no longer match.
 */
#include "capture_view/capture_output.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "annotation/editor/render_list.hpp"
#include "capture_view/editor_output_readiness.hpp"
#include "capture_view/capture_text_press.hpp"
#include "capture_view/style_persistence.hpp"
#include "render/crop_mask.hpp"
#include "render/raster.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "selection_finish/rendering.hpp"
#include "selection_finish/style.hpp"

namespace brivanta::capture_view {

namespace {

core::Error output_error(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

}  // namespace

// The editor's current lasso result wins over the crop mask stored in the document; null means a
// plain rectangle. The pointer leads into the editor's state, so don't keep it across an edit.
const annotation::LassoMask* output_mask(const CaptureView& view) {
    if (view.editing.editor().lasso_result) return &*view.editing.editor().lasso_result;
    if (view.editing.editor().document.crop_mask) return &*view.editing.editor().document.crop_mask;
    return nullptr;
}

// With a mask the rectangle comes from the mask and the selection together, and a mask that misses
// the selection is an error rather than an empty image.
core::Result<PixelRect> capture_output_rect(const CaptureView& view) {
    const auto area = selection_rect(view);
    if (!area) return output_error("请先选择截图范围", "Select a capture area first");
    const auto* mask = output_mask(view);
    if (!mask) return *area;
    const auto rect = render::mask_output_rect(*mask, *area);
    if (!rect) return output_error("套索与选区没有交集", "The lasso does not overlap the selection");
    return *rect;
}

// The order matters: the composition check comes before anything is changed, and a failed fill
// returns with the text press and the open text edit untouched.
core::Result<void> output_readiness(CaptureView& view) {
    // Committing the text now would leave the characters still being composed out of it.
    if (view.input_holds.composing() && (view.editing.editor().text_edit || view.pointer.text_press())) {
        return output_error("请先完成输入法组合文字", "Finish the IME composition first");
    }
    BRIVANTA_TRY_VOID(compute_pending_local_fill(view));
    // A Text press waiting for its release would open an edit on an output already made.
    if (view.pointer.text_press()) capture_view_cancel_transient(view);
    BRIVANTA_TRY_VOID(commit_editor_for_output(view.editing.writable_editor()));
    reset_text_caret(view);
    return core::ok();
}

core::Result<void> compute_pending_local_fill(CaptureView& view) {
    if (!annotation::editor_pending_local_fill(view.editing.editor())) return core::ok();
    BRIVANTA_TRY(auto filled, complete_editor_local_fill(view.editing.writable_editor(), capture_scene_source(view), view.scene.scene()));
    // The fill makes the cached scene stale even when it hands back no scene to rebase on.
    view.scene.invalidate();
    if (filled) view.scene.rebase(std::move(*filled));
    return core::ok();
}

bool ensure_output_ready(CaptureView& view) {
    auto ready = output_readiness(view);
    if (ready) return true;
    set_status(view, ready.error().message());
    return false;
}

// The pointer image is appended to a copy, so repeated calls don't pile it up in the frozen
// source.
render::SceneSource capture_scene_source(const CaptureView& view) {
    render::SceneSource source = view.frozen.source();
    // The captured pointer was composed when it was taken: its pixels replace the desktop's.
    if (view.frozen.include_cursor() && view.frozen.cursor_overlay() && view.frozen.cursor_overlay()->image) {
        source.images.push_back({view.frozen.cursor_overlay()->image, view.frozen.cursor_overlay()->rect});
    }
    return source;
}

render::SharedScene current_capture_scene(CaptureView& view) {
    // Either counter moving alone gives another stamp: change_stamp 5 with change_counter 3 gives
    // 5 ^ 6 = 3, with change_counter 4 it gives 5 ^ 8 = 13.
    const std::uint64_t document_stamp = view.editing.editor().document.change_stamp ^ (view.editing.editor().change_counter << 1);
    if (!view.scene.fresh(document_stamp, view.frozen.source_stamp())) {
        const auto objects = annotation::editor_render_objects(view.editing.editor());
        const auto& base = view.scene.scene();
        view.scene.store(render::build_scene(base ? base : render::new_empty_scene(), objects, capture_scene_source(view)),
                         document_stamp, view.frozen.source_stamp());
        // Reported on a rebuild only; the failures stay in the cached scene, where they make
        // render_selection_output refuse it.
        const auto& failures = view.scene.scene()->failures;
        if (!failures.empty()) view.output.set_status_message(failures.front().second);
    }
    return view.scene.scene();
}

core::Result<OutputImage> render_selection_output(const render::SceneSource& source, const render::Scene& scene,
                                                  const PixelRect& rect, const annotation::LassoMask* mask) {
    if (!scene.failures.empty()) return scene_problems(scene);
    if (!core::fits_within(rect, source.canvas.width, source.canvas.height)) {
        return core::Error::bad_input({"裁剪范围超出原图", "The crop lies outside the image"});
    }
    BRIVANTA_TRY(auto image, render::render_region_direct(scene, source, rect));
    if (mask) render::apply_crop_mask(*mask, image, rect);
    return OutputImage{std::move(image), rect};
}

// A masked output gets the plain finish whatever style is set.
settings::SelectionFinishStyle output_finish_style(const CaptureView& view) {
    if (output_mask(view)) return selection_finish::kPlainFinish;
    auto style = view.output.finish_style();
    return selection_finish::copy_clamped_selection_finish_style(style);
}

// Moves the origin to the area's corner and then back by the finish margins, so pass the style the
// image was finished with.
core::Point<std::int32_t> finish_output_origin(core::Point<std::int32_t> origin, const PixelRect& rect,
                                               settings::SelectionFinishStyle style) {
    const auto margin = selection_finish::compute_selection_finish_margins(style);
    // Adds in 64 bits and clamps, since offsets are unsigned and the sum can leave the 32-bit
    // range: base -1920, offset 100 and margin 20 give -1840, while base 0 with offset 3000000000
    // stops at 2147483647.
    const auto place = [](std::int32_t base, std::uint32_t offset, std::uint32_t less) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(std::clamp(std::int64_t{base} + offset - less, lo, hi));
    };
    return {place(origin.x, rect.x, margin.left), place(origin.y, rect.y, margin.top)};
}

namespace {

// The area cut from the window's composition when that was composed from these very layers over
// this source; none otherwise.
std::optional<image::BgraImage> composed_area(const CaptureView& view, const render::Scene& scene,
                                              const render::SceneSource& source, const PixelRect& rect) {
    // The intersection test demands that the frame covers the whole area: on a canvas from 0 to
    // 100, an area at x 90 of width 20 shrinks to 10 and is turned down. The copied pixels carry
    // no crop mask yet.
    const auto& frame = view.scene.composed_frame();
    if (!frame || !frame->pixels || !frame->scene || !scene.failures.empty() ||
        !render::scene_layers_equal(frame->scene->layers, scene.layers) ||
        !render::scene_sources_equal(frame->source, source) || core::intersect(rect, frame->canvas) != rect)
        return std::nullopt;
    return render::copy_canvas_region(*frame->pixels, frame->canvas, rect);
}

}  // namespace

core::Result<OutputImage> render_capture_area(CaptureView& view, const PixelRect& rect) {
    // Both paths apply the mask exactly once: render_selection_output does it itself, the copied
    // area gets it here.
    const auto scene = current_capture_scene(view);
    const auto source = capture_scene_source(view);
    auto composed = composed_area(view, *scene, source, rect);
    if (!composed) return render_selection_output(source, *scene, rect, output_mask(view));
    if (const auto* mask = output_mask(view)) render::apply_crop_mask(*mask, *composed, rect);
    return OutputImage{std::move(*composed), rect};
}

// The rectangle is passed on unchanged: it still names the captured area, not the bounds of the
// finished image.
core::Result<OutputImage> finish_output_image(const CaptureView& view, OutputImage output) {
    auto style = output_finish_style(view);
    BRIVANTA_TRY(auto finished, selection_finish::apply_selection_finish(style, std::move(output.image)));
    return OutputImage{std::move(finished), output.rect};
}

core::Result<OutputImage> capture_output_image(CaptureView& view) {
    // Every output (copy, save, quick save, pin hand-over) remembers the styles it was made with.
    persist_tool_styles(view);
    BRIVANTA_TRY(const auto rect, capture_output_rect(view));
    return render_capture_area(view, rect);
}

core::Result<OutputImage> finished_capture_output_image(CaptureView& view) {
    BRIVANTA_TRY(auto output, capture_output_image(view));
    return finish_output_image(view, std::move(output));
}

}  // namespace brivanta::capture_view
