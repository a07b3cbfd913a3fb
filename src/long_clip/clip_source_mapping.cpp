#include "long_clip/clip_source_mapping.hpp"

#include <algorithm>
#include <cstring>

#include "long_clip/clip_preview.hpp"

namespace brivanta::long_clip {

core::Result<image::BgraImage> map_recognition_image_to_clip(image::BgraImage image, const image::PixelRect& range,
                                                             const LongClip& clip) {
    if (auto failure = annotation::validate_long_clip(clip))
        return core::Error::bad_input(core::BilingualText::untranslated(*failure));
    if (image.width != range.width || image.height != range.height || !image.has_consistent_size())
        return core::Error::bad_input(core::BilingualText::untranslated("识别图片与原图范围不一致"));
    image::BgraImage out;
    out.pixels.assign(image.pixels.size(), 0xFF);
    out.width = image.width;
    out.height = image.height;
    out.extra = image.extra;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (const ProjectionSegment& segment : build_long_clip_projection(clip, {}).segments) {
        if (!segment.kept_rect) continue;
        const auto part = core::intersect(*segment.kept_rect, range);
        if (!part) continue;
        const std::size_t x = part->x - range.x;
        for (std::uint32_t y = part->y; y < part->y + part->height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y - range.y) * row + x * 4;
            std::memcpy(out.pixels.data() + at, image.pixels.data() + at, static_cast<std::size_t>(part->width) * 4);
        }
    }
    return out;
}

core::Result<std::optional<image::PixelRect>> visible_clip_source_region(const LongClipProjection& projection,
                                                                         const ClipViewTransform& view,
                                                                         const image::PixelRect& client) {
    std::optional<image::PixelRect> bounds;
    for (const ProjectionSegment& segment : projection.segments) {
        BRIVANTA_TRY(const auto visible, visible_image_range(segment.projected_rect, view, client));
        if (!visible) continue;
        const image::PixelRect source{static_cast<std::uint32_t>(visible->x - segment.offset_x),
                                      static_cast<std::uint32_t>(visible->y - segment.offset_y), visible->width,
                                      visible->height};
        if (!bounds) {
            bounds = source;
            continue;
        }
        const std::uint64_t right = std::max<std::uint64_t>(std::uint64_t{bounds->x} + bounds->width, std::uint64_t{source.x} + source.width);
        const std::uint64_t bottom = std::max<std::uint64_t>(std::uint64_t{bounds->y} + bounds->height, std::uint64_t{source.y} + source.height);
        bounds->x = std::min(bounds->x, source.x);
        bounds->y = std::min(bounds->y, source.y);
        bounds->width = static_cast<std::uint32_t>(right - bounds->x);
        bounds->height = static_cast<std::uint32_t>(bottom - bounds->y);
    }
    return bounds;
}

}  // namespace brivanta::long_clip
