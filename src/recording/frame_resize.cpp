/*
 * Decides whether a recording region, and an optional smaller video size for it, can be used, and
 * returns the sizes to work with. check_resize_request() is the full path: it derives the even
 * capture size, then tests the target against that size rather than the raw region. Each check
 * returns at the first broken rule, so their order decides which message the user sees.
 */
#include "recording/frame_resize.hpp"

#include <algorithm>

#include "recording/recording_area.hpp"

namespace brivanta::recording {

core::Result<core::Size<std::uint32_t>> recording_capture_size(const core::DesktopRect& region) {
    BRIVANTA_TRY_VOID(check_recording_region(region.width, region.height));
    constexpr std::int64_t kLimit = 2'147'483'647;
    // Widening to 64 bits keeps the sum from wrapping: x = 2147483000 with width 1000 gives
    // 2147484000 and is refused, while an edge at exactly 2147483647 passes. The full width is
    // tested, before it is made even.
    if (static_cast<std::int64_t>(region.x) + region.width > kLimit || static_cast<std::int64_t>(region.y) + region.height > kLimit)
        return core::Error::bad_input({"录屏区域超出物理坐标范围", "Recording area exceeds the physical coordinate range"});
    // A 1281x721 region gives 1280x720, dropping the odd column and row.
    return core::Size<std::uint32_t>{even_frame_side(region.width), even_frame_side(region.height)};
}

core::Result<void> check_resize_geometry(std::uint32_t source_width, std::uint32_t source_height,
                                         std::uint32_t target_width, std::uint32_t target_height) {
    BRIVANTA_TRY_VOID(check_recording_region(source_width, source_height));
    BRIVANTA_TRY_VOID(check_recording_region(target_width, target_height));
    // OR-ing the four sides leaves the lowest bit set if at least one is odd, so one test covers
    // them all.
    if (((source_width | source_height | target_width | target_height) & 1u) != 0)
        return core::Error::bad_input({"缩放源与目标宽高必须为已裁偶数，未自动裁剪",
                                       "Resize source and target dimensions must already be even; they were not cropped"});
    // Each axis is compared alone: from 1920x1080, a 1280x1200 target is refused although its
    // width shrinks. Equal sides pass, and the aspect ratio may change.
    if (target_width > source_width || target_height > source_height)
        return core::Error::bad_input({"录屏缩放暂只支持逐轴降采样，未自动调整目标尺寸",
                                       "Recording resize supports downsampling on each axis only; the target was not adjusted"});
    return core::ok();
}

core::Result<std::optional<ResizeRequest>> check_resize_request(const core::DesktopRect& region, bool gif,
                                                                std::optional<core::Size<std::uint32_t>> target,
                                                                bool experimental) {
    // Runs before the target is looked at, so an unusable region is an error even when no resize
    // is asked for.
    BRIVANTA_TRY(const auto even, recording_capture_size(region));
    // An empty optional is a success meaning "record at capture size", distinct from a refusal.
    if (!target) return std::optional<ResizeRequest>{};
    if (!experimental)
        return core::Error::bad_input({"录屏缩放请求仅在实验模式下可用", "Recording resize requests require experimental mode"});
    if (gif)
        return core::Error::bad_input({"显式录屏缩放请求暂不支持 GIF", "Explicit recording resize requests do not support GIF yet"});
    BRIVANTA_TRY_VOID(check_resize_geometry(even.width, even.height, target->width, target->height));
    // Positional order: raw region, even source, target. A 1921x1081 region with a 1280x720 target
    // gives 1921, 1081, 1920, 1080, 1280, 720.
    return std::optional(ResizeRequest{region.width, region.height, even.width, even.height, target->width, target->height});
}

}  // namespace brivanta::recording
