/*
 * Keeps a cache of text images drawn at the window's display density. refresh_text_display_images
 * finds the region each text object needs, plans surface sizes within a shared pixel budget, then
 * reuses a cached image or draws a new one for each plan. A plan travels with its image into the
 * cache, where later refreshes compare it with what they need. New entries are installed through
 * replace_text_display_cache, which first queues the images that dropped out for release.
 */
#include "render/text_preview.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <ranges>
#include <tuple>

#include "annotation/object_geometry.hpp"
#include "render/projected_text.hpp"

namespace brivanta::render {

namespace {

core::Error display_error(const char* message) { return core::Error::internal(message); }

// Zero, negative values and NaN give 0, and large values stop at the maximum; a plain cast of a
// value out of range would be undefined.
std::uint32_t saturate_u32(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// Widened to 64 bits because a signed 32-bit origin plus an unsigned 32-bit length can exceed
// either type.
std::int64_t right_of(const DisplayRect& r) { return std::int64_t{r.x} + r.width; }
std::int64_t bottom_of(const DisplayRect& r) { return std::int64_t{r.y} + r.height; }

bool contains(const DisplayRect& outer, const DisplayRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && right_of(inner) <= right_of(outer) &&
           bottom_of(inner) <= bottom_of(outer);
}

// Whether a surface shows its rectangle at the density itself, neither scaled down for the budget
// nor clamped at the largest side.
bool at_full_quality(const DisplayRect& rect, std::uint32_t width, std::uint32_t height, float density) {
    // Must round as plan_text_display_surfaces does when the budget suffices, and as
    // display_surface_size does with Rounding::up. A length of 101 at density 1.5 needs 152
    // pixels; a surface of 151 counts as reduced.
    const auto full = [&](std::uint32_t length) {
        return std::max(std::ceil(static_cast<double>(length) * static_cast<double>(density)), 1.0);
    };
    return static_cast<double>(width) == full(rect.width) && static_cast<double>(height) == full(rect.height);
}
bool at_full_quality(const TextDisplayPlan& plan) {
    return at_full_quality(plan.rect, plan.surface_width, plan.surface_height, plan.density);
}

std::uint64_t surface_pixels(const TextDisplayPlan& plan) {
    return std::uint64_t{plan.surface_width} * plan.surface_height;
}

// The same object drawn for the same layer at the same density and window scale.
bool same_drawing(const TextDisplayEntry& entry, const TextDisplayPlan& plan, const annotation::AnnotationObject& object) {
    // Rectangle and surface size are left out on purpose: a match says the drawing is unchanged
    // even if another part of it is now needed. The layer is an index into the scene, so an object
    // that moves to another index is drawn again.
    const TextDisplayPlan& drawn = entry.plan;
    return drawn.layer == plan.layer && drawn.density == plan.density && drawn.window_scale == plan.window_scale &&
           annotation::annotation_equals(*entry.object, object);
}

bool reusable(const TextDisplayEntry& entry, const TextDisplayPlan& plan, const annotation::AnnotationObject& object) {
    if (!same_drawing(entry, plan, object)) return false;
    const TextDisplayPlan& drawn = entry.plan;
    const bool exact = drawn.rect == plan.rect && drawn.surface_width == plan.surface_width &&
                       drawn.surface_height == plan.surface_height;
    // A reduced image is reused only for exactly the same rectangle and size. A larger image may
    // stand in for a smaller region only when both are at full quality, since otherwise their
    // scales could differ.
    return exact || (at_full_quality(drawn) && at_full_quality(plan) && contains(drawn.rect, plan.rect));
}

core::Result<ui::RenderImage> display_image(image::BgraImage pixels) {
    if (pixels.pixels.size() < std::uint64_t{pixels.width} * pixels.height * 4) {
        return display_error("文字显示图尺寸不一致");
    }
    return ui::RenderImage::from_image(std::move(pixels));
}

}  // namespace

core::Result<std::optional<DisplayRect>> text_display_rect(const annotation::AnnotationObject& object, const DisplayRect& document,
                                                           const DisplayRect& visible, float density) {
    const float outline = object.tool == annotation::Tool::Text && object.style.text.outline ? object.style.text.outline_width : 0.0F;
    // The last term is two surface pixels expressed in document pixels. A stroke of 4 without a
    // wider outline gives 4 + 3 + 1 = 8 at density 2, and 4 + 3 + 4 = 11 at density 0.5.
    const double h = static_cast<double>(std::max(object.style.width, outline)) + 3.0 + 2.0 / static_cast<double>(density);
    const annotation::Rect b = annotation::annotation_rotated_bounds(object);
    // A density of zero is caught here too, as it makes the margin infinite. NaN has to stop here
    // because the clamping and integer casts below can't handle it.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height) ||
        !std::isfinite(object.style.width) || !std::isfinite(outline) || !std::isfinite(h)) {
        return display_error("文字显示范围无效");
    }
    if (b.width <= 0.0F || b.height <= 0.0F) return std::optional<DisplayRect>{};
    const std::int64_t clip_left = std::max<std::int64_t>(document.x, visible.x);
    const std::int64_t clip_top = std::max<std::int64_t>(document.y, visible.y);
    const std::int64_t clip_right = std::min(right_of(document), right_of(visible));
    const std::int64_t clip_bottom = std::min(bottom_of(document), bottom_of(visible));
    // Besides ending early, this ensures low < high for the clamps in `edge`, as std::clamp
    // requires an ordered range.
    if (clip_left >= clip_right || clip_top >= clip_bottom) return std::optional<DisplayRect>{};
    // Edges are clamped to the clip while still doubles: a finite coordinate may lie far beyond
    // what a 64-bit integer holds.
    const auto edge = [](double value, std::int64_t low, std::int64_t high) {
        return static_cast<std::int64_t>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    // Rounds outwards so that partly touched pixels are included: x 10.4, width 20 and margin 8
    // span 2.4 to 38.4 and become 2 to 39.
    const auto left = edge(std::floor(b.x - h), clip_left, clip_right);
    const auto right = edge(std::ceil(static_cast<double>(b.x) + b.width + h), clip_left, clip_right);
    const auto top = edge(std::floor(b.y - h), clip_top, clip_bottom);
    const auto bottom = edge(std::ceil(static_cast<double>(b.y) + b.height + h), clip_top, clip_bottom);
    // Bounds wholly outside the clip have both edges clamped to the same side, which leaves no
    // width or height.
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
    // With no more items than budget pixels, each can get at least one, and the reservation below
    // can't go under zero.
    if (items.size() > kTextDisplayBudget) return display_error("文字对象数量超过显示预算");
    const double d = density;
    double full = 0.0;
    for (const auto& item : items) {
        if (item.rect.width == 0 || item.rect.height == 0) return display_error("文字显示区域为空");
        full += std::max(std::ceil(item.rect.width * d), 1.0) * std::max(std::ceil(item.rect.height * d), 1.0);
    }
    const bool over = full > static_cast<double>(kTextDisplayBudget);
    // Area grows with the square of the scale, hence the root: full sizes of 128,000,000 pixels
    // against 32,000,000 give √0.25 = 0.5, so both sides are halved.
    const double level = (over ? std::sqrt(static_cast<double>(kTextDisplayBudget) / full) : 1.0) * d;
    // Rounding down keeps scaled sizes from creeping over the budget; rounding up otherwise gives
    // the sizes at_full_quality expects.
    const auto round = [&](double value) { return over ? std::floor(value) : std::ceil(value); };
    std::uint64_t remaining = kTextDisplayBudget;
    std::vector<TextDisplayPlan> plans;
    plans.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::uint64_t w = std::max<std::uint64_t>(saturate_u32(round(level * items[i].rect.width)), 1);
        std::uint64_t h = std::max<std::uint64_t>(saturate_u32(round(level * items[i].rect.height)), 1);
        // One pixel stays reserved for every later item.
        const std::uint64_t available = remaining - (items.size() - i - 1);
        // Reached when sides raised to one pixel use more than their share. The root shrinks both
        // sides alike: 20 × 10 with 100 available becomes 14 × 7.
        if (w * h > available) {
            const double f = std::sqrt(static_cast<double>(available) / static_cast<double>(w * h));
            w = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::floor(static_cast<double>(w) * f)), 1);
            h = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::floor(static_cast<double>(h) * f)), 1);
            // Needed when a side was held at 1: 1 × 1000 with 100 available becomes 1 × 316, and
            // the longer side is then cut to 100. The loop ends because at least one pixel is
            // available.
            while (w * h > available) {
                if (w >= h) {
                    --w;
                } else {
                    --h;
                }
            }
        }
        remaining -= w * h;
        // Stores the requested density, not the reduced level, so that at_full_quality can tell
        // when a surface was scaled down.
        plans.push_back({items[i].rect, items[i].layer, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), density,
                         window_scale});
    }
    return plans;
}

