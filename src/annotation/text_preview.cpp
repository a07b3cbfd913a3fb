/*
 * Turns text objects into display images in three steps: find the document rectangle an object
 * touches, share a pixel budget among the surfaces, then draw one object over its planned
 * rectangle. The plan carries rectangle and surface size from the second step to the third. Edge
 * sums use 64-bit integers, and doubles are limited before they become integers. An object that
 * has nothing to show gives an empty optional, while unusable numbers give an error.
 */
#include "annotation/text_preview.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/geometry.hpp"
#include "annotation/projected_text.hpp"

namespace brivanta::annotation {

namespace {

core::Error display_error(const char* message) { return core::Error::internal(message); }

// The negated comparison sends NaN to 0 along with zero and negative values. Limiting comes before
// the cast because converting an out-of-range double to an integer is undefined.
std::uint32_t saturate_u32(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

std::int64_t right_of(const DisplayRect& r) { return std::int64_t{r.x} + r.width; }
std::int64_t bottom_of(const DisplayRect& r) { return std::int64_t{r.y} + r.height; }

}  // namespace

core::Result<std::optional<DisplayRect>> text_display_rect(const AnnotationObject& object, const DisplayRect& document,
                                                           const DisplayRect& visible, float density) {
    const float outline = object.tool == Tool::Text && object.style.text.outline ? object.style.text.outline_width : 0.0F;
    // The last term is two surface pixels expressed in document pixels. Width 4 without an outline
    // at density 2 grows each side by 4 + 3 + 1 = 8.
    const double h = static_cast<double>(std::max(object.style.width, outline)) + 3.0 + 2.0 / static_cast<double>(density);
    const Rect b = annotation_rotated_bounds(object);
    // This has to run before the casts below, which are undefined for NaN or infinity. A density
    // of 0 is caught here too, because it makes h infinite.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height) ||
        !std::isfinite(object.style.width) || !std::isfinite(outline) || !std::isfinite(h)) {
        return display_error("文字显示范围无效");
    }
    if (b.width <= 0.0F || b.height <= 0.0F) return std::optional<DisplayRect>{};
    // Intersects the document with the visible region; no overlap is a normal empty result, not an
    // error.
    const std::int64_t clip_left = std::max<std::int64_t>(document.x, visible.x);
    const std::int64_t clip_top = std::max<std::int64_t>(document.y, visible.y);
    const std::int64_t clip_right = std::min(right_of(document), right_of(visible));
    const std::int64_t clip_bottom = std::min(bottom_of(document), bottom_of(visible));
    if (clip_left >= clip_right || clip_top >= clip_bottom) return std::optional<DisplayRect>{};
    // Floor and ceil both round outward so partly covered pixels are kept: x 10.5, width 20 and h
    // 8 give 2 to 39 before clipping.
    const auto left = std::max(static_cast<std::int64_t>(std::floor(b.x - h)), clip_left);
    const auto right = std::min(static_cast<std::int64_t>(std::ceil(static_cast<double>(b.x) + b.width + h)), clip_right);
    const auto top = std::max(static_cast<std::int64_t>(std::floor(b.y - h)), clip_top);
    const auto bottom = std::min(static_cast<std::int64_t>(std::ceil(static_cast<double>(b.y) + b.height + h)), clip_bottom);
    if (left >= right || top >= bottom) return std::optional<DisplayRect>{};
    return std::optional<DisplayRect>{DisplayRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                                  static_cast<std::uint32_t>(right - left),
                                                  static_cast<std::uint32_t>(bottom - top)}};
}

