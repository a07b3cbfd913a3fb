/*
 * Turns a text style into a font, a line height and a box mode, and hands these to the text engine
 * to measure or to paint. Measuring and painting both go through font_of and line_height_of, so a
 * text is drawn with the font and line height it was measured with. Measured sizes are kept in a
 * per-thread cache whose key holds each style value that the measurement reads.
 */
#include "ui/text.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "text/lines.hpp"
#include "text/qt_painter.hpp"

namespace brivanta::ui {

namespace {

// The ellipsis flag counts only together with no_wrap; a style that sets ellipsis alone still
// wraps.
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
    // The engine takes whole pixels: 13.5 becomes 14, while 0.3 rounds to 0 and is raised to 1.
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

namespace {

// Everything a measurement depends on. Interface texts repeat frame after frame with the same
// style, and the font database is fixed for the process, so a size once measured stays right.
struct MeasureKey {
    std::string text;
    std::string family;
    float size, line_height, max_width;
    int weight;
    // has_max tells a missing width limit from a limit of 0, as both store 0 in max_width.
    bool italic, no_wrap, has_max;
    friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        // Each step folds the running hash back in, so the order of the fields matters and equal
        // values in two fields do not cancel out.
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>{}(k.family));
        mix(std::hash<float>{}(k.size));
        mix(std::hash<float>{}(k.line_height));
        mix(std::hash<float>{}(k.max_width));
        // The three flags take the low bits below the weight: weight 400, italic, wrapping, with a
        // limit gives 3200 + 4 + 1 = 3205.
        mix(static_cast<std::size_t>(k.weight) << 3 | std::size_t{k.italic} << 2 | std::size_t{k.no_wrap} << 1 |
            std::size_t{k.has_max});
        return h;
    }
};

// Bounded: dropped whole when full, which a window's steady set of texts never reaches.
constexpr std::size_t kMeasureCacheEntries = 4096;

Size measure_uncached(std::string_view text, const TextStyle& style, std::optional<float> max_width);

} // namespace

Size measure_text(std::string_view text, const TextStyle& style, std::optional<float> max_width) {
    // Layout runs on the UI thread only.
    thread_local std::unordered_map<MeasureKey, Size, MeasureKeyHash> cache;
    // Defaults are filled in first, so a style without a size and one that sets 14 share an entry.
    // A line height of -1 stands for the font's own. Color and ellipsis are left out because
    // measuring does not read them; a property that measure_uncached starts to read must be added
    // here, or texts that differ in it would share a size.
    MeasureKey key{std::string(text),
                   style.family.value_or(std::string(text::kDefaultFontFamily)),
                   style.size.value_or(kDefaultFontSize),
                   style.line_height.value_or(-1),
                   max_width.value_or(0),
                   static_cast<int>(style.weight.value_or(FontWeight::normal)),
                   style.italic.value_or(false),
                   style.no_wrap.value_or(false),
                   max_width.has_value()};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    const Size size = measure_uncached(text, style, max_width);
    // Sizes are returned by value, so clearing leaves no caller with a dangling reference.
    if (cache.size() >= kMeasureCacheEntries) cache.clear();
    cache.emplace(std::move(key), size);
    return size;
}

namespace {

Size measure_uncached(std::string_view text, const TextStyle& style, std::optional<float> max_width) {
    const text::Font font(font_of(style));
    const float line_height = line_height_of(style);
    // Without wrapping the width limit has no effect on the result, even for a text that will be
    // cut with an ellipsis: the full width is reported.
    if (style.no_wrap.value_or(false) || !max_width) {
        const auto extent = text::measure_lines(text, font);
        // The width is rounded up, 12.2 to 13, so that the box is not narrower than its text.
        return {std::ceil(extent.widest), line_height * static_cast<float>(extent.count)};
    }
    const auto lines = text::wrap_text(text, font, *max_width);
    float widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, l.width);
    // A text that wraps to no lines still takes the height of one.
    return {std::ceil(widest),
            line_height * static_cast<float>(std::max<std::size_t>(1, lines.size()))};
}

} // namespace

void paint_text(QPainter& painter, std::string_view text, const TextStyle& style,
                const Bounds& bounds, std::span<const text::TextSpanStyle> spans) {
    const Rgba color = style.color.value_or(rgb(0x000000));
    painter.setPen(QColor(color.r, color.g, color.b, color.a));
    // Only the origin and width of `bounds` reach the box; its height does not limit the drawing.
    const text::TextBox box{{bounds.origin.x, bounds.origin.y},
                            bounds.size.width,
                            line_height_of(style),
                            box_lines_of(style)};
    text::text_painter(painter).draw_text_box(text::Font(font_of(style)), text, box, spans);
}

} // namespace brivanta::ui
