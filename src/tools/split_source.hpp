#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/image_limits.hpp"

// The split tool's check before it cuts: the source still is the image its plan was made for.
namespace brivanta::tools {

// A split plan made for `plan_width` × `plan_height` still fits `image`: the image passes the
// plan's limits and has the planned size.
core::Result<void> check_split_source_unchanged(std::uint32_t plan_width,
                                                std::uint32_t plan_height,
                                                const image::ImageLimits& limits,
                                                const image::BgraImage& image);

}  // namespace brivanta::tools
