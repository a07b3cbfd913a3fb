#include "long_clip/clipped_export.hpp"

#include <cstring>
#include <new>

namespace brivanta::long_clip {
namespace {

core::Error refusal(const char* zh) { return core::Error::bad_input(core::BilingualText::untranslated(zh)); }

core::Result<void> check_image_size(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return refusal("剪辑图片尺寸为空");
    if (static_cast<std::uint64_t>(width) * height >= (std::uint64_t{1} << 62))
        return refusal("剪辑图片尺寸溢出");
    return {};
}

}  // namespace

core::Result<image::BgraImage> export_clipped_long_image(const image::BgraImage& rendered, const LongClip& clip) {
    BRIVANTA_TRY_VOID(check_output_size_limit(clip));
    if (rendered.width != clip.original_width || rendered.height != clip.original_height)
        return refusal("剪辑原图尺寸与渲染图片不一致");
    BRIVANTA_TRY_VOID(check_image_size(rendered.width, rendered.height));
    if (!rendered.has_consistent_size()) return refusal("剪辑原图尺寸与 BGRA 像素数据不一致");
    const auto [width, height] = long_clip_output_size(clip);
    BRIVANTA_TRY_VOID(check_image_size(width, height));
    image::BgraImage out;
    try {
        out.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        return core::Error::internal("剪辑图片内存不足");
    }
    out.width = width;
    out.height = height;
    out.extra = rendered.extra;
    const std::size_t source_row = static_cast<std::size_t>(rendered.width) * 4;
    const std::size_t out_row = static_cast<std::size_t>(width) * 4;
    const auto source_at = [&](std::uint32_t x, std::uint32_t y) {
        return rendered.pixels.data() + static_cast<std::size_t>(y) * source_row + static_cast<std::size_t>(x) * 4;
    };
    const auto out_at = [&](std::uint32_t x, std::uint32_t y) {
        return out.pixels.data() + static_cast<std::size_t>(y) * out_row + static_cast<std::size_t>(x) * 4;
    };
    for (const KeptRange& range : long_clip_kept_ranges(clip)) {
        const std::uint32_t lines = range.end - range.start;
        if (!clip.horizontal) {
            // Whole rows in one move when nothing is trimmed across.
            if (out_row == source_row) {
                std::memcpy(out_at(0, range.output_offset), source_at(0, range.start), source_row * lines);
                continue;
            }
            for (std::uint32_t line = 0; line < lines; ++line)
                std::memcpy(out_at(0, range.output_offset + line), source_at(clip.cross_start, range.start + line), out_row);
            continue;
        }
        for (std::uint32_t y = clip.cross_start; y < clip.cross_end; ++y)
            std::memcpy(out_at(range.output_offset, y - clip.cross_start), source_at(range.start, y), std::size_t{lines} * 4);
    }
    return out;
}

}  // namespace brivanta::long_clip
