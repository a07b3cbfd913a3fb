#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "annotation/editor/editor.hpp"
#include "canvas/text_result/text_edit_overlay.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/scene.hpp"
#include "toolbar/text_input.hpp"
#include "ui/input.hpp"
#include "ui/render_image.hpp"

// The clip editor's annotations as pixels: the scene of the document's objects over the whole
// long image, the annotated picture of the part the window shows, the local fill completed
// over it, the typing into an open text, and the whole annotated image the outputs are cut from.
namespace brivanta::capture_window {

// The annotated pixels of `rect` (original image pixels), as the window paints them over its
// preview tiles.
struct LongClipMarks {
    image::PixelRect rect;
    ui::RenderImage picture;
};

class LongClipAnnotations {
public:
    LongClipAnnotations(std::shared_ptr<const image::BgraImage> source, annotation::AnnotationEditor& editor);

    // The annotated picture of what painting the objects changes inside `visible`; none without
    // objects there. Made again only when the editor or the visible part changed; a refusal of
    // the renderer is returned and the old picture dropped.
    core::Result<const std::optional<LongClipMarks>*> marks(const image::PixelRect& visible);

    // The LocalFill being drawn is filled from what lies under it (nothing without one).
    core::Result<void> complete_local_fill();

    // The whole long image with every committed object painted at its own pixel scale, made by
    // the returned job (which holds what it needs, so it may run away from the UI thread).
    std::function<core::Result<image::BgraImage>()> annotated_image_job();

    // The map's picture with the marks: `plain` (the whole image scaled down, as the map shows
    // it) with the document's objects drawn over it at that scale, made by the returned job away
    // from the UI thread; `plain` itself while there are no objects.
    std::function<core::Result<image::BgraImage>()> marked_map_job(std::shared_ptr<const image::BgraImage> plain);
    // The document's objects changed since the map's picture was last made.
    bool map_stale() const { return map_key_ != std::pair{editor_.change_counter, editor_.document.change_stamp}; }

    // A key while a text edit is open: caret, deletion and line keys and typed text edit it;
    // Enter and Escape finish it. Whether the key was taken.
    bool text_key(const ui::KeyDownEvent& key);

    // The caret and selection of the open text edit, in document pixels turned with the text
    // (`scale` device pixels per logical pixel); none without an open edit. The window adds
    // where the text is shown.
    std::optional<canvas::TextEditOverlay> text_overlay(float scale) const;
    // Where the caret was last drawn (logical window pixels), for the input method's candidates.
    void set_caret_box(std::optional<ui::Bounds> box) { *caret_box_ = box; }

    // The input method's way into the open text edit (composed text, its candidate window); none
    // without an open edit. The window hands it to its root element while an edit is open.
    std::shared_ptr<ui::TextInputHandler> input_handler();

private:
    void sync_text();

    const render::SharedScene& scene();

    std::shared_ptr<const image::BgraImage> source_;
    annotation::AnnotationEditor& editor_;
    render::SceneSource scene_source_;
    render::SharedScene scene_ = render::new_empty_scene();
    std::optional<std::pair<std::uint64_t, std::uint64_t>> scene_key_;  // change counter and stamp it was built at
    std::optional<LongClipMarks> marks_;
    std::optional<std::pair<std::pair<std::uint64_t, std::uint64_t>, image::PixelRect>> marks_key_;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> map_key_;
    std::shared_ptr<text_input::AnnotationTextInput> text_input_;
    std::shared_ptr<std::optional<ui::Bounds>> caret_box_ = std::make_shared<std::optional<ui::Bounds>>();
    std::shared_ptr<text_input::AnnotationInputBridge> input_bridge_;
    bool text_open_ = false;
};

}  // namespace brivanta::capture_window
