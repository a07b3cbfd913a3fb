/*
 * Turns an embedded SVG into a square, tinted image for a tray menu entry: the colour is written
 * into the SVG text, which Qt then renders at the side asked for. A null image tells the caller
 * that there is no usable icon.
 */
#include "resident/tray_menu_icons.hpp"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include "core/json/utf8.hpp"
#include "ui/embedded_icons.hpp"

namespace brivanta::resident {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a colour that contains the searched word
    // cannot make it loop forever.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

int tray_menu_icon_side(int dpi) { return (dpi * 16 + 48) / 96; }

std::string tint_icon_svg(std::string_view svg, std::string_view color) {
    std::string tinted(svg);
    replace_all(tinted, "currentColor", color);
    replace_all(tinted, "black", color);
    return tinted;
}

QImage render_tray_menu_icon(std::string_view name, std::string_view color, int side) {
    const auto svg = ui::embedded_icon_svg("icons/" + std::string(name) + ".svg");
    if (svg.empty() || side <= 0 || !core::json::is_valid_utf8(svg)) return {};
    QSvgRenderer renderer(QByteArray::fromStdString(tint_icon_svg(svg, color)));
    if (!renderer.isValid()) return {};
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return icon;
}

}  // namespace brivanta::resident
