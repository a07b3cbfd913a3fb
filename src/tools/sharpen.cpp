/*
 * Sharpens a BGRA image tile by tile into a second buffer that replaces the original pixels at the
 * very end. sharpen_bgra_image runs its checks, then for each tile has blur_view blur a slightly
 * larger view and sharpen_channel combine the result with the source bytes. The source stays
 * unmodified meanwhile, so later tiles blur original values, and an error or cancellation leaves
 * the image as it was.
 */
#include "tools/sharpen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

constexpr std::uint32_t kTile = 256;
// Must equal the reach of the five taps on either side of the centre; with less, a tile's border
// pixels would blur against replicated edges and seams would show.
constexpr std::uint32_t kApron = 2;
constexpr std::uint64_t kScratchBudget = 167'772'160;

// Premultiplied RGBA in single precision, as the blur sees a pixel.
struct Texel {
    float r = 0, g = 0, b = 0, a = 0;
};

// Dividing by the sum makes the weights add up to 1, so flat areas keep their brightness. They
// come to about 0.07, 0.24, 0.37, 0.24 and 0.07.
std::array<float, 5> gaussian_taps() {
    std::array<float, 5> taps{};
    float sum = 0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const float t = (static_cast<float>(i) - 2.0F) / 1.1F;
        taps[i] = std::exp(-0.5F * t * t);
        sum += taps[i];
    }
    for (float& tap : taps) tap /= sum;
    return taps;
}

// Blur of the view [x0, x1) × [y0, y1) of the image, edges of the view replicated.
std::vector<Texel> blur_view(const image::BgraImage& image, std::uint32_t x0, std::uint32_t y0,
                             std::uint32_t w, std::uint32_t h, const std::array<float, 5>& taps) {
    std::vector<Texel> view(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* p = image.pixels.data() + ((std::size_t{y0} + y) * image.width + x0) * 4;
        for (std::uint32_t x = 0; x < w; ++x, p += 4) {
            const float a = static_cast<float>(p[3]) / 255.0F;
            // Bytes are stored blue first, hence p[2] for red. Multiplying by alpha keeps the
            // hidden colour of transparent pixels from bleeding into visible neighbours.
            view[std::size_t{y} * w + x] = {static_cast<float>(p[2]) / 255.0F * a,
                                            static_cast<float>(p[1]) / 255.0F * a,
                                            static_cast<float>(p[0]) / 255.0F * a, a};
        }
    }
    const auto pass = [&](const std::vector<Texel>& in, bool horizontal) {
        std::vector<Texel> out(in.size());
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                Texel sum;
                for (std::size_t i = 0; i < taps.size(); ++i) {
                    // Signed, so that stepping left of column 0 or above row 0 goes negative and
                    // is clamped instead of wrapping round.
                    const long long offset = static_cast<long long>(i) - 2;
                    const long long sx = horizontal ? std::clamp<long long>(x + offset, 0, w - 1) : x;
                    const long long sy = horizontal ? y : std::clamp<long long>(y + offset, 0, h - 1);
                    const Texel& t = in[static_cast<std::size_t>(sy) * w + static_cast<std::size_t>(sx)];
                    sum.r += t.r * taps[i];
                    sum.g += t.g * taps[i];
                    sum.b += t.b * taps[i];
                    sum.a += t.a * taps[i];
                }
                out[std::size_t{y} * w + x] = sum;
            }
        }
        return out;
    };
    // The horizontal pass covers the apron rows too, because the vertical pass reads them for the
    // tile's top and bottom rows.
    return pass(pass(view, true), false);
}

// Dividing by the blurred alpha undoes the premultiplication; the clamp absorbs rounding just past
// 1. A difference equal to the threshold still leaves the byte alone. With value 120, blur 100 and
// amount 150 the result is 120 + 20 × 1.5 = 150, but with threshold 20 it stays 120.
std::uint8_t sharpen_channel(std::uint8_t value, float blurred, float alpha, float amount,
                             std::uint8_t threshold) {
    const float u = std::clamp(blurred / alpha, 0.0F, 1.0F);
    const float x = static_cast<float>(value);
    const float diff = x - 255.0F * u;
    if (std::fabs(diff) <= static_cast<float>(threshold)) return value;
    return static_cast<std::uint8_t>(std::clamp(std::round(x + diff * amount / 100.0F), 0.0F, 255.0F));
}

}  // namespace

