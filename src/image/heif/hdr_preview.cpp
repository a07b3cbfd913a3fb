/*
 * Turns a 10-bit P010 frame with PQ or HLG transfer into an 8-bit sRGB preview. A colour choice
 * and a checked frame description are made first; the mapping loop then takes each pixel through
 * sampling to R'G'B', conversion to nits, tone mapping and sRGB encoding, and writes it at its
 * oriented position. The Y'CbCr matrix comes from the frame description, whereas the luminance
 * weights follow the primaries in the colour choice. The steps return errors instead of carrying
 * non-finite values on, and a single failing pixel ends the whole mapping.
 */
#include "image/heif/hdr_preview.hpp"

#include <cmath>
#include <new>

#include "core/checked_math.hpp"
#include "image/heif/item_bitstream.hpp"
#include "image/heif/system_image_error.hpp"
#include "image/png/preview.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kCeiling = kSystemImageCeiling;

core::Error hdr_numeric_error() {
    return invalid_system_image({"HDR像素或数值计算无效", "Invalid HDR pixel or numerical result"});
}

core::Error p010_invalid() {
    return invalid_system_image({"P010步幅、平面长度、裁剪或采样坐标无效",
                                 "Invalid P010 stride, plane length, crop, or sampling coordinates"});
}

core::Result<void> check_code_value(double value) {
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) return hdr_numeric_error();
    return {};
}

// Assembles the little-endian word byte by byte, so neither alignment nor host byte order matters.
// The caller must have checked that `at + 1` is in range.
std::uint16_t read_word(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Clips as well as scales: Y'CbCr codes can describe R'G'B' outside 0 to 1, and the transfer
// functions refuse such values.
std::uint16_t to_16_bits(double value) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

// The clamp also absorbs the negative or above-one channels that the gamut conversion can produce.
// For example, linear 0.5 encodes to about 0.735, which is stored as 188.
std::uint8_t srgb_encode(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 0.4166666666666667) - 0.055;
    return static_cast<std::uint8_t>(std::clamp<long>(std::lround(encoded * 255.0), 0, 255));
}

struct Weights {
    double r, g, b;
};

// One pixel's non-linear R'G'B' (0..1) to linear light in nits.
core::Result<std::array<double, 3>> to_nits(const HdrColourChoice& choice, const Weights& w,
                                            std::array<double, 3> rgb) {
    // PQ codes stand for absolute light, so each channel converts alone; HLG needs all three
    // channels for its display gain.
    if (!choice.hlg) {
        for (double& c : rgb) {
            BRIVANTA_TRY(c, pq_to_nits(c));
        }
        return rgb;
    }
    for (double& c : rgb) {
        BRIVANTA_TRY(c, hlg_to_scene_light(c));
        if (!std::isfinite(c) || c < 0.0 || c > 1.0) return hdr_numeric_error();
    }
    // The gain depends on the pixel's luminance and is shared by its channels, which keeps their
    // ratios. A grey of scene light 1 gets 1000 nits; all-zero channels stay zero.
    const double scene = w.r * rgb[0] + w.g * rgb[1] + w.b * rgb[2];
    if (scene != 0.0) {
        // The HLG system OOTF of a 1000-nit display: gamma 1.2.
        const double gain = 1000.0 * std::pow(scene, 0.2);
        for (double& c : rgb) c *= gain;
    }
    return rgb;
}

// Compresses luminance rather than single channels, then scales all three by the same factor.
// Black returns early because the scale divides by `y`.
core::Result<std::array<std::uint8_t, 3>> tone_map(const HdrColourChoice& choice, const Weights& w,
                                                   std::array<double, 3> nits) {
    const double y = w.r * nits[0] + w.g * nits[1] + w.b * nits[2];
    if (y == 0.0) return std::array<std::uint8_t, 3>{0, 0, 0};
    if (!std::isfinite(y) || y < 0.0) return hdr_numeric_error();
    // The knee meets the straight part at 75 with slope 1, so there is no visible step. 100 nits
    // becomes 87.5 and 1000 becomes about 99.3; the result approaches 100 without reaching it.
    const double target = y <= 75.0 ? y : 75.0 + 25.0 * (y - 75.0) / (y - 50.0);
    const double scale = target / y / 100.0;
    std::array<double, 3> out = nits;
    // Linear BT.2020 to BT.709 primaries. Each row sums to 1, so neutral greys stay neutral. This
    // must happen on linear light, before the sRGB curve.
    if (choice.bt2020) {
        const auto [r, g, b] = nits;
        out = {1.6604910021084343 * r - 0.5876411387885496 * g - 0.0728498633198848 * b,
               -0.12455047452159085 * r + 1.1328998971259603 * g - 0.008349422604369473 * b,
               -0.018150763354905307 * r - 0.10057889800800737 * g + 1.1187296613629127 * b};
    }
    std::array<std::uint8_t, 3> encoded{};
    for (std::size_t c = 0; c < 3; ++c) {
        const double v = out[c] * scale;
        if (!std::isfinite(v)) return hdr_numeric_error();
        encoded[c] = srgb_encode(v);
    }
    return encoded;
}

} // namespace

