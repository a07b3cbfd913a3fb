#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "render/raster.hpp"

namespace brivanta::capture_window {

using render::BgraImage;
using image::PixelRect;

// The magnifier's pixels round the pointer: at most 24 × 24, sliding inward at the edges.
struct MagnifierPatch {
    BgraImage image;
    std::uint32_t pixel_x = 0;  // the sampled pixel inside the patch
    std::uint32_t pixel_y = 0;
    std::uint32_t colour = 0;  // 0x00RRGGBB
};

// None unless (x, y) lies in the source, whose canvas starts at (0, 0) and is `width` × `height`.
std::optional<MagnifierPatch> sample_magnifier_patch(const render::TileSet& source, std::uint32_t width,
                                                     std::uint32_t height, std::int32_t x, std::int32_t y);

// The preferred screen while it holds at least 15 % of the rectangle's width and height, else
// the screen with the largest overlap (first listed on ties), else the preferred one.
std::size_t pick_screen_for_rect(const PixelRect& rect, std::size_t preferred, std::span<const PixelRect> screens);

// The capture view's area flag pair: refresh the area-dependent state; the editor's area is not
// usable.
struct AreaFlags {
    bool refresh = false;
    bool unusable = false;
    friend bool operator==(const AreaFlags&, const AreaFlags&) = default;
};

// What the annotation editor says of its area: absent (no area state), no area, or an area, with
// the size of its canvas.
struct EditorArea {
    bool present = false;
    std::optional<PixelRect> area;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
};

// Whether the editor's area lies within its canvas; flags an unusable area, and asks for a
// refresh when a previously unusable area became usable again.
bool editor_area_within_canvas(AreaFlags& flags, const EditorArea& editor);

// `new_area`: not given (nothing happens), no area, or an area. Asks for a refresh when the
// editor's usable area changed.
void note_editor_area_change(AreaFlags& flags, const EditorArea& editor,
                             const std::optional<std::optional<PixelRect>>& new_area);

using Instant = std::chrono::steady_clock::time_point;

// The earliest of `start` and, for each pending instant, that instant + 220 ms when still in the
// future, or the instant itself when already due.
std::optional<Instant> earliest_wake_deadline(std::optional<Instant> start,
                                              std::span<const std::optional<Instant>> pending, Instant now);

}  // namespace brivanta::capture_window
