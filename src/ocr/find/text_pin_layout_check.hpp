#pragma once

#include <cstdint>
#include <span>

#include "annotation/object.hpp"

// Whether a text pin's Text annotations can become its selectable text layer: 1 … 64 of them, at
// most 64 KiB of text, pairwise disjoint and all inside the pin image.
namespace brivanta::ocr {

struct PinImageRect {
    std::uint32_t x = 0, y = 0;
    std::int32_t width = 0, height = 0;
};

bool text_pin_annotations_fit(std::span<const annotation::AnnotationObject> objects, const PinImageRect& rect);

}  // namespace brivanta::ocr
