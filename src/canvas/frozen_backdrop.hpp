#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

#include "render/scene.hpp"

// The frozen desktop as the capture window shows it, composed once per source: plain, and under
// the dimming colour. A frame then copies the parts it needs (the clear area from the plain image,
// the bands round it from the dimmed one) instead of drawing every layer over the whole window and
// blending the dimming over most of it again.
namespace brivanta::canvas {

class FrozenBackdrop {
public:
    // Composes both images when `stamp` (the source's identity) or `canvas` changed. True when
    // the layers cover the canvas opaquely, so that the copies show exactly what drawing the
    // layers and the dimming would; false otherwise, and the caller draws them itself.
    bool refresh(std::uint64_t stamp, const std::vector<render::SourceImage>& layers, const image::PixelRect& canvas,
                 const QColor& dim);
    // Opaque canvas-sized images, valid while `refresh` last returned true.
    const QImage& plain() const { return plain_; }
    const QImage& dimmed() const { return dimmed_; }

private:
    std::uint64_t stamp_ = 0;
    image::PixelRect canvas_{};
    QColor dim_;
    bool composed_ = false;
    bool opaque_ = false;
    QImage plain_;
    QImage dimmed_;
};

}  // namespace brivanta::canvas
