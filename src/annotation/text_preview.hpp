#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/raster.hpp"

namespace brivanta::annotation {

// Display images of text objects drawn at the density a window shows the document at. These are
// the planning and drawing steps; the window's cache keeps the results between frames.

inline constexpr std::uint64_t kTextDisplayBudget = 32'000'000;  // pixels over all surfaces
inline constexpr std::uint32_t kMaxDisplaySide = 16'384;

// Document pixels; x, y signed because views may scroll past the document's origin.
using DisplayRect = raster::CanvasRect;

struct TextDisplayItem {
    std::uint64_t layer = 0;
    DisplayRect rect;
};

struct TextDisplayPlan {
    DisplayRect rect;
    std::uint64_t layer = 0;
    std::uint32_t surface_width = 0;
    std::uint32_t surface_height = 0;
    float density = 1.0F;
    float window_scale = 1.0F;
};

// The document region an object's display image must cover: its rotated bounds grown by the
// stroke and a two-pixel margin, within the document and the visible region.
core::Result<std::optional<DisplayRect>> text_display_rect(const AnnotationObject& object, const DisplayRect& document,
                                                           const DisplayRect& visible, float density);

// Surface sizes for every item within the 32,000,000-pixel budget: all scaled down alike when the
// full sizes do not fit, and no later item ever starved below one pixel.
core::Result<std::vector<TextDisplayPlan>> plan_text_display_surfaces(const std::vector<TextDisplayItem>& items,
                                                                      float density, float window_scale);

enum class Rounding : std::uint8_t { down, up };
std::pair<std::uint32_t, std::uint32_t> display_surface_size(const DisplayRect& rect, float density, Rounding rounding);

// The visible region grown by half its size on each side, within the document.
DisplayRect grow_visible_region(const DisplayRect& visible, const DisplayRect& document);

// The object drawn over the plan's rectangle at the plan's surface size.
core::Result<image::BgraImage> render_text_display_image(const AnnotationObject& object, const TextDisplayPlan& plan);

}  // namespace brivanta::annotation
