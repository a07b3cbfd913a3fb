#pragma once

#include <cstdint>
#include <string>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// Plain text turned into the first content of a text pin: one text object on a canvas 700 pixels
// wide whose height follows the laid-out text.
namespace brivanta::pin {

struct InitialTextPin {
    annotation::AnnotationObject object;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The text (kept as given, white space included) laid out in the text pin's style; refused when
// it is blank, longer than 32 KiB or taller than the tallest canvas. A layout failure is passed on.
core::Result<InitialTextPin> text_pin_from_text(std::string text);

// Each side 1 to 65535 and at most 32,000,000 pixels.
core::Result<void> check_text_pin_size(std::uint32_t width, std::uint32_t height);

// The canvas a text pin's objects are drawn on: opaque white, or dark grey in the dark look.
core::Result<image::BgraImage> blank_text_pin_canvas(std::uint32_t width, std::uint32_t height, bool light);

}  // namespace brivanta::pin
