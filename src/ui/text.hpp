#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/box_model.hpp"
#include "ui/style.hpp"

class QFont;
class QPainter;
class QTextLayout;

namespace brivanta::ui {

// Text goes through Qt (QTextLayout for shaping, fontconfig for fallback); all positions are
// logical pixels and all indices UTF-8 byte offsets into the caller's text.

inline constexpr std::string_view kDefaultFontFamily = "Microsoft YaHei UI";
inline constexpr float kDefaultFontSize = 14;

struct FontSpec {
    std::string family{kDefaultFontFamily}; // stored name, resolved through the alias table
    float size = kDefaultFontSize;
    FontWeight weight = FontWeight::normal;
    bool italic = false;
};

FontSpec font_of(const TextStyle& style);
QFont to_qfont(const FontSpec& font);

// A run covers `length` bytes of the line's text.
struct TextRun {
    std::size_t length = 0;
    FontSpec font;
    Rgba color = rgb(0x000000);
    bool underline = false;
    bool strikethrough = false;
    std::optional<Rgba> background;
};

// One shaped line of text.
class ShapedLine {
public:
    float width() const { return width_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    // The x of the caret before the byte at `index` (the line's width at or past the end).
    float x_for_index(std::size_t index) const;
    // The byte index of the caret position nearest to `x`.
    std::size_t index_for_x(float x) const;
    // Draws with the top of the line at `origin`, vertically centred in `line_height`.
    void paint(QPainter& painter, Point origin, float line_height) const;

private:
    friend ShapedLine shape_line(std::string_view text, std::span<const TextRun> runs);
    std::shared_ptr<QTextLayout> layout_;
    std::vector<int> utf16_of_byte_; // byte index → UTF-16 index, size = bytes + 1
    std::vector<std::size_t> byte_of_utf16_;
    float width_ = 0;
    float ascent_ = 0;
    float descent_ = 0;
};

// Runs shorter than the text leave the rest in the last run's style; an empty run list uses the
// default font in black.
ShapedLine shape_line(std::string_view text, std::span<const TextRun> runs);

// Lines of `text` broken at word boundaries (and inside words that alone are wider) to fit
// `max_width`; explicit line feeds always break.
struct WrappedLine {
    std::size_t start = 0; // bytes
    std::size_t end = 0;
    float width = 0;
};
std::vector<WrappedLine> wrap_text(std::string_view text, const FontSpec& font, float max_width);

// The line height used for a style: its own, or the font's natural height.
float line_height_of(const TextStyle& style);

// The size a text element takes; `max_width` wraps unless the style says no-wrap.
Size measure_text(std::string_view text, const TextStyle& style, std::optional<float> max_width);
// Draws a text element inside `bounds` (wrapped, or one line with an ellipsis when cut).
void paint_text(QPainter& painter, std::string_view text, const TextStyle& style,
                const Bounds& bounds);

struct FontFamily {
    std::string name;
    bool scalable = false;
};
// The installed families, sorted by name.
std::vector<FontFamily> font_families();

} // namespace brivanta::ui
