/*
 * Tells whether an image still suits a split plan: its buffer must pass the plan's limits before
 * its width and height are compared with the planned ones. The comparison covers the dimensions,
 * not the pixel content.
 */
#include "tools/split_source.hpp"

namespace brivanta::tools {

core::Result<void> check_split_source_unchanged(std::uint32_t plan_width,
                                                std::uint32_t plan_height,
                                                const image::ImageLimits& limits,
                                                const image::BgraImage& image) {
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(image, limits));
    if (image.width != plan_width || image.height != plan_height) {
        return core::Error::bad_input(
            {"原图尺寸已变化，请重新分割", "Source dimensions changed; create a new split plan"});
    }
    return {};
}

}  // namespace brivanta::tools
