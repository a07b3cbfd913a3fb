#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <optional>

#include "annotation/style.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "long_clip/clip_view.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/app.hpp"

namespace brivanta::capture_window {

// Where the clipped long image goes; the program wires them.
struct LongClipEditorOutputs {
    std::function<core::Result<void>(const image::BgraImage&)> copy;
    std::function<core::Result<void>(const image::BgraImage&)> save;
    std::function<core::Result<void>(ui::App&, image::BgraImage)> pin;
    // Told once when the editor ends: true after a hand-over, false when the user left it to
    // keep capturing (Continue, Escape, closing the window).
    std::function<void(bool handed_over)> finished;
};

// Opens the clip editor over a long image: bands along the scroll axis are cut or kept and the
// edges trimmed without touching the image, then only the kept rows are copied, saved or pinned.
// The clip and the image's blank-gap positions are made before the window opens, so a refusal
// ("长图原始尺寸不能为空", a pixel buffer that does not match the size) opens nothing. `tools` is
// the capture toolbar's configuration, which the tools column offers.
core::Result<ui::WindowHandle> open_long_clip_editor(ui::App& app, image::BgraImage image, bool horizontal,
                                                     LongClipEditorOutputs outputs, toolbar::ToolbarConfig tools);

// What an open clip editor shows: its committed clip, its viewport, the chosen tool, the open
// palette and how many annotations its document holds (for the self-checks).
struct LongClipEditorProbe {
    long_clip::LongClip clip;
    long_clip::ClipViewport viewport;
    annotation::Tool tool = annotation::Tool::Crop;
    std::uint8_t open_popup = long_clip::kNoClipPopup;
    std::size_t annotations = 0;
    // Where the style controls stand (logical window pixels), the centres of the anchored
    // controls drawn last (the top bar's buttons, the style row's menus and swatches), the
    // working style, the styles of the document's objects and the history's depth; whether a
    // style popup is open.
    std::optional<core::RectF> style_bar;
    bool style_popup = false;
    std::map<std::string, core::PointF, std::less<>> controls;
    annotation::AnnotationStyle working_style;
    std::vector<annotation::AnnotationStyle> styles;
    std::size_t undo_steps = 0;
};
std::optional<LongClipEditorProbe> long_clip_editor_probe(ui::App& app, ui::WindowHandle editor);

// The window's placement on a display: 86 % of it, at most 1280 × 860, centred.
core::RectF long_clip_editor_bounds(const core::RectF& display);

}  // namespace brivanta::capture_window