std::pair<std::uint32_t, std::uint32_t> display_surface_size(const DisplayRect& rect, float density, Rounding rounding) {
    const auto side = [&](std::uint32_t length) {
        const double scaled = static_cast<double>(length) * static_cast<double>(density);
        const double rounded = rounding == Rounding::up ? std::ceil(scaled) : std::floor(scaled);
        // A side of 10,000 at density 2 is held at 16,384 instead of 20,000, and at_full_quality
        // then reports the surface as reduced.
        return std::clamp<std::uint32_t>(saturate_u32(rounded), 1, kMaxDisplaySide);
    };
    return {side(rect.width), side(rect.height)};
}

// A view at x 100 and 200 wide grows to 0 … 400 before the document cuts it. Where the two don't
// meet, the size is held at 0, as a negative difference would wrap to a huge unsigned value.
DisplayRect grow_visible_region(const DisplayRect& v, const DisplayRect& d) {
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{v.x} - v.width / 2, d.x);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{v.y} - v.height / 2, d.y);
    const std::int64_t right = std::min(right_of(d), right_of(v) + v.width / 2);
    const std::int64_t bottom = std::min(bottom_of(d), bottom_of(v) + v.height / 2);
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::uint32_t>(std::max<std::int64_t>(right - left, 0)),
            static_cast<std::uint32_t>(std::max<std::int64_t>(bottom - top, 0))};
}

