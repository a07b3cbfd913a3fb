#pragma once

#include <span>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "ocr/text_layer.hpp"

// The selectable text of a text pin: its text objects as laid out on the canvas, in the same text
// layer recognised text uses, so selecting, the keys and copying work alike on both.
namespace brivanta::pin_window {

// The text objects' texts in document order, joined by line feeds, each laid-out line placed
// where the canvas draws it (turned with its object). Objects of other tools are skipped.
core::Result<ocr::OcrTextLayer> text_pin_text_layer(std::span<const annotation::AnnotationObject> objects);

}  // namespace brivanta::pin_window
