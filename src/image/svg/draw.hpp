#pragma once

#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/svg/document.hpp"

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

// Draws the checked document with cairo's current transform as the output transform: shapes and
// paths, groups with opacity, use and symbol references, linear and radial gradients and clip
// paths, with presentation attributes and style attributes.
core::Result<void> draw_svg_document(const SvgCheckedDocument& document, const SvgDocumentSize& size, cairo_t* cr,
                                     const core::CancelToken& cancel);

} // namespace brivanta::image
