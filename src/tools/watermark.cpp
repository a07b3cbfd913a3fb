/*
 * Validates a text watermark and paints it over an image by building a one-object scene, with the
 * image itself as background, and rendering that scene back into the same buffer. All option and
 * size checks come before the first change to the pixels. Cancellation is checked before, between
 * and after the costly steps.
 */
#include "tools/watermark.hpp"

#include <cmath>
#include <memory>

#include "annotation/object.hpp"
#include "annotation/text/single_line.hpp"
#include "core/utf8.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "render/zoomed_projection.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

// Counts code points by skipping UTF-8 continuation bytes: "水印" is 6 bytes but counts as 2.
std::size_t count_characters(const std::string& text) {
    std::size_t count = 0;
    for (const char byte : text) if (!core::is_utf8_continuation(byte)) ++count;
    return count;
}

}  // namespace

core::Result<void> check_watermark_options(const WatermarkOptions& options) {
    if (count_characters(options.text) > 4096) {
        return core::Error::bad_input({"水印文字不能超过 4096 个字符", "Watermark text must not exceed 4096 characters"});
    }
    if (annotation::text_is_blank(annotation::normalize_single_line_text(options.text))) {
        return core::Error::bad_input({"启用水印时请输入文字", "Enter text when the watermark is enabled"});
    }
    // The finiteness tests are needed because every comparison with NaN is false, so NaN would
    // pass the range tests. The colour bound refuses any bit above the lower 24.
    if (!std::isfinite(options.size) || options.size < 1 || options.size > 256 || options.color > 0xFFFFFF ||
        !std::isfinite(options.opacity) || options.opacity < 0 || options.opacity > 1) {
        return core::Error::bad_input({"水印字号须为 1–256，颜色须为 RGB，不透明度须为 0–100%",
                                       "Watermark size must be 1–256, color must be RGB, and opacity must be 0–100%"});
    }
    return {};
}

core::Result<void> apply_watermark(image::BgraImage& image, const WatermarkOptions& options,
                                   const ProcessingLimits& limits, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY_VOID(check_watermark_options(options));
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(image, limits.output()));
    const image::PixelRect whole{0, 0, image.width, image.height};
    // The projection is not kept; it is made only to refuse an image size the renderer cannot
    // project.
    if (auto projected = render::zoomed_output_projection(whole, 1.0F); !projected) {
        return core::Error::bad_input(projected.error().message());
    }
    // Placed after the checks, so bad options are reported even when nothing would be drawn.
    if (options.opacity == 0) return check_cancel_flag(cancel);

    annotation::AnnotationStyle style;
    style.color = options.color;
    style.opacity = options.opacity;
    style.font_size = options.size;
    annotation::AnnotationObject object = annotation::new_annotation_object(annotation::Tool::Watermark, {0, 0}, style);
    object.points.push_back({static_cast<float>(image.width), static_cast<float>(image.height)});
    object.text = annotation::normalize_single_line_text(options.text);

    render::SceneSource source;
    source.canvas = whole;
    // The scene gets a copy of the image as its background, because painting overwrites the
    // original; this needs memory for a second full image.
    source.images.push_back({std::make_shared<const image::BgraImage>(image), whole});
    const auto scene = render::build_scene_with_defaults(nullptr, std::span(&object, 1), source);
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    if (auto painted = render::paint_scene_into_image(*scene, image, whole); !painted) {
        return core::Error{core::ErrorKind::internal, painted.error().message()};
    }
    // A cancel seen here reports stopped although the watermark is already painted, so the caller
    // must not treat the image as unchanged after an error.
    return check_cancel_flag(cancel);
}

}  // namespace brivanta::tools