core::Result<image::BgraImage> render_text_display_image(const annotation::AnnotationObject& object, const TextDisplayPlan& plan) {
    // The projection's source rectangle is unsigned, so a negative origin would wrap; an empty
    // rectangle would divide by zero in the scales below.
    if (plan.rect.x < 0 || plan.rect.y < 0 || plan.rect.width == 0 || plan.rect.height == 0) {
        return display_error("文字显示区域为空");
    }
    image::BgraImage image;
    image.width = plan.surface_width;
    image.height = plan.surface_height;
    try {
        image.pixels.assign(static_cast<std::size_t>(plan.surface_width) * plan.surface_height * 4, 0);
    } catch (const std::bad_alloc&) {
        // Only this object goes without an image this time; the others still refresh.
        return core::Error::untranslated(core::ErrorKind::budget, "文字显示图内存不足");
    }
    OutputProjection projection;
    projection.source = {static_cast<std::uint32_t>(plan.rect.x), static_cast<std::uint32_t>(plan.rect.y), plan.rect.width,
                         plan.rect.height};
    projection.output_width = plan.surface_width;
    projection.output_height = plan.surface_height;
    // Taken from the real sizes on each axis and not from the density, since rounding and the
    // budget change them: 152 surface pixels over 101 document pixels give about 1.505 at density
    // 1.5.
    projection.scale_x = static_cast<float>(plan.surface_width) / static_cast<float>(plan.rect.width);
    projection.scale_y = static_cast<float>(plan.surface_height) / static_cast<float>(plan.rect.height);
    BRIVANTA_TRY_VOID(render_projected_text(object, image, projection));
    return image;
}

void replace_text_display_cache(TextDisplayCache& cache, std::vector<TextDisplayEntry> entries) {
    const auto kept = [&](const ui::RenderImage& image) {
        return std::ranges::any_of(entries, [&](const TextDisplayEntry& e) { return e.image == image; });
    };
    for (TextDisplayEntry& old : cache.entries) {
        // A reused entry carries the same image into the new list, so that image must not be
        // queued. Searching the queue also covers two old entries that share one image.
        if (old.image.is_empty() || kept(old.image) || std::ranges::find(cache.to_release, old.image) != cache.to_release.end()) {
            continue;
        }
        cache.to_release.push_back(std::move(old.image));
    }
    // Has to come last: the loop above still compares against `entries` and moves images out of
    // the old list.
    cache.entries = std::move(entries);
}

