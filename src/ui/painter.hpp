#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/box_model.hpp"
#include "ui/render_image.hpp"
#include "ui/style.hpp"

class QPainter;
class QPainterPath;

namespace brivanta::ui {

enum class FillRule : std::uint8_t { non_zero, even_odd };

// A path in logical pixels.
class Path {
public:
    Path();
    ~Path();
    Path(const Path&);
    Path& operator=(const Path&);

    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& cubic_to(Point control1, Point control2, Point to);
    // An elliptical arc inside `rect` from `start_degrees`, sweeping `sweep_degrees`
    // (counter-clockwise positive, as Qt counts).
    Path& arc_to(const Bounds& rect, float start_degrees, float sweep_degrees);
    Path& close();
    const QPainterPath& qpath() const { return *path_; }

private:
    std::unique_ptr<QPainterPath> path_;
};

// Prepared copies of what a window draws again frame after frame (premultiplied images, blurred
// shadows, tinted icons). An image stays here, and so alive, until a frame no longer draws it.
class PaintCache {
public:
    PaintCache();
    ~PaintCache();
    PaintCache(const PaintCache&) = delete;
    PaintCache& operator=(const PaintCache&) = delete;
    // Drops what the frame that just ended did not use.
    void end_frame();
    // Whether every pixel of the image's first frame is opaque (prepares it for this frame).
    bool image_is_opaque(const RenderImage& image);

    struct Entries;
    Entries& entries() { return *entries_; }

private:
    std::unique_ptr<Entries> entries_;
};

// What canvas paint steps draw with; a thin layer over the window's QPainter in logical pixels.
class Painter {
public:
    Painter(QPainter& painter, PaintCache& cache) : painter_(painter), cache_(cache) {}

    void fill_path(const Path& path, Rgba color, FillRule rule = FillRule::non_zero);
    void stroke_path(const Path& path, Rgba color, float width);
    // A rectangle with per-corner radii, a fill and a border drawn inside its edge.
    void paint_quad(const Bounds& bounds, std::optional<Rgba> fill, const Corners& radii = {},
                    const Edges& border = {}, Rgba border_color = {});
    // A linear gradient over `bounds`: 90 degrees runs left to right, 180 top to bottom.
    void paint_linear_gradient(const Bounds& bounds, int angle_degrees, Rgba from, Rgba to,
                               const Corners& radii = {});
    // `sampling`: 0 default (smooth), 1 nearest neighbour, 2 smooth.
    void paint_image(const RenderImage& image, const Bounds& bounds, float opacity = 1,
                     int sampling = 0);
    // Everything `draw` paints is clipped to `bounds` (rounded by `radii`).
    void with_clip(const Bounds& bounds, const Corners& radii, const std::function<void()>& draw);
    // Box shadow of a rounded rectangle: the blur is a real Gaussian-like blur (QPainter has none).
    void paint_shadow(const Bounds& box, const Corners& radii, const BoxShadow& shadow);
    void paint_svg(const std::string& svg, const Bounds& bounds, Rgba tint);

    QPainter& qpainter() { return painter_; }

private:
    QPainter& painter_;
    PaintCache& cache_;
};

} // namespace brivanta::ui
