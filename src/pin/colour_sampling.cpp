#include "pin/colour_sampling.hpp"

namespace brivanta::pin {


void premultiply_pixels_f64(std::span<const std::uint8_t> pixels, std::vector<double>& out) {
    const std::size_t count = pixels.size() / 4;
    out.reserve(out.size() + count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = &pixels[i * 4];
        const double alpha = p[3];
        const double weight = alpha / 255.0;
        out.insert(out.end(), {p[0] * weight, p[1] * weight, p[2] * weight, alpha});
    }
}

}  // namespace brivanta::pin
