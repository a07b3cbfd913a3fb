/*
 * Refills an existing pixel buffer with a newly adjusted image, always computed from the base and
 * not from the pixels now shown. Planning proves the sizes and brightness and prepares the pass;
 * the buffer check then compares the real buffers with that plan, and only after it are pixels
 * written. A refused refill therefore leaves the target untouched.
 */
#include "pin/content/pin_refill.hpp"

#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

// At four bytes a pixel, 2^62 pixels would need 2^64 bytes, one more than 64 bits can count.
constexpr std::uint64_t kPixelLimit = std::uint64_t{1} << 62;

bool brightness_in_range(std::int16_t brightness) { return brightness >= -100 && brightness <= 100; }

}  // namespace

core::Result<std::uint64_t> refill_byte_length(PixelSize size) {
    if (size.width == 0 || size.height == 0) return std::unexpected(workspace_fault("贴图重填尺寸必须非零"));
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.width) * size.height;
    if (pixels >= kPixelLimit) return std::unexpected(workspace_fault("贴图重填像素长度溢出"));
    return pixels * 4;
}

core::Result<PinRefillPlan> plan_pin_refill(PixelSize base, const WireAdjustments& before, const WireAdjustments& after) {
    BRIVANTA_TRY(const std::uint64_t bytes, refill_byte_length(base));
    if (!brightness_in_range(before.brightness) || !brightness_in_range(after.brightness))
        return std::unexpected(workspace_fault("贴图重填亮度参数越界"));
    // The old adjustments only tell which shape the buffer has now. For a 300 x 200 base going
    // from no turn to one, current is 300 x 200, output is 200 x 300 and both take 240,000 bytes.
    const PixelSize current = adjusted_size(base, static_cast<std::uint8_t>(before.turns % 4));
    const PixelSize output = adjusted_size(base, static_cast<std::uint8_t>(after.turns % 4));
    BRIVANTA_TRY(const std::uint64_t current_bytes, refill_byte_length(current));
    BRIVANTA_TRY(const std::uint64_t output_bytes, refill_byte_length(output));
    if (current_bytes != bytes || output_bytes != bytes)
        return std::unexpected(workspace_fault("贴图重填前后像素数量不同"));
    return PinRefillPlan{
        .pass = adjustment_pass(base, after), .current = current, .output = output, .byte_length = bytes};
}

core::Result<void> check_refill_buffers(const PinRefillPlan& plan, std::span<const std::uint8_t> source,
                                        PixelSize buffer, std::span<const std::uint8_t> target) {
    BRIVANTA_TRY(const std::uint64_t buffer_bytes, refill_byte_length(buffer));
    BRIVANTA_TRY(const std::uint64_t output_bytes, refill_byte_length(plan.output));
    // The sides are compared as well as the lengths, since 200 x 300 and 300 x 200 take the same
    // number of bytes.
    if (buffer != plan.current || buffer_bytes != plan.byte_length || output_bytes != plan.byte_length ||
        source.size() != plan.byte_length || target.size() != plan.byte_length)
        return std::unexpected(workspace_fault("贴图重填原始或当前像素尺寸错误"));
    return {};
}

core::Result<void> refill_pin_pixels(const PinRefillPlan& plan, std::span<const std::uint8_t> source, PixelSize buffer,
                                     std::span<std::uint8_t> target, int workers) {
    BRIVANTA_TRY_VOID(check_refill_buffers(plan, source, buffer, target));
    run_adjustment_pass(plan.pass, source, target, workers);
    return {};
}

}  // namespace brivanta::pin
