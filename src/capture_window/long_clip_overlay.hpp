#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "capture_window/long_clip_palette.hpp"
#include "core/geometry.hpp"
#include "long_clip/clip_view.hpp"

// What the clip editor paints on and beside the clipped image, as simple items in window logical
// pixels: the rail strip with its ruler, the cuts shown in place, the seams of collapsed cuts,
// the dimmed cross trims, the band or its anchor, the frame and the grips of the four edges.
namespace brivanta::capture_window {

struct ClipOverlayFill {
    core::RectF bounds;
    std::uint32_t rgba = 0;
    float radius = 0;
};
struct ClipOverlayLine {
    std::vector<core::PointF> points;
    std::uint32_t rgba = 0;
    float width = 1;
};
// Lines painted only inside `clip` (the hatching of a cut shown in place).
struct ClipOverlayClippedLines {
    core::RectF clip;
    std::vector<ClipOverlayLine> lines;
};
using ClipOverlayItem = std::variant<ClipOverlayFill, ClipOverlayLine, ClipOverlayClippedLines>;

// Where the shown image lies in the window (logical pixels): X image pixels per pixel, its along
// span Z … E and cross span Y … F, the canvas's along span A0 … A1.
struct ClipPlacement {
    bool horizontal = false;
    float scale = 1;
    float along_start = 0, along_end = 0;
    float cross_start = 0, cross_end = 0;
    float canvas_start = 0, canvas_end = 0;
};

std::optional<ClipPlacement> clip_placement(const long_clip::LongClipView& view);
// An along range by a cross range as a window rectangle, each pair ordered.
core::RectF clip_axis_rect(bool horizontal, float a0, float a1, float c0, float c1);
// The major ruler step for X image pixels per logical pixel: the first of 100 … 5000 at least 60
// px apart, else 10000.
std::uint32_t clip_ruler_step(float scale);

// The numbers of the ruler's major ticks of a vertical clip (none for a horizontal one): where
// along the window each is centred, and its text.
struct ClipRulerLabel {
    float along = 0;
    std::string text;
};
std::vector<ClipRulerLabel> clip_ruler_labels(const long_clip::LongClipView& view);

// The items in paint order; nothing without a shown clip.
std::vector<ClipOverlayItem> long_clip_overlay(const long_clip::LongClipView& view, const ClipChromePalette& palette);

}  // namespace brivanta::capture_window
