#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotation/lasso_mask.hpp"
#include "canvas/canvas_units.hpp"
#include "image/pixel_rect.hpp"
#include "settings/selection_style_store.hpp"
#include "ui/element.hpp"

// The layers added after the radius handles: the selection's size label in the image editor, the
// lasso crop layer and the smart-mosaic candidate regions.
namespace brivanta::canvas {

// "w × h · (X, Y)", then " · 输出 W × H" when the finish output's size differs.
std::string selection_label_text(const image::PixelRect& selection, std::int32_t desktop_x, std::int32_t desktop_y,
                                 const std::optional<settings::SelectionFinishStyle>& style);

struct SelectionLabelInput {
    image::PixelRect selection{};
    ImageTransform transform{};
    float scale_factor = 1;
    ui::Point layer_origin{};  // logical
    ui::Size window{};         // logical
    std::string text{};
    CanvasPalette palette{};
};
// The label's box in the piece (logical): above the selection when it fits, else below, else none.
std::optional<ui::Bounds> selection_label_bounds(const SelectionLabelInput& input);
std::optional<ui::Element> selection_label(const SelectionLabelInput& input);

struct LassoLayerInput {
    image::PixelRect selection{};
    float ratio = 1;
    std::vector<core::PointF> path{};                       // document pixels
    std::optional<annotation::LassoMask> mask{};            // the committed or whole-pin mask
    bool drawing = false;                                   // a lasso is being drawn
};
// Darkens the selection outside a committed mask and strokes the lasso path.
ui::Element lasso_crop_layer(const LassoLayerInput& input);

struct SmartMosaicInput {
    float ratio = 1;
    std::vector<core::RectF> regions{};          // detected text regions, image pixels
    std::vector<core::RectF> redactions{};       // redaction regions already in the document
    float tolerance = 0;
    core::PointF pointer{};                      // image pixels
    std::optional<core::RectF> drag{};           // a manual region being dragged
    bool detecting = false;                      // the detection job runs
    std::optional<image::PixelRect> selection{};
    CanvasPalette palette{};
};
// Outline colours: applied green, under the pointer amber, else blue.
ui::Rgba smart_mosaic_region_colour(const SmartMosaicInput& input, std::size_t index);
ui::Element smart_mosaic_candidates(const SmartMosaicInput& input);

}  // namespace brivanta::canvas