core::Result<std::vector<TextDisplayPlan>> plan_text_display_surfaces(const std::vector<TextDisplayItem>& items,
                                                                      float density, float window_scale) {
    if (!std::isfinite(density) || !(density > 0.0F) || !std::isfinite(window_scale) || !(window_scale > 0.0F)) {
        return display_error("文字显示密度无效");
    }
    // Every surface takes at least one pixel, so more items than pixels can never fit. This also
    // keeps the reservation subtraction in the loop from wrapping below zero.
    if (items.size() > kTextDisplayBudget) return display_error("文字对象数量超过显示预算");
    const double d = density;
    double full = 0.0;
    for (const auto& item : items) {
        if (item.rect.width == 0 || item.rect.height == 0) return display_error("文字显示区域为空");
        full += std::max(std::ceil(item.rect.width * d), 1.0) * std::max(std::ceil(item.rect.height * d), 1.0);
    }
    const bool over = full > static_cast<double>(kTextDisplayBudget);
    // The factor applies to both sides, hence the square root: a full size of 128,000,000 pixels
    // is four times the budget, so each side is halved and the area quartered.
    const double level = (over ? std::sqrt(static_cast<double>(kTextDisplayBudget) / full) : 1.0) * d;
    // Rounding down while shrinking keeps the total from creeping over the budget; rounding up
    // otherwise matches the sizes summed in full.
    const auto round = [&](double value) { return over ? std::floor(value) : std::ceil(value); };
    std::uint64_t remaining = kTextDisplayBudget;
    std::vector<TextDisplayPlan> plans;
    plans.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::uint64_t w = std::max<std::uint64_t>(saturate_u32(round(level * items[i].rect.width)), 1);
        std::uint64_t h = std::max<std::uint64_t>(saturate_u32(round(level * items[i].rect.height)), 1);
        // One pixel stays reserved for every later item.
        const std::uint64_t available = remaining - (items.size() - i - 1);
        // Raising a side to 1 can still exceed the share: a 1 × 1,000,000 rectangle at level 0.5
        // takes 1 × 500,000, twice its scaled area. Both sides fit 32 bits, so the product cannot
        // overflow 64.
        if (w * h > available) {
            const double f = std::sqrt(static_cast<double>(available) / static_cast<double>(w * h));
            w = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::floor(static_cast<double>(w) * f)), 1);
            h = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::floor(static_cast<double>(h) * f)), 1);
            // The minimum of 1 can leave the scaled size too large. For 1 × 100 with 50 available,
            // the factor 0.707 gives 1 × 70, and the loop trims the height to 50. It ends because
            // at least one pixel is available, which 1 × 1 fits.
            while (w * h > available) {
                if (w >= h) {
                    --w;
                } else {
                    --h;
                }
            }
        }
        // Afterwards at least one pixel remains for each item still to come, which the next
        // round's subtraction relies on.
        remaining -= w * h;
        plans.push_back({items[i].rect, items[i].layer, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), density,
                         window_scale});
    }
    return plans;
}

// Sizes one rectangle by itself, without the shared budget: length 101 at density 1.5 is 151.5,
// giving 152 rounded up or 151 rounded down. Each side is held to 1 through kMaxDisplaySide
// separately, so a very long rectangle may change its proportions.
std::pair<std::uint32_t, std::uint32_t> display_surface_size(const DisplayRect& rect, float density, Rounding rounding) {
    const auto side = [&](std::uint32_t length) {
        const double scaled = static_cast<double>(length) * static_cast<double>(density);
        const double rounded = rounding == Rounding::up ? std::ceil(scaled) : std::floor(scaled);
        return std::clamp<std::uint32_t>(saturate_u32(rounded), 1, kMaxDisplaySide);
    };
    return {side(rect.width), side(rect.height)};
}

// Here v is the visible region and d the document. With x 100 and width 200 in a document from 0
// to 350, the result spans 0 to 350. Halves are integer divisions, so width 101 grows by 50 a
// side; without overlap the negative extent becomes 0.
DisplayRect grow_visible_region(const DisplayRect& v, const DisplayRect& d) {
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{v.x} - v.width / 2, d.x);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{v.y} - v.height / 2, d.y);
    const std::int64_t right = std::min(right_of(d), right_of(v) + v.width / 2);
    const std::int64_t bottom = std::min(bottom_of(d), bottom_of(v) + v.height / 2);
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::uint32_t>(std::max<std::int64_t>(right - left, 0)),
            static_cast<std::uint32_t>(std::max<std::int64_t>(bottom - top, 0))};
}

core::Result<image::BgraImage> render_text_display_image(const AnnotationObject& object, const TextDisplayPlan& plan) {
    // The projection source is unsigned, so a negative origin would wrap to a huge coordinate; the
    // zero sizes would divide by zero below.
    if (plan.rect.x < 0 || plan.rect.y < 0 || plan.rect.width == 0 || plan.rect.height == 0) {
        return display_error("文字显示区域为空");
    }
    image::BgraImage image;
    image.width = plan.surface_width;
    image.height = plan.surface_height;
    image.pixels.assign(static_cast<std::size_t>(plan.surface_width) * plan.surface_height * 4, 0);
    output_projection::OutputProjection projection;
    projection.source = {static_cast<std::uint32_t>(plan.rect.x), static_cast<std::uint32_t>(plan.rect.y), plan.rect.width,
                         plan.rect.height};
    projection.output_width = plan.surface_width;
    projection.output_height = plan.surface_height;
    // Scales come from the actual surface size, not the plan's density, because rounding and the
    // budget change it: 101 document pixels on 152 surface pixels scale by about 1.505, not 1.5.
    projection.scale_x = static_cast<float>(plan.surface_width) / static_cast<float>(plan.rect.width);
    projection.scale_y = static_cast<float>(plan.surface_height) / static_cast<float>(plan.rect.height);
    BRIVANTA_TRY_VOID(render_projected_text(object, image, projection));
    return image;
}

}  // namespace brivanta::annotation