core::Result<void> refresh_text_display_images(TextDisplayCache& cache, const TextDisplayView& view,
                                               const Scene& scene) {
    // Every early return leaves an empty cache; its images go to the release queue.
    const auto empty_with = [&](core::Result<void> result) {
        replace_text_display_cache(cache, {});
        return result;
    };
    // An absent flag doesn't equal false, so a view without one carries on; only an explicit false
    // empties the cache.
    if (view.pin_annotations_active == false) return empty_with(core::ok());
    const double scale = view.scale_factor;
    if (saturate_u32(std::round(view.logical_width * scale)) == 0 || saturate_u32(std::round(view.logical_height * scale)) == 0) {
        return empty_with(core::ok());
    }
    // Three outcomes are kept apart: an error is passed on, no region is a success with nothing to
    // show, and a region goes on to planning.
    if (!view.visible_region) return empty_with(view.visible_region.error());
    if (!*view.visible_region) return empty_with(core::ok());
    const DisplayRect visible = **view.visible_region;
    const DisplayRect document{0, 0, view.document_width, view.document_height};
    const float density = view.density;

    std::vector<TextDisplayItem> items;
    // Layers and objects are paired by index, so the shorter list sets the end. The index travels
    // through item and plan and later selects the object again.
    for (std::size_t i = 0; i < scene.layers.size() && i < scene.objects.size(); ++i) {
        const annotation::AnnotationObject& object = scene.objects[i];
        if (layer_kind(scene.layers[i]) != LayerKind::Image ||
            (object.tool != annotation::Tool::Text && object.tool != annotation::Tool::Serial)) {
            continue;
        }
        auto rect = text_display_rect(object, document, visible, density);
        if (!rect) return empty_with(rect.error());
        if (*rect) items.push_back({i, **rect});
    }
    auto planned = plan_text_display_surfaces(items, density, view.scale_factor);
    if (!planned) return empty_with(planned.error());
    // Pixels of all planned surfaces, kept current below as plans are swapped for larger ones.
    std::uint64_t total = 0;
    for (const TextDisplayPlan& plan : *planned) total += surface_pixels(plan);

    std::vector<TextDisplayEntry> entries;
    std::optional<core::Error> first_error;
    for (TextDisplayPlan plan : *planned) {
        const annotation::AnnotationObject& object = scene.objects[plan.layer];
        const auto reuse = std::ranges::find_if(cache.entries, [&](const TextDisplayEntry& e) { return reusable(e, plan, object); });
        if (reuse != cache.entries.end()) {
            // The entry keeps the plan it was drawn to, so the next refresh checks against the
            // region the image really covers.
            entries.push_back(*reuse);
            continue;
        }
        const bool drawn_before = std::ranges::any_of(cache.entries, [&](const TextDisplayEntry& e) { return same_drawing(e, plan, object); });
        // An unchanged object whose image no longer covers the need suggests a moving view, so a
        // wider region is worth drawing. A reduced plan gains nothing from this, as its image
        // couldn't be reused for another region.
        if (at_full_quality(plan) && drawn_before) {
            auto grown = text_display_rect(object, document, grow_visible_region(visible, document), density);
            if (!grown) return empty_with(grown.error());
            if (*grown) {
                TextDisplayPlan larger = plan;
                larger.rect = **grown;
                std::tie(larger.surface_width, larger.surface_height) = display_surface_size(larger.rect, density, Rounding::up);
                // Swaps this plan's share for the larger one: 20,000,000 in total, less 2,000,000,
                // plus 6,000,000 gives 24,000,000, which fits. Later objects then see the raised
                // total.
                const std::uint64_t with_larger = total - surface_pixels(plan) + surface_pixels(larger);
                if (at_full_quality(larger) && with_larger <= kTextDisplayBudget) {
                    plan = larger;
                    total = with_larger;
                }
            }
        }
        auto image = render_text_display_image(object, plan);
        auto wrapped = image ? display_image(std::move(*image)) : core::Result<ui::RenderImage>(image.error());
        if (!wrapped) {
            if (!first_error) first_error = wrapped.error();
            continue;
        }
        // Stores its own copy of the object, so that same_drawing compares later scenes with what
        // was actually drawn.
        entries.push_back({std::make_shared<const annotation::AnnotationObject>(object), std::move(*wrapped), plan});
    }
    // Installed before the error is returned, so one failed object doesn't cost the others their
    // images.
    replace_text_display_cache(cache, std::move(entries));
    if (first_error) return *first_error;
    return core::ok();
}

}  // namespace brivanta::render
