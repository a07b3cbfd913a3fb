#pragma once

#include <string_view>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "translate/block_layout.hpp"

// A translated block laid over its source text: a text annotation on an opaque box of the
// block's background, shrunk one point at a time until it fits the block.
namespace brivanta::translate {

struct FittedBlockText {
    annotation::AnnotationObject annotation;
    // Even at the smallest size the text did not fit: the box was made taller.
    bool overflow = false;
};

inline constexpr float kSmallestFittedFontSize = 9.0F;
inline constexpr float kLargestFittedFontSize = 160.0F;

// Colours are 0x00RRGGBB. Fails only with the text layout's error.
core::Result<FittedBlockText> fit_block_text(const ImageTextBlock& block, std::string_view translation,
                                             std::uint32_t background, std::uint32_t text_colour);

}  // namespace brivanta::translate
