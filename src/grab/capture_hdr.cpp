#include "grab/capture_hdr.hpp"

#include <cmath>
#include <cstring>

namespace brivanta::grab {

HdrState output_hdr_state() { return HdrState::Sdr; }

std::optional<float> sdr_white_multiplier(std::uint32_t sdr_white_level) {
    const float multiplier = static_cast<float>(sdr_white_level) / 1000.0f;
    if (multiplier < 1.0f || multiplier > 12.5f) return std::nullopt;
    return multiplier;
}

float half_to_float(std::uint16_t half) {
    const std::uint32_t sign = (half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1f;
    std::uint32_t mantissa = half & 0x3ffu;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {  // subnormal: normalise
            int shift = 0;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                ++shift;
            }
            mantissa &= 0x3ffu;
            bits = sign | static_cast<std::uint32_t>(127 - 15 - shift + 1) << 23 | mantissa << 13;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7f800000u | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

namespace {

// The sRGB transfer function, then the clamp and rounding of an 8-bit UNORM target.
std::uint8_t encode_srgb(float linear) {
    const float c = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    const float clamped = std::isnan(c) ? 0.0f : std::fmin(std::fmax(c, 0.0f), 1.0f);
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

std::vector<std::uint8_t> convert_hdr_region(const HdrConverter& converter, std::span<const std::uint16_t> fp16_rgba,
                                             std::uint32_t frame_width, const image::PixelRect& region) {
    std::vector<std::uint8_t> out(std::size_t{region.width} * region.height * 4);
    for (std::uint32_t y = 0; y < region.height; ++y) {
        for (std::uint32_t x = 0; x < region.width; ++x) {
            const std::uint16_t* texel =
                fp16_rgba.data() + (std::size_t{region.y + y} * frame_width + region.x + x) * 4;
            std::uint8_t* pixel = out.data() + (std::size_t{y} * region.width + x) * 4;
            pixel[2] = encode_srgb(half_to_float(texel[0]) * converter.inverse_white);
            pixel[1] = encode_srgb(half_to_float(texel[1]) * converter.inverse_white);
            pixel[0] = encode_srgb(half_to_float(texel[2]) * converter.inverse_white);
            pixel[3] = 255;
        }
    }
    return out;
}

}  // namespace brivanta::grab
