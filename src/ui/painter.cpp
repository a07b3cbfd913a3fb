#include "ui/painter.hpp"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

namespace brivanta::ui {

namespace {

QColor to_qcolor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

// Whether every alpha byte of the frame is 255, looked at a run of pixels at a time so that a
// transparent frame is told early.
bool frame_is_opaque(const image::BgraImage& frame) {
    constexpr std::size_t kRun = 256;
    const std::uint8_t* bytes = frame.pixels.data();
    const std::size_t length = frame.pixels.size();
    for (std::size_t start = 0; start < length; start += kRun * 4) {
        const std::size_t end = std::min(length, start + kRun * 4);
        std::uint8_t all = 255;
        for (std::size_t i = start + 3; i < end; i += 4) all &= bytes[i];
        if (all != 255) return false;
    }
    return true;
}

QRectF to_qrect(const Bounds& b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

QPainterPath rounded_path(const Bounds& b, const Corners& r) {
    QPainterPath path;
    if (r.is_zero()) {
        path.addRect(to_qrect(b));
        return path;
    }
    // Radii larger than half a side are scaled down together, as CSS does.
    const float limit = std::min(b.size.width, b.size.height) / 2;
    const auto c = [limit](float v) { return std::clamp(v, 0.0f, limit); };
    const float tl = c(r.top_left), tr = c(r.top_right), br = c(r.bottom_right),
                bl = c(r.bottom_left);
    const float x = b.left(), y = b.top(), right = b.right(), bottom = b.bottom();
    path.moveTo(x + tl, y);
    path.lineTo(right - tr, y);
    if (tr > 0) path.arcTo(right - 2 * tr, y, 2 * tr, 2 * tr, 90, -90);
    path.lineTo(right, bottom - br);
    if (br > 0) path.arcTo(right - 2 * br, bottom - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(x + bl, bottom);
    if (bl > 0) path.arcTo(x, bottom - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(x, y + tl);
    if (tl > 0) path.arcTo(x, y, 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

// One pass of a box blur over an 8-bit alpha plane, along rows (`horizontal`) or columns.
void box_blur(QImage& plane, int radius, bool horizontal) {
    const int w = plane.width(), h = plane.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> line(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    // The plane's bytes once: `scanLine` on a non-const image checks for sharing on every call.
    uchar* const bits = plane.bits();
    const auto stride = static_cast<std::ptrdiff_t>(plane.bytesPerLine());
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> uchar& {
            return horizontal ? bits[l * stride + i] : bits[i * stride + l];
        };
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<std::size_t>(i)];
        for (int i = 0; i < length; ++i) {
            at(i) = static_cast<uchar>(sum / window);
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
            if (in < length) sum += line[static_cast<std::size_t>(in)];
        }
    }
}

} // namespace

struct PaintCache::Entries {
    struct Image {
        QImage premultiplied;
        RenderImage owner; // keeps the frames alive while the renderer may draw them
        bool opaque = false;
        bool used = true;
    };
    struct Prepared {
        QImage image;
        bool used = true;
    };
    std::unordered_map<std::uint64_t, Image> images;    // key: image id × 256 + frame
    std::unordered_map<std::string, Prepared> prepared; // shadows and icons
};

PaintCache::PaintCache() : entries_(std::make_unique<Entries>()) {}
PaintCache::~PaintCache() = default;

namespace {
template <class Map> void drop_unused(Map& map) {
    for (auto it = map.begin(); it != map.end();) {
        if (!it->second.used) {
            it = map.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}
} // namespace

void PaintCache::end_frame() {
    drop_unused(entries_->images);
    drop_unused(entries_->prepared);
}

Path::Path() : path_(std::make_unique<QPainterPath>()) {}
Path::~Path() = default;
Path::Path(const Path& o) : path_(std::make_unique<QPainterPath>(*o.path_)) {}
Path& Path::operator=(const Path& o) {
    *path_ = *o.path_;
    return *this;
}
Path& Path::move_to(Point p) {
    path_->moveTo(p.x, p.y);
    return *this;
}
Path& Path::line_to(Point p) {
    path_->lineTo(p.x, p.y);
    return *this;
}
Path& Path::cubic_to(Point c1, Point c2, Point to) {
    path_->cubicTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
    return *this;
}
Path& Path::arc_to(const Bounds& rect, float start_degrees, float sweep_degrees) {
    path_->arcTo(to_qrect(rect), start_degrees, sweep_degrees);
    return *this;
}
Path& Path::close() {
    path_->closeSubpath();
    return *this;
}

void Painter::fill_path(const Path& path, Rgba color, FillRule rule) {
    QPainterPath p = path.qpath();
    p.setFillRule(rule == FillRule::even_odd ? Qt::OddEvenFill : Qt::WindingFill);
    painter_.fillPath(p, to_qcolor(color));
}

void Painter::stroke_path(const Path& path, Rgba color, float width) {
    QPen pen(to_qcolor(color), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.strokePath(path.qpath(), pen);
}

namespace {

// Whether every edge of `b` lands on a pixel boundary of the device, through a transform that at
// most scales and moves. A path filled there covers each pixel fully or not at all, exactly as a
// rectangle fill does, which the raster engine does without the path rasteriser.
bool on_device_pixels(const QPainter& painter, const Bounds& b) {
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale) return false;
    const QRectF mapped = t.mapRect(to_qrect(b));
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-4; };
    return whole(mapped.left()) && whole(mapped.top()) && whole(mapped.right()) && whole(mapped.bottom());
}

// A square-cornered quad on whole device pixels, its border as the four bands of the ring (which
// do not overlap, so nothing is blended twice); false, painting nothing, when an edge of the box
// or of its inside falls between pixels.
bool paint_aligned_quad(QPainter& painter, const Bounds& b, std::optional<Rgba> fill, const Edges& border,
                        Rgba border_color) {
    const Bounds inner{{b.left() + border.left, b.top() + border.top},
                       {std::max(0.0f, b.size.width - border.horizontal()),
                        std::max(0.0f, b.size.height - border.vertical())}};
    const bool ring = inner.size.width > 0 && inner.size.height > 0;
    if (!on_device_pixels(painter, b) || (ring && !on_device_pixels(painter, inner))) return false;
    if (fill) painter.fillRect(to_qrect(b), to_qcolor(*fill));
    const bool has_border =
        border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0;
    if (!has_border) return true;
    const QColor colour = to_qcolor(border_color);
    if (!ring) {
        painter.fillRect(to_qrect(b), colour);
        return true;
    }
    const float middle = inner.size.height;
    const QRectF bands[] = {{b.left(), b.top(), b.size.width, inner.top() - b.top()},
                            {b.left(), inner.bottom(), b.size.width, b.bottom() - inner.bottom()},
                            {b.left(), inner.top(), inner.left() - b.left(), middle},
                            {inner.right(), inner.top(), b.right() - inner.right(), middle}};
    for (const QRectF& band : bands)
        if (band.width() > 0 && band.height() > 0) painter.fillRect(band, colour);
    return true;
}

}  // namespace

void Painter::paint_quad(const Bounds& b, std::optional<Rgba> fill, const Corners& radii,
                         const Edges& border, Rgba border_color) {
    const bool has_border =
        border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0;
    if (!fill && !has_border) return;
    if (radii.is_zero() && paint_aligned_quad(painter_, b, fill, border, border_color)) return;
    const QPainterPath outer = rounded_path(b, radii);
    if (fill) painter_.fillPath(outer, to_qcolor(*fill));
    if (!has_border) return;
    // The border is the ring between the outer shape and the inner one shrunk by each side's width.
    const Bounds inner{{b.left() + border.left, b.top() + border.top},
                       {std::max(0.0f, b.size.width - border.horizontal()),
                        std::max(0.0f, b.size.height - border.vertical())}};
    const Corners inner_radii{
        std::max(0.0f, radii.top_left - std::max(border.left, border.top)),
        std::max(0.0f, radii.top_right - std::max(border.right, border.top)),
        std::max(0.0f, radii.bottom_right - std::max(border.right, border.bottom)),
        std::max(0.0f, radii.bottom_left - std::max(border.left, border.bottom))};
    QPainterPath ring = outer.subtracted(rounded_path(inner, inner_radii));
    painter_.fillPath(ring, to_qcolor(border_color));
}

void Painter::paint_linear_gradient(const Bounds& b, int angle_degrees, Rgba from, Rgba to,
                                    const Corners& radii) {
    const QRectF r = to_qrect(b);
    QLinearGradient gradient = angle_degrees == 180 ? QLinearGradient(r.topLeft(), r.bottomLeft())
                                                    : QLinearGradient(r.topLeft(), r.topRight());
    gradient.setColorAt(0, to_qcolor(from));
    gradient.setColorAt(1, to_qcolor(to));
    painter_.fillPath(rounded_path(b, radii), gradient);
}

namespace {
// The drawable form of an image's first frame, made once per image and kept while frames use it.
PaintCache::Entries::Image& prepared_image(PaintCache::Entries& entries, const RenderImage& image) {
    auto& entry = entries.images[image.id() * 256];
    if (entry.owner.is_empty()) {
        const auto& frame = *image.frame(0);
        const auto width = static_cast<int>(frame.width);
        const auto height = static_cast<int>(frame.height);
        const auto row_bytes = static_cast<qsizetype>(frame.width) * 4;
        entry.opaque = frame_is_opaque(frame);
        if (entry.opaque) {
            // Opaque pixels are their own premultiplied form: the frame is drawn in place (the
            // entry keeps it alive), so a screenshot on screen is held once, not twice.
            entry.premultiplied = QImage(frame.pixels.data(), width, height, row_bytes,
                                         QImage::Format_ARGB32_Premultiplied);
        } else {
            const QImage view(frame.pixels.data(), width, height, row_bytes, QImage::Format_ARGB32);
            entry.premultiplied = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        entry.owner = image;
    }
    entry.used = true;
    return entry;
}
} // namespace

bool PaintCache::image_is_opaque(const RenderImage& image) {
    return !image.is_empty() && prepared_image(*entries_, image).opaque;
}

void Painter::paint_image(const RenderImage& image, const Bounds& bounds, float opacity,
                          int sampling) {
    if (image.is_empty()) return;
    const auto& entry = prepared_image(cache_.entries(), image);
    const qreal old_opacity = painter_.opacity();
    painter_.setOpacity(old_opacity * static_cast<qreal>(std::clamp(opacity, 0.0f, 1.0f)));
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, sampling != 1);
    painter_.drawImage(to_qrect(bounds), entry.premultiplied);
    painter_.setOpacity(old_opacity);
}

void Painter::with_clip(const Bounds& bounds, const Corners& radii,
                        const std::function<void()>& draw) {
    painter_.save();
    if (radii.is_zero())
        painter_.setClipRect(to_qrect(bounds), Qt::IntersectClip);
    else
        painter_.setClipPath(rounded_path(bounds, radii), Qt::IntersectClip);
    draw();
    painter_.restore();
}

void Painter::paint_shadow(const Bounds& box, const Corners& radii, const BoxShadow& shadow) {
    if (shadow.color.a == 0) return;
    const float spread = shadow.spread;
    const Bounds shape{{box.left() - spread, box.top() - spread},
                       {std::max(0.0f, box.size.width + 2 * spread),
                        std::max(0.0f, box.size.height + 2 * spread)}};
    const Corners shape_radii{radii.top_left + spread, radii.top_right + spread,
                              radii.bottom_right + spread, radii.bottom_left + spread};
    const Bounds placed = shape.offset(shadow.offset.x, shadow.offset.y);
    if (shadow.blur <= 0) {
        painter_.fillPath(rounded_path(placed, radii.is_zero() ? Corners{} : shape_radii),
                          to_qcolor(shadow.color));
        return;
    }
    // The blur length is twice the Gaussian's sigma (the CSS meaning); three box passes approach
    // the Gaussian closely enough for a shadow.
    const float sigma = shadow.blur / 2;
    const int radius = std::max(1, static_cast<int>(std::lround(sigma * 0.8660254f)));
    const int margin = 3 * radius + 1;
    const std::string key =
        fmt::format("shadow:{:.1f}x{:.1f}:{:.1f},{:.1f},{:.1f},{:.1f}:{}:{},{},{},{}",
                    shape.size.width, shape.size.height, shape_radii.top_left,
                    shape_radii.top_right, shape_radii.bottom_right, shape_radii.bottom_left,
                    radius, shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a);
    auto& entry = cache_.entries().prepared[key];
    entry.used = true;
    if (entry.image.isNull()) {
        const int w = static_cast<int>(std::ceil(shape.size.width)) + 2 * margin;
        const int h = static_cast<int>(std::ceil(shape.size.height)) + 2 * margin;
        QImage plane(w, h, QImage::Format_Alpha8);
        plane.fill(0);
        {
            QPainter p(&plane);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(
                rounded_path({{static_cast<float>(margin), static_cast<float>(margin)}, shape.size},
                             radii.is_zero() ? Corners{} : shape_radii),
                Qt::black);
        }
        for (int pass = 0; pass < 3; ++pass) {
            box_blur(plane, radius, true);
            box_blur(plane, radius, false);
        }
        QImage colored(w, h, QImage::Format_ARGB32_Premultiplied);
        colored.fill(to_qcolor(shadow.color));
        QPainter p(&colored);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, plane);
        p.end();
        entry.image = std::move(colored);
    }
    painter_.drawImage(QPointF(placed.left() - static_cast<float>(margin),
                               placed.top() - static_cast<float>(margin)),
                       entry.image);
}

void Painter::paint_svg(const std::string& svg, const Bounds& bounds, Rgba tint) {
    const qreal ratio = painter_.device() ? painter_.device()->devicePixelRatioF() : 1.0;
    const int w = std::max(1, static_cast<int>(std::lround(bounds.size.width * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(bounds.size.height * ratio)));
    const std::string key = fmt::format("svg:{}:{}x{}:{},{},{},{}", std::hash<std::string>{}(svg),
                                        w, h, tint.r, tint.g, tint.b, tint.a);
    auto& entry = cache_.entries().prepared[key];
    entry.used = true;
    if (entry.image.isNull()) {
        QImage icon(w, h, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QSvgRenderer renderer(QByteArray::fromStdString(svg));
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
        // Single colour: keep the icon's coverage, replace its colours by the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(icon.rect(), to_qcolor(tint));
        p.end();
        icon.setDevicePixelRatio(ratio);
        entry.image = std::move(icon);
    }
    painter_.drawImage(to_qrect(bounds), entry.image);
}

} // namespace brivanta::ui
