#pragma once

#include <optional>

#include "annotation/editor/editor.hpp"
#include "annotation/tool.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "capture_view/capture_view.hpp"
#include "selection_finish/style.hpp"

// A prepared editing state handed over with a picture (a pin's drawing): taken into a fresh image
// editor view, which keeps its own tool presets and starts with the tool the opener asked for.
namespace brivanta::capture_window {

struct ImageEditorSeed {
    annotation::AnnotationEditor editor;
    settings::SelectionFinishStyle finish;
};

// The preset a finish's switches stand for: shadow and border Window, shadow alone Card, border
// alone Stroke, corners alone Round, none Raw.
selection_finish::SelectionFinishPreset seed_finish_preset(const settings::SelectionFinishStyle& style);

// `style` as the view's finish: a radius, blur, opacity or thickness that is not a finite number
// keeps the view's value, then the whole is clamped.
settings::SelectionFinishStyle merged_finish_style(const settings::SelectionFinishStyle& current,
                                                   const settings::SelectionFinishStyle& style);

// A drawing handed over with its picture was made for exactly that picture: the picture 1 to
// 65535 a side and at most 32,000,000 pixels ("文字贴图尺寸无效"), of the drawing's canvas size
// with a buffer of four bytes a pixel ("贴图编辑来源与完整内容文档尺寸不匹配").
core::Result<void> check_image_editor_seed(const image::BgraImage& image, const ImageEditorSeed& seed);

// Takes the seed into a fresh view: the view's tool styles over the seed's remembered ones (entry
// by entry), the seed's document and history in place of the view's, the seed's finish with its
// preset; a seed without one only sets the tool. The editor shows the view's whole-image area and
// starts with `tool`.
void apply_image_editor_seed(capture_view::CaptureView& view, std::optional<ImageEditorSeed> seed,
                             annotation::Tool tool);

}  // namespace brivanta::capture_window
