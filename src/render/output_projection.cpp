/*
 * Maps between source coordinates and output pixels in both directions. Going forward, a point has
 * the source origin subtracted, is multiplied by the scale and then has the offset subtracted;
 * filling a new image applies the inverse at each pixel centre, so the two formulas must change
 * together. The text check uses the forward direction to find the output area an object touches,
 * then tests whether the work area for it can be planned.
 */
#include "render/output_projection.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "annotation/object_geometry.hpp"
#include "render/projected_text.hpp"

namespace brivanta::render {

namespace {

float clamp_edge(float value, std::uint32_t limit) {
    return std::clamp(value, 0.0f, static_cast<float>(limit));
}

}  // namespace

core::Result<BgraImage> new_output_projection(const OutputProjection& projection,
                                              const TileSet& source) {
    const std::uint64_t count =
        static_cast<std::uint64_t>(projection.output_width) * projection.output_height;
    // Staying below 2^62 pixels keeps the byte count, four per pixel, within 64 bits.
    if (count >= (std::uint64_t{1} << 62))
        return render_error(core::ErrorKind::budget, "导出像素大小溢出");
    BgraImage out;
    try {
        out.pixels.resize(static_cast<std::size_t>(count) * 4);
    } catch (const std::bad_alloc&) {
        return render_error(core::ErrorKind::budget, "导出图像内存不足");
    }
    out.width = projection.output_width;
    out.height = projection.output_height;
    // Sample columns are the same for every row: compute them once.
    std::vector<float> sample_x(projection.output_width);
    // The 0.5 samples at the pixel's centre. With scale 2, offset 0 and source x 10, columns 0 and
    // 1 sample x = 10.25 and 10.75.
    for (std::uint32_t i = 0; i < projection.output_width; ++i)
        sample_x[i] = (static_cast<float>(i) + 0.5f + projection.offset_x) / projection.scale_x +
                      static_cast<float>(projection.source.x);
    std::uint8_t* to = out.pixels.data();
    for (std::uint32_t j = 0; j < projection.output_height; ++j) {
        const float sy = (static_cast<float>(j) + 0.5f + projection.offset_y) / projection.scale_y +
                         static_cast<float>(projection.source.y);
        for (std::uint32_t i = 0; i < projection.output_width; ++i, to += 4) {
            const BgraColour colour = sample_tiled_image_pixel(source, sample_x[i], sy);
            std::memcpy(to, colour.data(), 4);
        }
    }
    return out;
}

// The margin is in output pixels and is not scaled. Edges round outward, so partly covered pixels
// are included: with source x 10, scale 2, offset 0 and margin 1, a rectangle at x 12 of width 3
// spans columns 3 to 11, the end excluded. In an output 10 wide the end is clamped to 10.
std::optional<PixelRect> project_rect_to_output(const OutputProjection& projection,
                                                const RectF& rect, float margin) {
    const float dx = (rect.x - static_cast<float>(projection.source.x)) * projection.scale_x;
    const float dy = (rect.y - static_cast<float>(projection.source.y)) * projection.scale_y;
    const float left = clamp_edge(std::floor(dx - projection.offset_x - margin), projection.output_width);
    const float top = clamp_edge(std::floor(dy - projection.offset_y - margin), projection.output_height);
    const float right = clamp_edge(
        std::ceil(projection.scale_x * rect.width + dx - projection.offset_x + margin),
        projection.output_width);
    const float bottom = clamp_edge(
        std::ceil(projection.scale_y * rect.height + dy - projection.offset_y + margin),
        projection.output_height);
    // Written as negated comparisons so that a NaN edge also gives none instead of reaching the
    // integer casts. A rectangle wholly outside the output clamps to zero size and ends here too.
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    return PixelRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                     static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace brivanta::render

namespace brivanta::render {

core::Result<void> validate_target_text(const annotation::AnnotationObject& object, const OutputProjection& projection) {
    using annotation::Tool;
    const auto refuse = [](const char* zh) { return render_error(core::ErrorKind::bad_input, zh); };
    if (object.tool != Tool::Text && object.tool != Tool::Watermark && object.tool != Tool::Serial)
        return refuse("目标文字重绘仅支持文字、水印和序号");
    const auto& s = object.style;
    const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    const auto non_negative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    // NaN fails these tests as well. Opacities need only be finite; their range is not checked
    // here.
    if (!positive(projection.scale_x) || !positive(projection.scale_y) || !positive(s.font_size) ||
        !std::isfinite(projection.offset_x) || !std::isfinite(projection.offset_y) || !std::isfinite(object.rotation) ||
        !std::isfinite(s.opacity) || !std::isfinite(s.text.background_opacity) || !non_negative(s.width) ||
        !non_negative(s.text.outline_width) || !non_negative(s.text.background_radius))
        return refuse("目标文字样式或尺寸无效");
    const annotation::Rect b = annotation::annotation_bounds(object);
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height))
        return refuse("目标文字坐标不是有限数值");
    // An object without area is accepted, since it has nothing to draw, but only after its bounds
    // proved finite.
    if (!(b.width > 0.0f) || !(b.height > 0.0f)) return core::ok();
    // A serial's outline setting is ignored, so it widens neither the margin nor the work area.
    const float outline = s.text.outline && object.tool != Tool::Serial ? s.text.outline_width : 0.0f;
    // The larger axis scale makes one margin wide enough for both directions.
    const float scale = std::max(projection.scale_x, projection.scale_y);
    const annotation::Rect r = annotation::annotation_rotated_bounds(object);
    // The bounds are those after rotation, and the margin turns object units into output pixels:
    // width 4, no outline and scale 2 give (4 + 3) × 2 + 2 = 16.
    const auto touched = project_rect_to_output(projection, {r.x, r.y, r.width, r.height},
                                                (std::max(s.width, outline) + 3.0f) * scale + 2.0f);
    if (!touched) return core::ok();
    // Computed in double, where the product of two large floats does not overflow, and held to
    // 2^32 before the pad is worked out below.
    const double margin = std::ceil(static_cast<double>(scale) * outline + 3.0);
    if (!std::isfinite(margin) || margin > 4294967296.0) return refuse("目标文字描边超出临时缓冲预算");
    // The renderer's own budget: refused here, before any pixel of a scene changes.
    const auto work = plan_text_work_area(touched->width, touched->height, text_work_area_pad(scale, outline));
    // Only the plan's success or error counts; the planned area itself is discarded.
    if (!work) return work.error();
    return core::ok();
}

}  // namespace brivanta::render
