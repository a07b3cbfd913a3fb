#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "grab/capture_frame_lease.hpp"
#include "image/pixel_rect.hpp"
#include "core/geometry.hpp"
#include "grab/desktop.hpp"
#include "platform/output_duplication.hpp"

namespace brivanta::grab {

// BGRA pixels of a read area (alpha 255) and how long the read took.
struct LiveAreaPixels {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double elapsed_ms = 0;
};

struct LiveMemoryStats {
    std::uint64_t owned_pixels = 0;
    std::uint64_t surface_pixels = 0;
    std::uint64_t outputs = 0;
};

// Continuous capture of a desktop area (long capture, recording): one duplication per output
// kept open, and on every read the requested area copied out of the newest frame, when there is
// one, into buffers the session owns. Reads never wait: an unchanged desktop reads the previous
// content again.
class LiveCapture {
public:
    // Every monitor; reads may cover the whole desktop.
    static Result<LiveCapture> open_desktop();
    // The monitors that `area` (virtual-desktop pixels) touches; reads must stay inside it.
    static Result<LiveCapture> open_region(const core::DesktopRect& area, const CancelCheck& cancel = {});
    // Over given duplications (tests pass fakes); `area` absent means the whole desktop.
    static Result<LiveCapture> begin(std::vector<std::unique_ptr<platform::OutputDuplication>> outputs,
                                     std::optional<core::DesktopRect> area, const CancelCheck& cancel = {},
                                     LeaseClock clock = LeaseClock::system());

    LiveCapture(LiveCapture&&) noexcept;
    LiveCapture& operator=(LiveCapture&&) noexcept;
    ~LiveCapture();

    // Reads `area` (virtual-desktop pixels); gaps between outputs are opaque black.
    Result<LiveAreaPixels> read_region(const core::DesktopRect& area, const CancelCheck& cancel = {});
    // The same into `into`, keeping its storage when it already holds the area's size: a caller
    // reading frame after frame hands its buffer back instead of having a new one allocated and
    // cleared for every read.
    Result<void> read_region_into(const core::DesktopRect& area, LiveAreaPixels& into,
                                  const CancelCheck& cancel = {});

    const core::DesktopRect& bounds() const { return bounds_; }
    LiveMemoryStats memory_stats() const;

private:
    struct Output;
    LiveCapture() = default;
    Result<void> refresh(Output& output, const std::optional<image::PixelRect>& rect, const CancelCheck& cancel);

    std::vector<Output> outputs_;
    core::DesktopRect bounds_;
    std::optional<core::DesktopRect> initial_area_;
    LeaseClock clock_;
};

}  // namespace brivanta::grab
