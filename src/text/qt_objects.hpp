#pragma once

// The Qt objects behind text/'s public types, for text/'s own source files only: code outside
// text/ uses the types' Qt-free surface, and interface code that paints with Qt takes
// text/qt_painter.hpp.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <QTransform>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/canvas.hpp"
#include "text/font.hpp"
#include "text/painter.hpp"
#include "text/shaped_line.hpp"
#include "text/transform.hpp"

namespace brivanta::text {

struct FontFace {
    explicit FontFace(QFont qt_font) : font(std::move(qt_font)), metrics(font) {}
    QFont font;
    QFontMetricsF metrics;
};

struct ShapedText {
    ShapedText(const QString& text, const QFont& font) : layout(text, font) {}
    QTextLayout layout;
    // One (byte, UTF-16) pair per character, then the end pair.
    std::vector<CaretStop> characters;
};

struct CanvasPixels {
    QImage image;
};

// `owned` when the text painter began painting on a canvas itself; else `painter` is the
// caller's.
struct PainterState {
    std::optional<QPainter> owned;
    QPainter* painter = nullptr;
};

inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QTransform to_qtransform(const Transform& t) {
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
}

// One (byte, UTF-16) pair per character of UTF-8 text, then the end pair. A character's length
// comes from its lead byte alone.
std::vector<CaretStop> character_offsets(std::string_view text);
// The pair of the character holding a byte or a UTF-16 unit (a low surrogate belongs to its
// pair's start); the end pair at or past the end.
const CaretStop& character_of_byte(const std::vector<CaretStop>& characters, std::size_t byte);
const CaretStop& character_of_utf16(const std::vector<CaretStop>& characters, std::size_t utf16);

} // namespace brivanta::text
