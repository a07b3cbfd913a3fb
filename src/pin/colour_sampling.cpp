/*
 * Turns four-byte pixels into alpha-weighted doubles, taking each weight from a table built at
 * compile time.
 */
#include "pin/colour_sampling.hpp"

#include <array>

namespace brivanta::pin {
namespace {

// alpha / 255 for every alpha: the same doubles as dividing, without a division per pixel.
constexpr auto kAlphaWeights = [] {
    std::array<double, 256> weights{};
    for (std::size_t alpha = 0; alpha < 256; ++alpha) weights[alpha] = static_cast<double>(alpha) / 255.0;
    return weights;
}();

}  // namespace


void premultiply_pixels_f64(std::span<const std::uint8_t> pixels, std::vector<double>& out) {
    const std::size_t count = pixels.size() / 4;
    const std::size_t first = out.size();
    // Earlier contents of out are kept. The write pointer is taken after this resize, because
    // growing may move the buffer.
    out.resize(first + count * 4);
    double* target = out.data() + first;
    for (std::size_t i = 0; i < count; ++i, target += 4) {
        const auto* p = &pixels[i * 4];
        const double alpha = p[3];
        // For example, alpha 51 gives weight 0.2, so a channel of 100 becomes 20.
        const double weight = kAlphaWeights[p[3]];
        target[0] = p[0] * weight;
        target[1] = p[1] * weight;
        target[2] = p[2] * weight;
        target[3] = alpha;
    }
}

}  // namespace brivanta::pin
