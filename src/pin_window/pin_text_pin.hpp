#pragma once

#include <cstdint>
#include <optional>

#include "core/error.hpp"
#include "pin/text_document.hpp"
#include "pin/text_pin/text_pin_source.hpp"
#include "pin_window/pin_opener.hpp"
#include "ui/app.hpp"

// Text pins in their window: opened from a text, put back from a stored document, their text
// kept selectable over the canvas, and their canvas turned into the document a record stores.
namespace brivanta::pin_window {

// The request of a text pin over a blank canvas of the document's size in the look (`light` or
// dark), with its objects on the annotation layer in the look's text colour; the caller fills in
// the place and the view settings.
core::Result<PinOpenRequest> text_pin_open_request(std::uint32_t width, std::uint32_t height,
                                                   annotation::AnnotationDocument document, bool light);

// A new text pin of `initial` in the app's look with its window's top-left at (x, y), sized to
// the monitor there as an image pin is.
core::Result<ui::WindowHandle> open_text_pin_at_point(ui::App& app, pin::InitialTextPin initial, std::int32_t x,
                                                      std::int32_t y);

// Makes the text pin's current text objects its selectable text, text selection on; nothing for
// any other pin. Runs after every change of the canvas, so the text never stands for an old one.
void install_text_pin_layer(PinView& view);

// The stored form of a text pin, in the light look's colours: its text objects with their history
// while the canvas and its history hold nothing else, else the whole vector document. None for a
// pin that is no text pin; the refusal for a canvas that cannot be stored now (an edit under way,
// over its budget), which is then never stored as a picture instead.
std::optional<core::Result<pin::WireTextDocument>> text_pin_document_of(const PinView& view);

}  // namespace brivanta::pin_window
