#pragma once

#include <cstdint>

#include "image/bgra_image.hpp"

namespace brivanta::image {

// `source` resampled to exactly `width` × `height` (each at least 1) with the Lanczos filter of
// three lobes, widened by the scale when shrinking. The four channels move together: colours
// are weighted by alpha, so transparent pixels lend no colour to their neighbours. The source
// must be non-empty with a buffer of its size.
BgraImage resize_lanczos3(const BgraImage& source, std::uint32_t width, std::uint32_t height);

}  // namespace brivanta::image
