/*
 * Reads a single picture of a live pin's source window and falls back to the frozen image when a
 * step of that read is refused. The reading function returns an error at the first check that does
 * not hold, and the public function turns that error into a log line and a copy of the frozen
 * image.
 */
#include "pin_window/live/live_pin_snapshot.hpp"

#include <bit>
#include <chrono>
#include <ostream>

namespace brivanta::pin_window {
namespace {

constexpr std::uint32_t kMaxCaptureSide = 16384;
// At four bytes a BGRA pixel this bounds one read to about 128 MB; the side limit alone would let
// a far larger region through.
constexpr std::uint64_t kMaxRegionPixels = 32'000'000;

core::Error frame_refused(const char* zh) { return core::Error::internal(zh); }

core::Result<image::BgraImage> read_live_frame(LiveWindowSystem& system, const LivePinSource& source,
                                               const DesktopRect& content_rect) {
    if (system.query(source).status != LiveSourceStatus::visible) return frame_refused("源窗口当前不可采集");
    BRIVANTA_TRY(std::unique_ptr<LiveWindowReader> reader, system.open_reader(source));
    const auto start = std::chrono::steady_clock::now();
    BRIVANTA_TRY(const core::Size<std::uint32_t> size, reader->size());
    if (size.width < 1 || size.height < 1 || size.width > kMaxCaptureSide || size.height > kMaxCaptureSide) {
        return frame_refused("窗口采集尺寸超出预算");
    }
    // The window may have changed between the start and the read: asked again.
    const LiveSourceState now = system.query(source);
    if (now.status != LiveSourceStatus::visible) return frame_refused("源窗口已离开可采集状态");
    const std::optional<DesktopRect> region = live_thumbnail_source_rect(content_rect, now, size.width, size.height);
    if (!region) return frame_refused("窗口尺寸变化或采集边框口径不一致");
    // The signs are tested first because the casts below would turn a negative origin into a huge
    // number. The sums are made in 64 bits so they cannot wrap: x 1900 with width 30 gives 1930,
    // which is refused for an image 1920 wide.
    if (region->x < 0 || region->y < 0 || region->area() > kMaxRegionPixels ||
        static_cast<std::uint64_t>(region->x) + region->width > size.width ||
        static_cast<std::uint64_t>(region->y) + region->height > size.height) {
        return frame_refused("窗口采集 ROI 无效");
    }
    BRIVANTA_TRY(image::BgraImage image, reader->read(*region));
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    image.extra = std::bit_cast<std::uint64_t>(elapsed);
    return image;
}

}  // namespace

LiveFrameResult capture_live_window_frame(LiveWindowSystem& system, const LivePinSource& source,
                                          const DesktopRect& content_rect,
                                          const std::shared_ptr<const image::BgraImage>& frozen, std::ostream& errors) {
    core::Result<image::BgraImage> frame = read_live_frame(system, source, content_rect);
    if (frame) return {std::move(*frame), true};
    errors << "窗口贴图单帧不可用，保留冻结画面：" << frame.error().message().zh << '\n';
    // Without a frozen image the answer is an empty picture, so a caller has to be ready for one
    // without pixels.
    return {frozen ? *frozen : image::BgraImage{}, false};
}

}  // namespace brivanta::pin_window
