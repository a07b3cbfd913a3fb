#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "grab/fast_capture.hpp"
#include "platform/types.hpp"

namespace brivanta::grab {

// Milliseconds of one rectangle's copy, for the start-up trace. On X11 the copy into shared
// memory is one request whose reply means the server has finished, so the copy is "bitblt" and
// there is no separate flush or bitmap allocation to time.
struct ScreenTiming {
    double pixel_allocate_ms = 0, dib_allocate_ms = 0, bitblt_ms = 0, gdi_flush_ms = 0, pixel_copy_alpha_ms = 0,
           resource_drop_ms = 0;
    std::uint32_t width = 0, height = 0;
};

struct ScreenCapture {
    FrozenDesktop screen;
    ScreenTiming timing;
};

// A buffer of exactly `length` bytes; a failed reservation is an error, never an abort.
Result<std::vector<std::uint8_t>> reserve_frozen_pixels(std::uint64_t length);

// One rectangle of the display copied on the calling thread's connection into an opaque screen.
Result<ScreenCapture> capture_screen_rect(const core::DesktopRect& rect);

platform::PhysicalRect physical_rect(const core::DesktopRect& rect);

}  // namespace brivanta::grab
