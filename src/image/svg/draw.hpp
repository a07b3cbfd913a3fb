#pragma once

#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/svg/document.hpp"
#include "image/svg/rasterizer.hpp"
#include "image/svg/render_budget.hpp"

typedef struct _cairo cairo_t;

namespace brivanta::image {

// The drawing's size in user units and how its viewBox maps onto it.
struct SvgDocumentSize {
    double width = 0;
    double height = 0;
    bool has_view_box = false;
    double view_x = 0, view_y = 0, view_width = 0, view_height = 0;
};

// From the root's width, height and viewBox; without either size, the viewBox's or 100 × 100.
SvgDocumentSize svg_document_size(const SvgCheckedDocument& document);

// What drawing the document will cost and the raster box of each translucent group's layer, in
// the order the drawing opens them; measured once under the output transform without painting.
struct SvgRenderPlan {
    std::vector<SvgDeviceBox> layers;
    std::uint64_t layer_bytes = 0;
};

// Walks the drawing on `cr` (any surface: nothing is painted) whose transform is the output
// transform. Refuses (budget error) more than 16,384 drawn elements, 262,144 path segments,
// coordinates beyond 1,000,000 pixels or layers past the sum; checks the cancel flag at each
// element.
core::Result<SvgRenderPlan> plan_svg_render(const SvgCheckedDocument& document, const SvgDocumentSize& size,
                                            const SvgRasterFit& fit, cairo_t* cr, const core::CancelToken& cancel);

// Draws the checked document with cairo's current transform as the output transform: shapes and
// paths, groups with opacity (each on its planned layer), use and symbol references, linear and
// radial gradients and clip paths, with presentation attributes and style attributes.
core::Result<void> draw_svg_document(const SvgCheckedDocument& document, const SvgDocumentSize& size,
                                     const SvgRenderPlan& plan, cairo_t* cr, const core::CancelToken& cancel);

} // namespace brivanta::image
