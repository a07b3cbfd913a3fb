/*
 * Sizes an image in two checked products, one row and then all rows, before narrowing to `size_t`.
 */
#include "core/checked_math.hpp"

namespace brivanta::core {

std::optional<std::size_t> checked_image_bytes(std::int64_t width, std::int64_t height,
                                               std::int64_t bytes_per_pixel) {
    // Two negative factors would otherwise multiply to a plausible positive size.
    if (width < 0 || height < 0 || bytes_per_pixel < 0) return std::nullopt;
    auto row = checked_mul(width, bytes_per_pixel);
    if (!row) return std::nullopt;
    auto total = checked_mul(*row, height);
    if (!total) return std::nullopt;
    return checked_cast<std::size_t>(*total);
}

}  // namespace brivanta::core
