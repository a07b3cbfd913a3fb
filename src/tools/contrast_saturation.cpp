/*
 * Adjusts the contrast and saturation of a BGRA image in place. Values, buffer and limits are
 * checked before a pixel changes. Each colour channel then goes through a 256-entry contrast
 * table, and the results are moved towards or away from the pixel's own luma. Alpha is kept.
 */
#include "tools/contrast_saturation.hpp"

#include <algorithm>

#include "tools/tool_services.hpp"

namespace brivanta::tools {

core::Result<void> check_adjustment_values(std::int16_t contrast, std::int16_t saturation) {
    if (contrast < -100 || contrast > 100 || saturation < -100 || saturation > 100) {
        return core::Error::bad_input(
            {"对比度与饱和度须为 -100–100", "Contrast and saturation must be -100–100"});
    }
    return {};
}

std::array<std::uint8_t, 256> contrast_table(std::int16_t contrast) {
    std::array<std::uint8_t, 256> table{};
    const float factor = (100.0F + static_cast<float>(contrast)) / 100.0F;
    const float power = factor * factor;
    for (std::size_t v = 0; v < table.size(); ++v) {
        // Zero is copied directly, since the float round trip ends in a truncating cast that could
        // lose a level.
        if (contrast == 0) {
            table[v] = static_cast<std::uint8_t>(v);
            continue;
        }
        // Scales the distance from mid-grey. Contrast 50 gives power 2.25, so 100 becomes (100 −
        // 127.5) × 2.25 + 127.5 = 65.625, stored as 65.
        const float d = ((static_cast<float>(v) / 255.0F - 0.5F) * power + 0.5F) * 255.0F;
        table[v] = static_cast<std::uint8_t>(std::clamp(d, 0.0F, 255.0F));
    }
    return table;
}

namespace {

std::uint8_t saturate_channel(int x, int luma, int s) {
    // Works in hundredths: x 200, luma 150 and s 150 give 22,500, so 225. An s of 0 gives the luma
    // itself, 100 gives x back.
    const int t = std::clamp(100 * luma + (x - luma) * s, 0, 25'500);
    return static_cast<std::uint8_t>((t + 50) / 100);
}

}  // namespace

core::Result<void> apply_contrast_saturation(image::BgraImage& image, std::int16_t contrast,
                                             std::int16_t saturation, const ProcessingLimits& limits,
                                             const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY_VOID(check_adjustment_values(contrast, saturation));
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(image, limits.input()));
    BRIVANTA_TRY_VOID(image::compute_bgra_length(image.width, image.height, limits.output()));
    BRIVANTA_TRY_VOID(check_item_limit(limits));
    // Comes after the checks, so a bad buffer still fails when both values are zero.
    if (contrast == 0 && saturation == 0) return check_cancel_flag(cancel);

    const std::array<std::uint8_t, 256> table = contrast_table(contrast);
    const int s = saturation + 100;
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // A stop here leaves the rows above already adjusted.
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        std::uint8_t* p = image.pixels.data() + y * row_bytes;
        for (std::uint32_t x = 0; x < image.width; ++x, p += 4) {
            if (p[3] == 0) continue;
            const int b = table[p[0]];
            const int g = table[p[1]];
            const int r = table[p[2]];
            if (saturation == 0) {
                p[0] = static_cast<std::uint8_t>(b);
                p[1] = static_cast<std::uint8_t>(g);
                p[2] = static_cast<std::uint8_t>(r);
                continue;
            }
            // The weights add up to 10,000, so a grey pixel gets its own value as luma and
            // saturation leaves it alone.
            const int luma = (2126 * r + 7152 * g + 722 * b) / 10'000;
            p[0] = saturate_channel(b, luma, s);
            p[1] = saturate_channel(g, luma, s);
            p[2] = saturate_channel(r, luma, s);
        }
    }
    return check_cancel_flag(cancel);
}

}  // namespace brivanta::tools
