/*
 * Divides the window into bands, then derives the geometry of two scroll tracks from one shared
 * axis description. The bands come first because their sizes feed the axis. The branch on the
 * scroll direction fills that axis, so the arithmetic after it is the same for horizontal and
 * vertical images.
 */
#include "canvas/fitted_view_layout.hpp"

#include <algorithm>

namespace brivanta::canvas {

namespace {

constexpr float kStrip = 14;
constexpr float kMinimumThumb = 18;

ui::Bounds box(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

struct Axis {
    float length = 0;     // image pixels along the axis
    float cross = 0;      // image pixels across it
    float viewport = 0;   // image pixels the image area shows along the axis
    float offset = 0;     // image pixels scrolled
    float track = 0;      // points
};

}  // namespace

FittedViewLayout fitted_view_layout(const FittedViewInput& in) {
    const float w = std::max(in.window.width, 1.0f), h = std::max(in.window.height, 1.0f);
    const float s = in.scale_factor > 0 ? in.scale_factor : 1.0f;
    const bool wide = w >= 760;
    const float side = std::min(w / 3, wide ? 70.0f : 56.0f);
    float nav = wide ? 116.0f : 0.0f;
    const float panel = wide && in.side_panel_open ? 284.0f : 0.0f;
    // Height 600 gives a top band of 48 and a footer from 572. Height 100 shrinks the top band to
    // (100 - 64) / 2 = 18, with the footer from 72, so the content keeps 54.
    const float top = std::clamp((h - 64) * 0.5f, 0.0f, 48.0f);
    const float bottom = std::max(h - 28, top + 1);
    const float content = bottom - top;
    const float right = std::max(w - panel, side + 1);
    const float z = in.zoom;

    FittedViewLayout out;
    out.top_band = box(0, 0, w, top);
    out.footer = box(0, bottom, w, h - bottom);
    out.left_margin = box(0, top, side, content);
    out.side_panel = box(w - panel, top, panel, content);
    Axis axis;
    if (in.extent.horizontal) {
        // In a short window the navigator gives way before the image: content 150 leaves it
        // min(116, 150 - 64 - 14) = 72.
        nav = std::min(nav, std::max(content - 64 - kStrip, 0.0f));
        out.navigator_band = box(side, bottom - kStrip - nav, right - side, kStrip + nav);
        out.navigator = box(side, bottom - kStrip - nav, right - side, nav);
        out.scrollbar = box(side, bottom - kStrip, right - side, kStrip);
        out.image_area = box(side, top, right - side, std::max(bottom - kStrip - nav - top, 1.0f));
        // Logical lengths become image pixels by multiplying by the scale and dividing by the
        // zoom: 600 points at scale 2 and zoom 0.5 show 2400. The offset is the distance from the
        // image's origin to the start of the area: origin -200 and side 70 give (140 + 200) / 0.5
        // = 680.
        axis = {static_cast<float>(in.extent.width), static_cast<float>(in.extent.height), (right - side) * s / z,
                (s * side - in.origin_x) / z, right - side};
    } else {
        out.navigator_band = box(right - kStrip - nav, top, kStrip + nav, content);
        out.navigator = box(right - kStrip - nav, top, nav, content);
        out.scrollbar = box(right - kStrip, top, kStrip, content);
        out.image_area = box(side, top, std::max(right - kStrip - nav - side, 1.0f), content);
        axis = {static_cast<float>(in.extent.height), static_cast<float>(in.extent.width), content * s / z,
                (s * top - in.origin_y) / z, content};
    }

    const float len = std::max(axis.length, 1.0f);
    const float visible = std::clamp(std::min(axis.length, axis.viewport), 0.0f, len);
    const float range = std::max(len - visible, 0.0f);
    // An image that fits has range 0, and the fraction stays 0 instead of dividing by it.
    const float fraction = range > 0 ? std::min(range, std::max(axis.offset, 0.0f)) / range : 0.0f;
    const float track = std::max(axis.track, 1.0f);

    ScrollTrack& n = out.navigator_track;
    // Fits the image's cross side into the navigator without enlarging it; the lower bound keeps
    // the scale above zero when the navigator has no room.
    n.scale = std::clamp(nav / std::max(axis.cross, 1.0f), 0.000001f, 1.0f);
    const float drawn = len * n.scale;
    const float span = std::min(drawn, track);
    // The thumb is raised to the minimum length, but not beyond the span: a computed 10 becomes
    // 18, or 12 on a span of 12.
    n.thumb_length = std::min(std::max(n.scale * visible, std::min(span, kMinimumThumb)), span);
    n.travel = std::max(span - n.thumb_length, 0.0f);
    n.offset = std::max((track - drawn) * 0.5f, 0.0f);
    // Only one term is non-zero. A drawn length of 1000 on a track of 600 at fraction 0.5 shifts
    // by 200; a drawn length of 400 is centred with a shift of -100.
    n.shift = std::max(drawn - track, 0.0f) * fraction - n.offset;
    n.thumb_position = n.travel * fraction + n.offset;
    n.range = range;
    n.visible = visible;

    ScrollTrack& b = out.scrollbar_track;
    // The whole image maps onto this track, so nothing scrolls beneath the thumb: 6000 image
    // pixels on 600 points give scale 0.1, and 1000 visible pixels a thumb of 100.
    b.scale = axis.track / len;
    b.thumb_length = std::min(std::max(b.scale * visible, std::min(axis.track, kMinimumThumb)), axis.track);
    b.travel = std::max(axis.track - b.thumb_length, 0.0f);
    b.offset = std::max((track - axis.track) * 0.5f, 0.0f);
    b.shift = -b.offset;
    b.thumb_position = fraction * b.travel + b.offset;
    b.range = range;
    b.visible = visible;
    return out;
}

}  // namespace brivanta::canvas
