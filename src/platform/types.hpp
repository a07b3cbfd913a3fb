#pragma once

#include <cstdint>

namespace brivanta::platform {

// A native top-level window of the display (an X window id). 0 is never a window.
using NativeWindow = std::uint32_t;

// A rectangle in physical pixels of the virtual desktop (root window coordinates).
struct PhysicalRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

}  // namespace brivanta::platform