core::Result<double> pq_to_nits(double value) {
    BRIVANTA_TRY_VOID(check_code_value(value));
    const double p = std::pow(value, 0.012683313515655966);
    const double d = 18.8515625 - 18.6875 * p;
    if (d <= 0.0) return hdr_numeric_error();
    // Without the `max`, dark codes would raise a negative base to a fractional power and give
    // NaN. Code 0 yields 0 nits; code 1 makes the quotient 1 and yields 10000.
    const double nits = 10000.0 * std::pow(std::max(p - 0.8359375, 0.0) / d, 6.277394636015326);
    if (!std::isfinite(nits) || nits < 0.0) return hdr_numeric_error();
    return std::min(nits, 10000.0);
}

core::Result<double> hlg_to_scene_light(double value) {
    BRIVANTA_TRY_VOID(check_code_value(value));
    // The two branches meet at 0.5, where both give about 1/12. Code 1 gives about 1, and the
    // `min` below removes any rounding excess.
    const double light = value <= 0.5
                             ? value * value / 3.0
                             : (std::exp((value - 0.559910729529562) / 0.17883277) + 0.28466892) / 12.0;
    if (!std::isfinite(light)) return hdr_numeric_error();
    return std::min(light, 1.0);
}

// Accepts primaries 1 (BT.709) or 9 (BT.2020) with transfer 16 (PQ) or 18 (HLG). An ICC profile is
// refused before the code points are looked at.
core::Result<HdrColourChoice> select_hdr_cicp(std::uint16_t primaries, std::uint16_t transfer,
                                              bool has_icc) {
    if (has_icc)
        return unsupported_system_image({"存在ICC配置时不能用CICP替代HDR颜色映射",
                                         "CICP HDR mapping cannot replace an embedded ICC profile"});
    if (primaries != 1 && primaries != 9)
        return unsupported_system_image({"HDR原色暂不支持", "Unsupported HDR primaries"});
    if (transfer != 16 && transfer != 18)
        return unsupported_system_image({"HDR传递函数暂不支持", "Unsupported HDR transfer function"});
    return HdrColourChoice{primaries == 9, transfer == 18};
}

core::Result<P010Frame> describe_p010_frame(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                            std::uint32_t height, std::uint64_t stride,
                                            std::uint32_t crop_left, std::uint32_t crop_top,
                                            std::uint32_t crop_width, std::uint32_t crop_height,
                                            const CicpColour& colour) {
    const auto even = [](std::uint64_t v) { return v % 2 == 0; };
    // Chroma is shared by 2x2 pixels, so odd sizes or crop offsets would split a pair; an odd
    // stride would split a 16-bit word.
    if (width == 0 || height == 0 || !even(width) || !even(height) || stride == 0 || !even(stride) ||
        crop_width == 0 || crop_height == 0 || !even(crop_left) || !even(crop_top) || !even(crop_width) ||
        !even(crop_height))
        return p010_invalid();
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(width, height, kCeiling));
    // A row needs two bytes per pixel. The crop sums are widened to 64 bits so that they cannot
    // wrap and pass.
    if (stride < 2ull * width || std::uint64_t{crop_left} + crop_width > width ||
        std::uint64_t{crop_top} + crop_height > height)
        return p010_invalid();
    const auto luma = core::checked_mul(stride, std::uint64_t{height});
    const auto chroma = core::checked_mul(stride, std::uint64_t{height / 2});
    const auto total = luma && chroma ? core::checked_add(*luma, *chroma) : std::nullopt;
    if (!total || *total > kCeiling || bytes.size() > kCeiling) return system_image_budget_error();
    // The length must match exactly, padding included. At 1920x1080 with stride 3840, luma takes
    // 4147200 bytes and chroma 2073600, so 6220800 in all.
    if (bytes.size() != *total) return p010_invalid();
    double kr = 0;
    double kb = 0;
    switch (colour.matrix) {
    case 1: kr = 0.2126, kb = 0.0722; break;
    case 5:
    case 6: kr = 0.299, kb = 0.114; break;
    case 9: kr = 0.2627, kb = 0.0593; break;
    default:
        return unsupported_system_image({"P010采样暂仅支持BT.709、BT.601与BT.2020非恒定亮度矩阵",
                                         "P010 sampling supports only BT.709, BT.601, and BT.2020 "
                                         "non-constant-luminance matrices"});
    }
    // The chroma plane starts right where luma ends. A range that is not signalled (2) is treated
    // as limited.
    return P010Frame{bytes, stride, *luma, crop_left, crop_top, crop_width, crop_height, kr, kb,
                     colour.full_range == 1};
}

