/*
 * Turns a region and a zoom into an output size in whole pixels, with bad input refused before the
 * arithmetic and oversized results before the narrowing to integers.
 */
#include "render/zoomed_projection.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::render {

core::Result<OutputProjection> zoomed_output_projection(const PixelRect& region, float zoom) {
    if (region.width == 0 || region.height == 0 || !std::isfinite(zoom) || !(zoom > 0)) {
        return core::Error::bad_input({"导出范围或缩放比例无效", "Invalid export region or zoom"});
    }
    const double z = std::max(static_cast<double>(zoom), 1.0);
    // rint rounds halves to even, as the export sizes always have.
    const double width = std::max(std::rint(region.width * z), 1.0);
    const double height = std::max(std::rint(region.height * z), 1.0);
    // The limits are tested on the doubles, so a huge zoom ends here and cannot overflow the casts
    // below.
    if (width > 65535 || height > 65535 || width * height > 32'000'000) {
        return core::Error::budget({"放大导出超过 3200 万像素 / 65535 单边限制，请降低贴图缩放比例",
                                    "The zoomed export exceeds 32 MP / 65535 px per side; lower the pin zoom"});
    }
    const auto output_width = static_cast<std::uint32_t>(width);
    const auto output_height = static_cast<std::uint32_t>(height);
    // The scales come from the rounded sides, not from the zoom: 3 pixels at 1.5 give rint(4.5) =
    // 4 and a scale of 4 / 3.
    return OutputProjection{region,
                            0.0f,
                            0.0f,
                            output_width,
                            output_height,
                            static_cast<float>(width / region.width),
                            static_cast<float>(height / region.height)};
}

}  // namespace brivanta::render
