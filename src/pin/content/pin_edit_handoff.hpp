#pragma once

#include <optional>

#include "annotation/editor/editor.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/raster_document.hpp"
#include "pin/rich_text_conversion.hpp"
#include "pin/workspace/wire_pin.hpp"

// Opening a copy of a raster pin in the image editor: the pin's full frame and its annotation
// document, checked against each other and loaded into the editor the image editor window shows.
namespace brivanta::pin {

// `check_pin_edit_source` first, then the document's own rules, then an editor over the frame's
// whole canvas (its area the document's crop) holding the document restored with its history.
// Any failure is the first error; no half-loaded editor comes back.
core::Result<annotation::AnnotationEditor> load_pin_edit_source(const image::BgraImage& frame,
                                                                const std::optional<WirePresentationStyle>& style,
                                                                const WireRasterDocument& document,
                                                                const FontNameResolver& resolve_font);

}  // namespace brivanta::pin
