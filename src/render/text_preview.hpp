#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/raster.hpp"
#include "render/scene.hpp"
#include "ui/render_image.hpp"

namespace brivanta::render {

// Display images of text objects drawn at the density a window shows the document at. These are
// the planning and drawing steps; the window's cache keeps the results between frames.

inline constexpr std::uint64_t kTextDisplayBudget = 32'000'000;  // pixels over all surfaces
inline constexpr std::uint32_t kMaxDisplaySide = 16'384;

// Document pixels; x, y signed because views may scroll past the document's origin.
using DisplayRect = core::DesktopRect;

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
core::Result<std::optional<DisplayRect>> text_display_rect(const annotation::AnnotationObject& object, const DisplayRect& document,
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
core::Result<image::BgraImage> render_text_display_image(const annotation::AnnotationObject& object, const TextDisplayPlan& plan);

// One cached display image and the plan it was drawn to.
struct TextDisplayEntry {
    std::shared_ptr<const annotation::AnnotationObject> object;  // the object as it was drawn
    ui::RenderImage image;
    TextDisplayPlan plan;
};

// What a view keeps between paints: the cache, replaced as a whole by every refresh, and the images
// that fell out of it, queued once each for the window to release.
struct TextDisplayCache {
    std::vector<TextDisplayEntry> entries;
    std::vector<ui::RenderImage> to_release;
};

// What a refresh reads of the view and its window.
struct TextDisplayView {
    // Present for a pin-hosted view whose pin shares its annotation-activation flag.
    std::optional<bool> pin_annotations_active;
    float logical_width = 0.0F;
    float logical_height = 0.0F;
    float scale_factor = 1.0F;
    float density = 1.0F;  // window pixels per document pixel: the document-to-window mapping's scale
    // The document region shown on screen; none when nothing is visible, or the error finding it.
    core::Result<std::optional<DisplayRect>> visible_region;
    std::uint32_t document_width = 0;
    std::uint32_t document_height = 0;
};

// Brings the cache up to date for the scene's text and number objects as the window shows them:
// reuses images that still fit (or already cover the needed region at full quality), draws the
// others within the display budget (over a region grown by half the view when the object had an
// image, so small pans keep reusing it), and queues the images that fell out for release. An
// object that fails to draw keeps no image while the others still refresh; the first such error is
// returned after the new cache is in place. Errors of the view or of planning empty the cache.
core::Result<void> refresh_text_display_images(TextDisplayCache& cache, const TextDisplayView& view,
                                               const Scene& scene);

// Installs the new entries and queues every old image they no longer use, unless already queued.
void replace_text_display_cache(TextDisplayCache& cache, std::vector<TextDisplayEntry> entries);

}  // namespace brivanta::render
