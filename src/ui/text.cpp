#include "ui/text.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "text/lines.hpp"
#include "text/qt_painter.hpp"

namespace brivanta::ui {

namespace {

text::BoxLines box_lines_of(const TextStyle& style) {
    if (!style.no_wrap.value_or(false)) return text::BoxLines::wrapped;
    return style.ellipsis.value_or(false) ? text::BoxLines::one_line_elided
                                          : text::BoxLines::one_line;
}

} // namespace

text::FontSpec font_of(const TextStyle& style) {
    text::FontSpec font;
    font.family = style.family.value_or(std::string(text::kDefaultFontFamily));
    font.fallback = text::FontFallback::cjk_and_emoji;
    font.pixel_size =
        std::max(1, static_cast<int>(std::lround(style.size.value_or(kDefaultFontSize))));
    font.weight = static_cast<int>(style.weight.value_or(FontWeight::normal));
    font.italic = style.italic.value_or(false);
    return font;
}

float line_height_of(const TextStyle& style) {
    if (style.line_height) return *style.line_height;
    return text::Font(font_of(style)).height();
}

Size measure_text(std::string_view text, const TextStyle& style, std::optional<float> max_width) {
    const text::Font font(font_of(style));
    const float line_height = line_height_of(style);
    if (style.no_wrap.value_or(false) || !max_width) {
        const auto extent = text::measure_lines(text, font);
        return {std::ceil(extent.widest), line_height * static_cast<float>(extent.count)};
    }
    const auto lines = text::wrap_text(text, font, *max_width);
    float widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, l.width);
    return {std::ceil(widest),
            line_height * static_cast<float>(std::max<std::size_t>(1, lines.size()))};
}

void paint_text(QPainter& painter, std::string_view text, const TextStyle& style,
                const Bounds& bounds) {
    const Rgba color = style.color.value_or(rgb(0x000000));
    painter.setPen(QColor(color.r, color.g, color.b, color.a));
    const text::TextBox box{{bounds.origin.x, bounds.origin.y},
                            bounds.size.width,
                            line_height_of(style),
                            box_lines_of(style)};
    text::text_painter(painter).draw_text_box(text::Font(font_of(style)), text, box);
}

} // namespace brivanta::ui
