#include "toolbar/mark_style_swatch.hpp"

#include <string>

namespace brivanta::toolbar {

namespace {

// The highlight's background lets the letter and what lies behind it show through.
constexpr std::uint8_t kHighlightAlpha = 0xA0;

image::BgraColour bgra(std::uint32_t rgb, std::uint8_t alpha) {
    return {static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
            static_cast<std::uint8_t>((rgb >> 16) & 0xFF), alpha};
}

} // namespace

ui::Element mark_style_swatch(std::uint8_t kind, std::uint32_t colour) {
    text::TextSpanStyle span;
    std::string sample;
    switch (kind) {
    case 0:
        // The spaces keep the translucent background visible on both sides of the letter.
        sample = " A ";
        span.background = bgra(colour, kHighlightAlpha);
        break;
    case 1:
        sample = "U";
        span.line = text::SpanLine::underline;
        span.line_thickness = 2.0F;
        break;
    case 2:
        sample = "W";
        span.line = text::SpanLine::wave;
        span.line_thickness = 1.5F;
        break;
    default:
        sample = "S";
        span.line = text::SpanLine::strike;
        span.line_thickness = 2.0F;
        break;
    }
    if (span.line != text::SpanLine::none) span.line_colour = bgra(colour, 0xFF);
    span.end = sample.size();
    return ui::text(std::move(sample)).text_span(span);
}

} // namespace brivanta::toolbar
