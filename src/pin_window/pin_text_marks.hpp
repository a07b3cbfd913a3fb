#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/bilingual_text.hpp"
#include "ocr/marks/text_mark_kind.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// Text marks on a pin: highlights and lines over recognised text become objects of the pin's
// annotation layer, one undoable step per action. The pin then shows other content than it
// recognised, so the recognition result goes with the next check.
namespace brivanta::pin_window {

class PinView;

// The chosen mark colour of the pin, else amber for highlights, else the annotation colour
// (0xFF4B5C before the pin has a layer).
std::uint32_t pin_find_mark_colour(const PinView& view, ocr::TextMarkKind kind);

// Marks the quads (image pixels of the pin's shown frame) with `kind` as one step; the error text
// when the layer or the marks cannot be made. On success the status says "标记已应用；可继续选字，
// Ctrl+Z 撤销".
std::optional<core::BilingualText> apply_pin_text_marks(PinView& view, ui::Window& window, ocr::TextMarkKind kind,
                                                        std::span<const ocr::OcrQuad> quads);

}  // namespace brivanta::pin_window
