#pragma once

#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The small picture a tool window shows of an image: fitted into a box, never enlarged.
namespace brivanta::tools {

struct PreviewSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PreviewSize&, const PreviewSize&) = default;
};

// s = min(box width / width, box height / height, 1); each side round(side × s), at least 1.
PreviewSize preview_fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t box_width, std::uint32_t box_height);

// The image resized smoothly to `preview_fit_size` under the tool windows' limits, cancellable
// between rows; stopped when the token is set before or after.
core::Result<image::BgraImage> scale_preview_picture(const image::BgraImage& source, std::uint32_t box_width,
                                                     std::uint32_t box_height, const core::CancelToken& cancel);

}  // namespace brivanta::tools
