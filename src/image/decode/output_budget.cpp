/*
 * Checks from sizes alone whether the buffers of a decode and its conversions fit their memory
 * ceilings; nothing is allocated here. Each check adds up the buffers that exist side by side at
 * one stage, such as the source with the samples and a turned copy, and compares the stages one by
 * one rather than their total. The high-precision check measures its stages against kDecodeCeiling
 * with messages of its own, then hands the colour stage to check_16bit_color_budget.
 */
#include "image/decode/output_budget.hpp"

#include "core/checked_math.hpp"
#include "image/colour/color_transform.hpp"

namespace brivanta::image {

namespace {

using core::checked_add;
using core::checked_mul;
using core::Error;

// Two 32-bit sides multiply without wrapping 64 bits, but four times their product may not. Up to
// 2^62 - 1 pixels, 4 * pixels is at most 2^64 - 4 and still fits.
constexpr std::uint64_t kMaxPixelProduct = (std::uint64_t{1} << 62) - 1;
// The colour transform keeps the 588-byte built-in sRGB profile beside the source profile.
constexpr std::uint64_t kTransformCeiling = kWorkingCeiling - 588;

std::uint64_t pixel_count(const OutputTerms& terms) {
    return std::uint64_t{terms.width} * terms.height;
}

} // namespace

core::Result<void> check_bgra_output_budget(const OutputTerms& t) {
    const std::uint64_t pixels = pixel_count(t);
    // The pixel bound has to come first, as it keeps 4 * pixels from wrapping here and below. A
    // 4000 × 3000 image needs an output budget of at least 48,000,000 bytes.
    if (pixels > kMaxPixelProduct || t.output_budget < 4 * pixels) return shared_budget_error();
    if (!sum_fits({t.source_total, t.view_bytes, t.decoded_bytes}, kWorkingCeiling))
        return shared_budget_error();
    // A quarter turn goes into a second buffer of the same size, so the decoded bytes count twice.
    // The view bytes have no part in this stage.
    if (is_quarter_turn(t.orientation) &&
        !sum_fits({t.source_total, t.decoded_bytes, t.decoded_bytes}, kWorkingCeiling)) {
        return shared_budget_error();
    }
    // Samples in another layout stay resident while their BGRA copy of 4 bytes a pixel is filled.
    if (t.color_type != SourceColorType::Rgba8 &&
        !sum_fits({t.source_total, t.decoded_bytes, 4 * pixels}, kWorkingCeiling)) {
        return shared_budget_error();
    }
    return {};
}

core::Result<void> check_color_transform_budget(std::uint32_t width, std::uint32_t height,
                                                std::uint64_t pixel_bytes,
                                                std::uint64_t source_total,
                                                std::uint64_t profile_bytes) {
    if (!sum_fits({source_total, pixel_bytes}, kWorkingCeiling)) return shared_budget_error();
    // Without a profile there is no transform to pay for, so the source and pixels fitting is
    // enough.
    if (profile_bytes == 0) return {};
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > kMaxPixelProduct) return shared_budget_error();
    // The row term grows with the width only: 4000 pixels across add 24,000 bytes. The built-in
    // profile is already taken off kTransformCeiling.
    if (!sum_fits({source_total, pixel_bytes, 4 * pixels, 6 * std::uint64_t{width}, profile_bytes},
                  kTransformCeiling)) {
        return shared_budget_error();
    }
    return {};
}

core::Result<void> check_gray16_budget(const OutputTerms& t) {
    std::uint64_t sample_bytes = 0;
    if (t.color_type == SourceColorType::L16)
        sample_bytes = 2;
    else if (t.color_type == SourceColorType::La16)
        sample_bytes = 4;
    else
        return Error::bad_input({"16位灰度类型无效", "Invalid 16-bit grayscale type"});
    BRIVANTA_TRY_VOID(check_decoded_dimensions(t.width, t.height, t.decoded_bytes));
    const std::uint64_t pixels = pixel_count(t);
    // The pixel bound also covers pixels * sample_bytes, since sample_bytes is at most 4.
    if (pixels > kMaxPixelProduct || t.output_budget < 4 * pixels ||
        t.decoded_bytes < pixels * sample_bytes ||
        !sum_fits({t.source_total, t.decoded_bytes, t.view_bytes}, kWorkingCeiling)) {
        return shared_budget_error();
    }
    if (is_quarter_turn(t.orientation)) {
        BRIVANTA_TRY_VOID(check_shared_budget_sum(
            {t.source_total, t.decoded_bytes, t.decoded_bytes, kResidentReserve}));
    }
    return check_shared_budget_sum({t.source_total, t.decoded_bytes, 4 * pixels, kResidentReserve});
}

core::Result<void> check_high_precision_budget(const OutputTerms& t) {
    std::uint64_t channels = 0;
    if (t.color_type == SourceColorType::Rgb16)
        channels = 3;
    else if (t.color_type == SourceColorType::Rgba16)
        channels = 4;
    else
        return Error::bad_input(
            {"高精度颜色输入类型无效", "Invalid high-precision color input type"});
    // The factor here is 6 or 8, too large for kMaxPixelProduct to rule out wrapping, hence the
    // checked product. A 1000 × 1000 Rgb16 image needs 6,000,000 bytes.
    const auto samples = checked_mul(pixel_count(t), channels * 2);
    if (!samples)
        return Error::budget({"高精度像素容量溢出", "High-precision pixel capacity overflow"});
    if (t.decoded_bytes < *samples) {
        return Error::bad_input({"高精度像素容量小于所需尺寸",
                                 "High-precision pixel capacity is smaller than its dimensions"});
    }
    // The last call adds these two with a plain +, which relies on this check to not wrap.
    if (!checked_add(t.source_total, t.decoded_bytes)) {
        return Error::budget({"高精度缓冲容量溢出", "High-precision buffer capacity overflow"});
    }
    if (!sum_fits({t.source_total, t.decoded_bytes, t.view_bytes}, kDecodeCeiling)) {
        return Error::budget({"高精度解码超过256MiB可见缓冲预算",
                              "High-precision decoding exceeds the 256 MiB visible-buffer budget"});
    }
    if (is_quarter_turn(t.orientation) &&
        !sum_fits({t.source_total, t.decoded_bytes, t.decoded_bytes}, kDecodeCeiling)) {
        return Error::budget(
            {"高精度方向转换超过256MiB可见缓冲预算",
             "High-precision orientation exceeds the 256 MiB visible-buffer budget"});
    }
    BRIVANTA_TRY_VOID(check_16bit_color_budget(t.width, t.height,
                                               static_cast<std::uint32_t>(channels),
                                               t.source_total + t.decoded_bytes, t.profile_bytes,
                                               t.output_budget));
    return {};
}

} // namespace brivanta::image
