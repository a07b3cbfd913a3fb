#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "selection_finish/style.hpp"

// The selection finish drawn: anti-aliased rounded corners cut into the image, a shadow in a
// transparent margin and a border inside or outside the edge; the plan of the output size before
// any pixel is touched; and single layers of one output rectangle for on-screen previews. Straight
// alpha throughout: colours are never premultiplied, and blending uses the integer over rule.
namespace brivanta::selection_finish {

using core::Result;
using Region = core::Rect<std::uint32_t>;

// Inputs and outputs hold at most this many pixels (256 MiB of BGRA).
inline constexpr std::uint64_t kMaxFinishPixels = 67'108'864;

struct SelectionFinishPlan {
    // Where the input lands in the output: at the left and top margins, in the input's size.
    Region content;
    Margins margins;
    RoundedContentShape shape;
    std::uint32_t output_width = 0;
    std::uint32_t output_height = 0;
};

Result<SelectionFinishPlan> plan_selection_finish_output(SelectionFinishStyle& style, std::uint32_t width,
                                                         std::uint32_t height);

// The framed image: the input buffer itself when only corners or an inside border apply, else a
// new, larger image. The input's further field travels to the output.
Result<image::BgraImage> apply_selection_finish(SelectionFinishStyle& style, image::BgraImage image);

// A transparent image of width × height carrying `extra`, checked as the plan checks sizes.
Result<image::BgraImage> new_selection_finish_canvas(std::uint32_t width, std::uint32_t height, std::uint64_t extra);

// Only the shadow and/or the border of `rectangle` of the planned output, over transparency; the
// content is not drawn.
Result<image::BgraImage> render_selection_finish_layer(SelectionFinishStyle& style, std::uint32_t content_width,
                                                       std::uint32_t content_height, const Region& rectangle,
                                                       bool with_shadow, bool with_border);
Result<image::BgraImage> render_selection_finish_shadow_layer(SelectionFinishStyle& style,
                                                              std::uint32_t content_width,
                                                              std::uint32_t content_height, const Region& rectangle);

// The shadow's strength 0..1 at a signed distance from the content edge: full under an outside
// border, then (1 + 2t)(1 − t)³ over the blur width beyond it; nothing inside the content.
double selection_finish_shadow_falloff(const SelectionFinishStyle& clamped, double distance);

// Paint into `target`, which holds exactly `rectangle` of the output. The shadow replaces pixels
// (the canvas is transparent before); the border is laid over them.
void paint_selection_finish_shadow(image::BgraImage& target, const SelectionFinishPlan& plan, const Region& rectangle,
                                   const SelectionFinishStyle& clamped);
void paint_selection_finish_border(image::BgraImage& target, const SelectionFinishPlan& plan, const Region& rectangle,
                                   const SelectionFinishStyle& clamped);

// An alpha from a coverage product: rounded half away from zero, limited to 0 … 255.
std::uint8_t round_alpha(double value);

// The straight-alpha over rule in integers: `source` (B, G, R, A) laid over `destination`.
void composite_straight_over(std::uint8_t* destination, const std::uint8_t* source);

}  // namespace brivanta::selection_finish
