#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

using core::Result;

// The pixels of one rectangle of the screen as the display returned them: 4 bytes a pixel in the
// order blue, green, red, unused (the fourth byte carries no alpha and must not be trusted).
// Rows may be padded; `stride_bytes` is the distance between them. The memory is writable so that
// a self-check can put a known pattern where captured pixels would be.
class ScreenSnapshot {
public:
    virtual ~ScreenSnapshot() = default;
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    virtual std::size_t stride_bytes() const = 0;
    virtual std::uint8_t* data() = 0;
    const std::uint8_t* row(std::uint32_t y) const {
        return const_cast<ScreenSnapshot*>(this)->data() + y * stride_bytes();
    }
};

// Copies a rectangle of the root window (physical pixels, virtual-desktop coordinates) on the
// calling thread's display connection: shared memory when the server offers it, a plain image
// request otherwise. Areas off every monitor come back black.
Result<std::unique_ptr<ScreenSnapshot>> snapshot_screen_rect(PhysicalRect rect);

// The pointer position in virtual-desktop coordinates.
struct PhysicalPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
Result<PhysicalPoint> cursor_position();

// The current cursor shape: straight-alpha BGRA rows, its hot spot, and where it is.
struct CursorImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t hot_x = 0;
    std::int32_t hot_y = 0;
    PhysicalPoint position;
};
Result<CursorImage> cursor_image();

// Waits until the display has carried out every request sent so far (the GdiFlush of the design).
Result<void> flush_display();

}  // namespace brivanta::platform

namespace brivanta::platform {

// What stands in for the graphics adapter's description in capture reports: the X server's
// vendor and the display name.
std::string display_adapter_description();

}  // namespace brivanta::platform
