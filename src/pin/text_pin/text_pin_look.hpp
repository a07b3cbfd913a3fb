#pragma once

#include <cstdint>

#include "annotation/document.hpp"

// Text pins follow the window's look: on the dark canvas the default text colour is shown light.
// What is stored always holds the light look's colour, so a pin reads the same in either look.
namespace brivanta::pin {

inline constexpr std::uint32_t kStoredTextColour = 0x20252B;
inline constexpr std::uint32_t kDarkTextColour = 0xD9E2E9;

// A text object whose colour follows the look: plain text, or rich text without a card fill (a
// card keeps its own colours).
bool is_look_coloured(const annotation::AnnotationObject& object);

// Every look-coloured text object of the document, current or kept by a step (batches at any
// depth), that has the colour `from` takes `to`.
void recolour_look_text(annotation::AnnotationDocument& document, std::uint32_t from, std::uint32_t to);

// The document as a look shows it (stored colours → dark ones in the dark look) and back.
void text_pin_document_for_look(annotation::AnnotationDocument& document, bool light);
void text_pin_document_for_store(annotation::AnnotationDocument& document, bool light);

}  // namespace brivanta::pin
