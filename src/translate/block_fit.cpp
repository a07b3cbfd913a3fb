/*
 * Turns a recognised block and its translation into a text annotation that covers the source text.
 * fit_block_text sets the style and the box once, then lays the text out repeatedly, lowering the
 * font size until fits accepts the layout or the smallest size is reached. The box keeps its width
 * throughout; only its bottom edge can move, and only at the end.
 */
#include "translate/block_fit.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/text/layout.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {
namespace {

// The box leaves this much around the block, so the background covers the source's edges.
constexpr float kInflate = 3.0F;
// A text on a background keeps this much of the width free for the background's padding.
constexpr float kBackgroundPadding = 8.0F;
// Tolerance in both directions, so that a fraction of a unit does not cost a whole font step.
constexpr float kSlack = 0.5F;

// Turns CR LF pairs and lone CRs into one line feed each: "a\r\nb\rc" becomes "a\nb\nc".
std::string with_line_feeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Every line is checked, not just the text height. A block 100 wide gives a box 106 wide, so lines
// may measure up to 106 - 8 + 0.5 = 98.5.
bool fits(const annotation::TextLayout& layout, float box_width, float box_height) {
    if (layout.height > box_height + kSlack) return false;
    return std::ranges::all_of(layout.lines, [&](const annotation::TextLine& line) {
        return line.width <= box_width - kBackgroundPadding + kSlack;
    });
}

}  // namespace

core::Result<FittedBlockText> fit_block_text(const ImageTextBlock& block, std::string_view translation,
                                             std::uint32_t background, std::uint32_t text_colour) {
    annotation::AnnotationStyle style = annotation::default_annotation_style();
    style.color = text_colour;
    style.text.background = true;
    style.text.background_color = background;
    style.text.background_opacity = 1.0F;
    style.text.background_radius = 0.0F;
    style.text.alignment = block.centred ? annotation::TextAlignment::Center : annotation::TextAlignment::Left;
    // A line height of 20 starts at size 16. Rounding first keeps the later steps of 1 on whole
    // sizes.
    style.font_size = std::clamp(std::round(0.8F * block.line_height), kSmallestFittedFontSize, kLargestFittedFontSize);

    const annotation::Point top_left{block.x - kInflate, block.y - kInflate};
    const float width = block.width + 2 * kInflate;
    const float height = block.height + 2 * kInflate;
    FittedBlockText fitted{annotation::new_annotation_object(annotation::Tool::Text, top_left, style), false};
    auto& object = fitted.annotation;
    object.points = {top_left, {top_left.x + width, top_left.y + height}};
    object.text = with_line_feeds(trim_white_space(translation));
    // Ends for certain: each failed round lowers the size by 1 down to the minimum, and a failure
    // there returns. The fit is tested before the size, so the smallest size gets its chance as
    // well.
    for (;;) {
        BRIVANTA_TRY(const auto layout, annotation::layout_text_annotation(object));
        if (fits(layout, width, height)) return fitted;
        if (object.style.font_size <= kSmallestFittedFontSize) {
            // Never narrower or wider: the box grows downwards to hold the text.
            object.points[1].y = top_left.y + std::max(height, layout.height);
            // Set as well when only a line was too wide; the box then keeps its height, which is
            // why the larger of the two heights is used above.
            fitted.overflow = true;
            return fitted;
        }
        object.style.font_size = std::max(kSmallestFittedFontSize, object.style.font_size - 1.0F);
    }
}

}  // namespace brivanta::translate
