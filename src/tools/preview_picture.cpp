/*
 * Works out a preview's size from the source and the box, then has the image resized to it, with
 * the cancel token checked on both sides of the resize.
 */
#include "tools/preview_picture.hpp"

#include <algorithm>
#include <cmath>

#include "image/resize.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

// An empty source gives 1 × 1, which also avoids dividing by zero. The sides are rounded
// separately, so a thin image can lose its exact proportions: 4000 × 5 in a 200 × 200 box scales
// by 0.05 to 200 × 1.
PreviewSize preview_fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t box_width, std::uint32_t box_height) {
    if (width == 0 || height == 0) return {1, 1};
    const double scale = std::min({static_cast<double>(box_width) / width, static_cast<double>(box_height) / height, 1.0});
    const auto side = [scale](std::uint32_t length) {
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::llround(length * scale)));
    };
    return {side(width), side(height)};
}

core::Result<image::BgraImage> scale_preview_picture(const image::BgraImage& source, std::uint32_t box_width,
                                                     std::uint32_t box_height, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    const PreviewSize size = preview_fit_size(source.width, source.height, box_width, box_height);
    BRIVANTA_TRY(image::BgraImage scaled,
                 image::resize_bgra_image(source, size.width, size.height, true, kToolWindowLimits.output(), cancel));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    return scaled;
}

}  // namespace brivanta::tools