core::Result<void> check_sharpen_amount(std::uint16_t amount) {
    if (amount > 200) return core::Error::bad_input({"锐化强度须为 0–200%", "Sharpen amount must be 0–200%"});
    return {};
}

core::Result<void> check_sharpen_budget(std::uint32_t width, std::uint32_t height) {
    // 260 is a tile side plus an apron at both ends. The 64 bytes per view pixel have room for
    // four Texels of 16 bytes; blur_view holds at most three such buffers at once.
    const std::uint64_t view = std::uint64_t{std::min(width, 260U)} * std::min(height, 260U) * 64;
    const std::uint64_t bytes = std::uint64_t{width} * height * 4 + view + 65'536;
    if (bytes > kScratchBudget) {
        return core::Error::budget(
            {"图片超过锐化临时内存预算（160 MiB）", "Image exceeds the 160 MiB sharpening scratch limit"});
    }
    return {};
}

core::Result<void> sharpen_bgra_image(image::BgraImage& image, std::uint16_t amount,
                                      std::uint8_t threshold, const ProcessingLimits& limits,
                                      const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY_VOID(check_sharpen_amount(amount));
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(image, limits.output()));
    BRIVANTA_TRY(const std::uint64_t bytes,
                 image::compute_bgra_length(image.width, image.height, limits.output()));
    BRIVANTA_TRY_VOID(check_item_limit(limits));
    // Amount 0 would change no byte, so it returns before the scratch budget is checked or
    // anything is allocated.
    if (amount == 0) return check_cancel_flag(cancel);
    BRIVANTA_TRY_VOID(check_sharpen_budget(image.width, image.height));
    BRIVANTA_TRY(std::vector<std::uint8_t> output, image::try_allocate_pixel_buffer(bytes));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));

    const std::array<float, 5> taps = gaussian_taps();
    const float strength = static_cast<float>(amount);
    for (std::uint32_t ty = 0; ty < image.height; ty += kTile) {
        for (std::uint32_t tx = 0; tx < image.width; tx += kTile) {
            BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
            const std::uint32_t tx1 = std::min(tx + kTile, image.width);
            const std::uint32_t ty1 = std::min(ty + kTile, image.height);
            // The comparison guards the unsigned subtraction at the image's left and top edges. In
            // an image 600 wide, the tile at 256 covers 256 to 512 and its view 254 to 514; the
            // last tile covers 512 to 600 and its view 510 to 600.
            const std::uint32_t vx0 = tx >= kApron ? tx - kApron : 0;
            const std::uint32_t vy0 = ty >= kApron ? ty - kApron : 0;
            const std::uint32_t vx1 = std::min(tx1 + kApron, image.width);
            const std::uint32_t vy1 = std::min(ty1 + kApron, image.height);
            const std::uint32_t vw = vx1 - vx0;
            const std::vector<Texel> blurred = blur_view(image, vx0, vy0, vw, vy1 - vy0, taps);
            BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
            for (std::uint32_t y = ty; y < ty1; ++y) {
                BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
                for (std::uint32_t x = tx; x < tx1; ++x) {
                    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
                    const std::uint8_t* source = image.pixels.data() + at;
                    std::uint8_t* target = output.data() + at;
                    // Copying all four bytes first carries alpha over unchanged and leaves fully
                    // transparent pixels exactly as they were.
                    std::copy_n(source, 4, target);
                    if (source[3] == 0) continue;
                    // The blur is indexed from the view's corner, not the image's.
                    const Texel& t = blurred[std::size_t{y - vy0} * vw + (x - vx0)];
                    // sharpen_channel divides by t.a, so a zero or non-finite blur has to stop
                    // here.
                    if (!std::isfinite(t.r) || !std::isfinite(t.g) || !std::isfinite(t.b) ||
                        !std::isfinite(t.a) || !(t.a > 0)) {
                        return core::Error{core::ErrorKind::internal, {"锐化模糊结果无效", "Invalid sharpening blur result"}};
                    }
                    target[0] = sharpen_channel(source[0], t.b, t.a, strength, threshold);
                    target[1] = sharpen_channel(source[1], t.g, t.a, strength, threshold);
                    target[2] = sharpen_channel(source[2], t.r, t.a, strength, threshold);
                }
            }
        }
    }
    // The last point at which cancelling can still keep the original pixels.
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    image.pixels = std::move(output);
    return {};
}

}  // namespace brivanta::tools
