/*
 * Decides whether a change of adjustments can be reached by mirroring the shown pixels, and does
 * that mirroring in the caller's buffer. Planning comes first and reads only the two adjustments
 * and the original size; its outcome is either a plan or the answer that the original must be
 * processed again. The plan then carries the expected size and byte length to the apply step,
 * which checks the buffer against them before it writes. No state is kept between calls.
 */
#include "pin_window/pin_geometry.hpp"

#include <algorithm>

namespace brivanta::pin_window {

namespace {

// Below this limit the pixel count times 4 still fits in 64 bits; at 2^62 the byte length would
// wrap to 0.
constexpr std::uint64_t kPixelLimit = std::uint64_t{1} << 62;

core::Error geometry_error(const char* message) {
    return core::Error::untranslated(core::ErrorKind::bad_input, message);
}

void swap_pixels(std::uint8_t* a, std::uint8_t* b) { std::swap_ranges(a, a + 4, b); }

} // namespace

core::Result<PinGeometryOutcome> plan_pin_geometry_change(const pin::WireAdjustments& current,
                                                          const pin::WireAdjustments& next,
                                                          std::uint32_t original_width,
                                                          std::uint32_t original_height) {
    if (original_width == 0 || original_height == 0) return geometry_error("贴图几何原始尺寸错误");
    const std::uint64_t pixels = std::uint64_t{original_width} * original_height;
    if (pixels >= kPixelLimit) return geometry_error("贴图几何像素长度溢出");
    // The cast wraps modulo 256, a multiple of 4, so the remainders below hold for backward turns
    // too: from 3 to 1 gives 254, and 254 % 4 == 2 is a half turn.
    const auto turn_difference = static_cast<std::uint8_t>(next.turns - current.turns);
    if (current.grayscale != next.grayscale || current.invert != next.invert ||
        current.brightness != next.brightness || turn_difference % 2 == 1) {
        return PinGeometryOutcome{PinGeometryReprocess{}};
    }
    // The current turns set the size because the plan describes the pixels before the change. An
    // original of 300×200 at one turn is planned as 200×300.
    const bool odd = current.turns % 2 == 1;
    const bool half = turn_difference % 4 == 2;
    PinGeometryPlan plan;
    plan.byte_length = pixels * 4;
    plan.width = odd ? original_height : original_width;
    plan.height = odd ? original_width : original_height;
    // A half turn equals both mirrors, so it cancels a changed flip on the same axis. Turns 1 to 3
    // with only flip_x changed leave mirror_x false and mirror_y true.
    plan.mirror_x = (current.flip_x != next.flip_x) != half;
    plan.mirror_y = (current.flip_y != next.flip_y) != half;
    return PinGeometryOutcome{plan};
}

core::Result<void> check_pin_geometry_pixels(const PinGeometryPlan& plan, std::uint32_t width, std::uint32_t height,
                                             std::uint64_t byte_length) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels >= kPixelLimit) return geometry_error("贴图几何像素长度溢出");
    if (width == 0 || height == 0 || width != plan.width || height != plan.height || plan.byte_length != pixels * 4 ||
        byte_length != plan.byte_length) {
        return geometry_error("贴图几何当前像素尺寸错误");
    }
    return core::ok();
}

core::Result<void> apply_pin_geometry_change(const PinGeometryPlan& plan, std::uint32_t width, std::uint32_t height,
                                             std::span<std::uint8_t> pixels) {
    // The loops below do no bounds checks of their own and rely on this one. With neither mirror
    // set the call succeeds and changes nothing.
    BRIVANTA_TRY_VOID(check_pin_geometry_pixels(plan, width, height, pixels.size()));
    std::uint8_t* data = pixels.data();
    const std::uint64_t row_bytes = std::uint64_t{width} * 4;
    if (plan.mirror_x && plan.mirror_y) {
        // A half turn is the whole buffer reversed pixel by pixel.
        const std::uint64_t count = std::uint64_t{width} * height;
        // Half the count is enough, since each swap settles two pixels; of 3×3 pixels, four pairs
        // swap and the middle one stays.
        for (std::uint64_t i = 0; i < count / 2; ++i) swap_pixels(data + i * 4, data + (count - 1 - i) * 4);
    } else if (plan.mirror_x) {
        for (std::uint64_t row = 0; row < height; ++row) {
            std::uint8_t* line = data + row * row_bytes;
            for (std::uint64_t i = 0; i < width / 2; ++i) swap_pixels(line + i * 4, line + (width - 1 - i) * 4);
        }
    } else if (plan.mirror_y) {
        for (std::uint64_t row = 0; row < height / 2; ++row) {
            // Stopping at half the height keeps the two rows distinct, as swap_ranges needs ranges
            // that do not overlap.
            std::swap_ranges(data + row * row_bytes, data + (row + 1) * row_bytes, data + (height - 1 - row) * row_bytes);
        }
    }
    return core::ok();
}

} // namespace brivanta::pin_window
