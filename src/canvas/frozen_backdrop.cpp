/*
 * Flattens the source layers into one image and keeps an opaque copy of it and a dimmed one for
 * later frames. Call refresh before reading either image; its outcome is remembered until the
 * stamp, canvas or dimming colour changes.
 */
#include "canvas/frozen_backdrop.hpp"

#include <QPainter>

namespace brivanta::canvas {

namespace {

bool is_opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

}  // namespace

bool FrozenBackdrop::refresh(std::uint64_t stamp, const std::vector<render::SourceImage>& layers,
                             const image::PixelRect& canvas, const QColor& dim) {
    // A remembered false returns here too, so unsuitable layers are not flattened again each
    // frame. The layers themselves are not compared: new pixels need a new stamp.
    if (composed_ && stamp == stamp_ && canvas == canvas_ && dim == dim_) return opaque_;
    composed_ = true;
    stamp_ = stamp;
    canvas_ = canvas;
    dim_ = dim;
    // Cleared before the early returns below, so each of them leaves empty images and a stored
    // false.
    opaque_ = false;
    plain_ = {};
    dimmed_ = {};
    if (canvas.width == 0 || canvas.height == 0) return false;
    QImage plain(static_cast<int>(canvas.width), static_cast<int>(canvas.height), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    {
        QPainter qp(&plain);
        for (const auto& layer : layers) {
            // A skipped layer may leave a hole, which the opacity check after painting catches.
            if (!layer.image || !layer.image->has_consistent_size()) continue;
            // A layer shown scaled is left to the window's own drawing.
            if (layer.image->width != layer.rect.width || layer.image->height != layer.rect.height) return false;
            // Wraps the layer's memory without copying it; the conversion below makes the
            // premultiplied copy that is drawn.
            const QImage pixels(layer.image->pixels.data(), static_cast<int>(layer.image->width),
                                static_cast<int>(layer.image->height),
                                static_cast<qsizetype>(layer.image->width) * 4, QImage::Format_ARGB32);
            qp.drawImage(QPoint(static_cast<int>(layer.rect.x) - static_cast<int>(canvas.x),
                                static_cast<int>(layer.rect.y) - static_cast<int>(canvas.y)),
                         pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
    if (!is_opaque(plain)) return false;
    // Opaque pixels copy without a blend.
    plain_ = plain.convertToFormat(QImage::Format_RGB32);
    dimmed_ = plain_.copy();
    QPainter(&dimmed_).fillRect(dimmed_.rect(), dim);
    opaque_ = true;
    return true;
}

}  // namespace brivanta::canvas
