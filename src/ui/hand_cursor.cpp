/*
 * Builds an open and a closed hand as SVG text and rasterises each once into a square image with
 * straight alpha. One SVG template is filled from the shape tables, rendered through Qt with a
 * margin, and the result is kept for later calls. The hot spot repeats the renderer's scale and
 * margin, so a change to either has to be made in both places.
 */
#include "ui/hand_cursor.hpp"

#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace brivanta::ui {

namespace {

// A rounded rectangle in units of the 24 by 24 view box.
struct Finger {
    float x, y, width, height, corner;
};

// The strings are SVG path data; the fingers and the palm together form the body that is outlined
// and filled as one shape.
struct HandDrawing {
    Finger fingers[4];
    const char* palm;
    const char* thumb;
    const char* lines;
};

// Each finger starts where the one before it ends: 5.4 + 3.8 = 9.2, then 13, then 16.8, and 16.8 +
// 3.6 = 20.4 is the palm's right edge. The lines run along the three inner borders, so moving a
// finger means moving its line too.
constexpr HandDrawing kOpen{{{5.4F, 5.2F, 3.8F, 10, 1.9F}, {9.2F, 3, 3.8F, 10, 1.9F}, {13, 3.8F, 3.8F, 10, 1.9F}, {16.8F, 6.4F, 3.6F, 9, 1.8F}},
                            "M5.4 11H20.4V15.6C20.4 19 17.8 21.6 14.4 21.6H11.4C9.4 21.6 8.1 20.9 6.9 19.7L5.4 18.2Z",
                            "M7.4 17.2L3.8 13.4",
                            "M9.2 5.6V11.4M13 4.6V11.4M16.8 6.6V11.4"};
// The fingers keep the open hand's x positions and widths but start lower and are shorter, so the
// hands line up when one replaces the other.
constexpr HandDrawing kClosed{{{5.4F, 8.6F, 3.8F, 7, 1.9F}, {9.2F, 7.6F, 3.8F, 7, 1.9F}, {13, 7.8F, 3.8F, 7, 1.9F}, {16.8F, 9, 3.6F, 6.4F, 1.8F}},
                              "M5.4 12H20.4V15.8C20.4 19.1 17.8 21.4 14.4 21.4H11.4C9.4 21.4 8.1 20.8 6.9 19.6L5.4 18.1Z",
                              "M7.6 16.6L4.6 15",
                              "M9.2 9V12.6M13 8.2V12.6M16.8 9.4V12.6"};

std::optional<image::BgraImage> draw_hand(HandCursor hand) {
    const std::string svg = hand_cursor_svg(hand);
    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!renderer.isValid()) return std::nullopt;
    QImage canvas(kHandCursorSize, kHandCursorSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before anything is blended onto it.
    canvas.fill(Qt::transparent);
    {
        // The drawing fills 80 % of the cell with a 10 % margin round it.
        QPainter painter(&canvas);
        const double margin = kHandCursorSize * 0.1;
        renderer.render(&painter, QRectF(margin, margin, kHandCursorSize * 0.8, kHandCursorSize * 0.8));
    }
    // Cursors take straight alpha; ARGB32 keeps B, G, R, A bytes on little-endian machines.
    const QImage straight = canvas.convertToFormat(QImage::Format_ARGB32);
    image::BgraImage out;
    out.width = kHandCursorSize;
    out.height = kHandCursorSize;
    out.pixels.resize(static_cast<std::size_t>(kHandCursorSize) * kHandCursorSize * 4);
    for (int y = 0; y < kHandCursorSize; ++y) {
        // The target is tightly packed at width times 4 bytes a row, while each source row is
        // reached through its own scan line.
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * kHandCursorSize * 4], straight.constScanLine(y),
                    static_cast<std::size_t>(kHandCursorSize) * 4);
    }
    return out;
}

}  // namespace

// The outline is 1.2 units wide on both shapes: the white fill hides the inner half of the body's
// 2.4 stroke, and the thumb's black stroke shows (6 - 3.6) / 2 on each side of the white one.
std::string hand_cursor_svg(HandCursor hand) {
    const HandDrawing& d = hand == HandCursor::Open ? kOpen : kClosed;
    std::string fingers;
    for (const Finger& f : d.fingers) {
        fingers += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}"/>)", f.x, f.y, f.width, f.height, f.corner);
    }
    // Body outlined black, thumb black then white, body filled white, then the finger lines.
    return fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke-linecap="round" stroke-linejoin="round">)"
        R"(<defs><g id="body">{}<path d="{}"/></g><path id="thumb" d="{}"/></defs>)"
        R"(<use href="#body" fill="#000" stroke="#000" stroke-width="2.4"/>)"
        R"(<use href="#thumb" fill="none" stroke="#000" stroke-width="6"/>)"
        R"(<use href="#thumb" fill="none" stroke="#fff" stroke-width="3.6"/>)"
        R"(<use href="#body" fill="#fff"/>)"
        R"(<path d="{}" fill="none" stroke="#000" stroke-width="1.1"/></svg>)",
        fingers, d.palm, d.thumb, d.lines);
}

// Maps the view box point (12.6, 14) to whole pixels. A cursor size of 30 would give scale 1 and
// margin 3, so (15.6, 17) rounds to (16, 17).
Point hand_cursor_hot_spot() {
    const float scale = kHandCursorSize * 0.8F / 24;
    const float margin = kHandCursorSize * 0.1F;
    return {std::round(12.6F * scale + margin), std::round(14 * scale + margin)};
}

const std::optional<image::BgraImage>& hand_cursor_image(HandCursor hand) {
    // Both hands are drawn on the first call, whichever is asked for. A failed drawing is kept as
    // an empty optional and not tried again.
    static const std::optional<image::BgraImage> open = draw_hand(HandCursor::Open);
    static const std::optional<image::BgraImage> closed = draw_hand(HandCursor::Closed);
    return hand == HandCursor::Open ? open : closed;
}

}  // namespace brivanta::ui
