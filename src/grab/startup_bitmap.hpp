#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "core/geometry.hpp"
#include "grab/capture_switches.hpp"
#include "platform/device_bitmap.hpp"
#include "platform/types.hpp"

namespace brivanta::grab {

using core::Result;

// One copy from the bitmap to a destination: no stretching, so the destination size must equal
// the source size.
struct BitmapBlit {
    std::uint32_t source_x = 0, source_y = 0, width = 0, height = 0;
    std::uint32_t destination_x = 0, destination_y = 0, destination_width = 0, destination_height = 0;
};

// The native bitmap the first surface paints the frozen desktop from before the capture window
// exists: a server-side bitmap of the desktop rectangle `bounds`, with the regions that hold
// captured pixels. Its geometry is checked when it is made, so one in hand is always consistent.
// Paints copy only inside captured regions, or the whole canvas in one copy when the gaps are
// known black and the viewport is exactly the bounds.
class StartupBitmap {
public:
    // With the start-up bitmap trace switched on, each bitmap records its drop.
    // A device bitmap made by the freeze ("ddb"); whole-canvas paints are not allowed.
    static Result<std::shared_ptr<StartupBitmap>> from_ddb(std::unique_ptr<platform::DeviceBitmap> bitmap,
                                                           const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
                                                           const CaptureSwitches& switches);
    // The same after every gap between the regions was painted black: whole-canvas paints allowed.
    static Result<std::shared_ptr<StartupBitmap>> from_black_gapped_ddb(std::unique_ptr<platform::DeviceBitmap> bitmap,
                                                                        const core::DesktopRect& bounds,
                                                                        std::vector<image::PixelRect> regions,
                                                                        const CaptureSwitches& switches);
    // An own bitmap filled from CPU pixels (exactly width × height × 4 bytes, top-down BGRA), the
    // "dib" of the design: the frozen desktop exists only as CPU pixels.
    static Result<std::shared_ptr<StartupBitmap>> from_pixels(const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
                                                              std::span<const std::uint8_t> pixels,
                                                              const CaptureSwitches& switches);

    ~StartupBitmap();
    StartupBitmap(const StartupBitmap&) = delete;
    StartupBitmap& operator=(const StartupBitmap&) = delete;

    Result<void> paint_whole_canvas(platform::NativeWindow destination, const core::DesktopRect& viewport);
    Result<void> paint_regions(platform::NativeWindow destination, std::span<const BitmapBlit> blits);

    const std::string& kind() const { return kind_; }  // "ddb" or "dib"
    bool whole_canvas_allowed() const { return whole_canvas_allowed_; }
    const core::DesktopRect& bounds() const { return bounds_; }
    const std::vector<image::PixelRect>& regions() const { return regions_; }
    const platform::DeviceBitmap& bitmap() const { return *bitmap_; }
    std::uint64_t blit_count() const { return blit_count_.load(); }
    std::uint64_t paint_count() const { return paint_count_.load(); }
    std::uint64_t last_blit_count() const { return last_blit_count_.load(); }

private:
    StartupBitmap(std::unique_ptr<platform::DeviceBitmap> bitmap, core::DesktopRect bounds, std::vector<image::PixelRect> regions,
                  bool whole_canvas, std::string kind, bool trace);
    static Result<std::shared_ptr<StartupBitmap>> wrap(std::unique_ptr<platform::DeviceBitmap> bitmap,
                                                       const core::DesktopRect& bounds, std::vector<image::PixelRect> regions,
                                                       bool whole_canvas, std::string kind, const CaptureSwitches& switches);
    Result<void> draw(platform::NativeWindow destination, std::span<const BitmapBlit> blits);

    std::unique_ptr<platform::DeviceBitmap> bitmap_;
    core::DesktopRect bounds_;
    std::vector<image::PixelRect> regions_;
    bool whole_canvas_allowed_;
    std::string kind_;
    bool trace_;
    std::mutex paint_mutex_;
    std::atomic<std::uint64_t> blit_count_{0};
    std::atomic<std::uint64_t> paint_count_{0};
    std::atomic<std::uint64_t> last_blit_count_{0};
};

// The size, budget and region checks every startup bitmap passes; exposed for the freeze, which
// checks before it builds anything.
Result<void> check_startup_geometry(const core::DesktopRect& bounds, const std::vector<image::PixelRect>& regions);

}  // namespace brivanta::grab
