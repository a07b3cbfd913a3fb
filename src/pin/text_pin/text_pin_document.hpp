#pragma once

#include <cstdint>
#include <span>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "core/error.hpp"
#include "pin/rich_text_conversion.hpp"
#include "pin/text_document.hpp"

// A text pin's stored document and the live canvas it stands for. A plain text pin (versions 1
// and 3) keeps its text objects one by one; a mixed one (version 2) keeps the whole vector
// document. Every stored value is outside data and is checked before anything is built.
namespace brivanta::pin {

// Tool Text, exactly two points, no fill or effect regions.
bool is_text_pin_object(const annotation::AnnotationObject& object);

// The stored form of a text object; refused for any other object and for values a stored text
// object may not hold.
core::Result<WireTextObject> text_object_from_annotation(const annotation::AnnotationObject& object);

// The live text object of a stored one (checked first); its fonts and its runs' go through the resolver.
core::Result<annotation::AnnotationObject> annotation_from_text_object(const WireTextObject& object,
                                                                      const FontNameResolver& resolve_font);

// The plain document of a canvas that holds only text objects, at least one: version 3 when any
// carries rich text, else 1. It keeps the current objects, not the steps that led to them.
core::Result<WireTextDocument> plain_text_pin_document(std::span<const annotation::AnnotationObject> objects,
                                                       std::uint32_t width, std::uint32_t height);

// Whether the document holds text objects alone, now and in every step of its history, and no
// crop mask or long clip: such a canvas is stored as a plain text pin, steps and all.
bool is_plain_text_pin_document(const annotation::AnnotationDocument& document);

// The plain document of such a canvas with its history. Over 240 KiB of compact JSON the oldest
// steps give way, as they do when a state the history reaches is over the text budget; with no
// step left the current content alone may take 480 KiB.
core::Result<WireTextDocument> plain_text_pin_document_with_history(const annotation::AnnotationDocument& document,
                                                                    std::uint32_t width, std::uint32_t height);

// Whether a stored text pin document may be kept: a plain one within its limits, a mixed one
// with nothing beside its vector document, of the document's size, at most 512 KiB of compact
// JSON, and restorable.
core::Result<void> check_stored_text_pin_document(const WireTextDocument& document);

// A mixed document within what a text pin stores: over 480 KiB of compact JSON the oldest steps
// of its vector document give way; with none left it is refused.
core::Result<void> fit_mixed_text_pin_document(WireTextDocument& document);

// The mixed document of a canvas that holds more than text: the editor's whole vector document,
// fitted to what a text pin stores.
core::Result<WireTextDocument> mixed_text_pin_document(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                       std::uint32_t height);

// The stored document of a text pin's canvas (its colours already the light look's): plain while
// the canvas and every step of its history hold text alone, else mixed. Either is refused unless
// the canvas is whole and idle: it starts at (0, 0) with the given size, its capture area covers
// it, and nothing is half done (no gesture or draft, no pending crop or lasso, no open text edit,
// no crop mask); a plain one also holds at most 64 objects and 64 KiB of text. A long clip is
// never stored: the user has to export an image first.
core::Result<WireTextDocument> snapshot_text_pin_document(const annotation::AnnotationEditor& editor,
                                                          std::uint32_t width, std::uint32_t height);

// The live document of a stored text pin, of any of the three versions: a plain one's current
// objects with their stored ids and steps (ids 1, 2, 3 … without a history), a mixed one's vector
// document with its history. Steps that overrun the rebuild's budget are dropped, the one
// farthest from the current content first.
core::Result<annotation::AnnotationDocument> restore_text_pin_document(const WireTextDocument& document,
                                                                      const FontNameResolver& resolve_font);

}  // namespace brivanta::pin