core::Result<std::array<std::uint16_t, 4>> sample_p010_pixel(const P010Frame& frame, std::uint32_t x,
                                                             std::uint32_t y) {
    if (x >= frame.crop_width || y >= frame.crop_height) return p010_invalid();
    const std::uint64_t row = std::uint64_t{y} + frame.crop_top;
    const std::uint64_t column = std::uint64_t{x} + frame.crop_left;
    const std::uint64_t luma_at = row * frame.stride + column * 2;
    // The integer division picks the Cb/Cr pair of the 2x2 block, without interpolation: columns 4
    // and 5 both give byte 8 of the chroma row.
    const std::uint64_t chroma_at = frame.chroma_offset + frame.stride * (row / 2) + (column * 2 / 4) * 4;
    if (luma_at + 2 > frame.bytes.size() || chroma_at + 4 > frame.bytes.size()) return p010_invalid();
    const double luma = read_word(frame.bytes, luma_at) >> 6;
    const double cb = read_word(frame.bytes, chroma_at) >> 6;
    const double cr = read_word(frame.bytes, chroma_at + 2) >> 6;
    // Limited range maps luma 64 to 0 and 940 to 1, and chroma 64 to 960 onto -0.5 to 0.5 around
    // 512.
    const double y_n = frame.full_range ? luma / 1023.0 : (luma - 64.0) / 876.0;
    const double cb_n = frame.full_range ? (cb - 512.0) / 1023.0 : (cb - 512.0) / 896.0;
    const double cr_n = frame.full_range ? (cr - 512.0) / 1023.0 : (cr - 512.0) / 896.0;
    const double r = y_n + 2.0 * (1.0 - frame.kr) * cr_n;
    const double b = y_n + 2.0 * (1.0 - frame.kb) * cb_n;
    // Green is what remains of luma after the red and blue shares, so `r` and `b` must still be
    // unclipped here.
    const double g = (y_n - frame.kr * r - frame.kb * b) / (1.0 - frame.kr - frame.kb);
    return std::array<std::uint16_t, 4>{to_16_bits(r), to_16_bits(g), to_16_bits(b), 65535};
}

core::Result<BgraImage> map_hdr_p010_to_sdr(const HdrColourChoice& choice, std::uint32_t width,
                                            std::uint32_t height, ImageOrientation orientation,
                                            std::uint64_t held_bytes, std::uint64_t byte_budget,
                                            const core::CancelToken& cancel, const P010Frame& frame) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(width, height, byte_budget));
    const std::uint64_t bytes = 4 * std::uint64_t{width} * height;
    // Testing `held_bytes` first keeps the subtraction from wrapping. The caller's held buffers
    // and this output share one ceiling.
    if (held_bytes > kCeiling || bytes > kCeiling - held_bytes) return coded_canvas_budget_error();
    BgraImage out;
    try {
        out.pixels.reserve(bytes);
    } catch (const std::bad_alloc&) {
        return coded_canvas_budget_error();
    }
    // `reserve` may allocate more than requested, so the real capacity is checked again. The
    // resize then stays within it and does not reallocate.
    if (out.pixels.capacity() > kCeiling - held_bytes) return coded_canvas_budget_error();
    out.pixels.resize(bytes, 0);
    const bool turned = is_quarter_turn(orientation);
    out.width = turned ? height : width;
    out.height = turned ? width : height;
    const Weights w = choice.bt2020 ? Weights{0.2627, 0.678, 0.0593} : Weights{0.2126, 0.7152, 0.0722};
    // `width` and `height` are the unrotated display size and must not exceed the frame's crop, or
    // sampling fails.
    for (std::uint32_t y = 0; y < height; ++y) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        for (std::uint32_t x = 0; x < width; ++x) {
            BRIVANTA_TRY(const auto sample, sample_p010_pixel(frame, x, y));
            BRIVANTA_TRY_VOID(check_system_cancel(cancel));
            BRIVANTA_TRY(const auto nits,
                         to_nits(choice, w, {sample[0] / 65535.0, sample[1] / 65535.0, sample[2] / 65535.0}));
            BRIVANTA_TRY(const auto rgb, tone_map(choice, w, nits));
            // Rotation can scatter a source row across the output, which is why the buffer has its
            // full size before the loop.
            const PreviewPosition at = orient_preview_position(x, y, width, height, orientation);
            std::uint8_t* p = out.pixels.data() + (std::size_t{at.y} * out.width + at.x) * 4;
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
            // Rounds 16-bit alpha to 8 bits; the sampler's constant 65535 becomes 255.
            p[3] = static_cast<std::uint8_t>((std::uint32_t{sample[3]} * 255 + 32'767) / 65'535);
        }
    }
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    return out;
}

} // namespace brivanta::image
