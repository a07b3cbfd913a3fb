#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

using core::Result;

// A device-dependent bitmap: pixels kept by the display server in its own format (an X Pixmap
// of the root's depth), so copies into and between such bitmaps never touch CPU memory until
// they are read back. Usable from any thread; the bitmap is freed when the object goes.
class DeviceBitmap {
public:
    // A bitmap of that size: one reserved earlier when there is one, else a new one. Its pixels
    // are undefined until written.
    static Result<std::unique_ptr<DeviceBitmap>> create(std::uint32_t width, std::uint32_t height);
    // Makes a bitmap of that size ahead of time and writes every pixel once, for the next `create`
    // of that size: the display's first writes into a fresh desktop-sized allocation cost about as
    // much again as the copy itself, which a waiting process can pay before a capture needs it.
    static Result<void> reserve(std::uint32_t width, std::uint32_t height);
    // Frees the reserved bitmaps no `create` took.
    static void drop_reserved();
    virtual ~DeviceBitmap() = default;

    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    // The server's id of the bitmap (distinct for every live bitmap).
    virtual std::uint64_t id() const = 0;

    // Copies a rectangle of the screen (virtual-desktop coordinates) to (x, y) of this bitmap.
    virtual Result<void> copy_from_screen(PhysicalRect source, std::int32_t x, std::int32_t y) = 0;
    // Copies a rectangle of another bitmap to (x, y) of this one.
    virtual Result<void> copy_from(const DeviceBitmap& source, PhysicalRect rect, std::int32_t x, std::int32_t y) = 0;
    // Copies a rectangle of this bitmap to (x, y) of a window or another drawable of the display.
    virtual Result<void> copy_to(NativeWindow drawable, PhysicalRect rect, std::int32_t x, std::int32_t y) const = 0;
    // Paints rectangles in one colour (0x00RRGGBB).
    virtual Result<void> fill(std::span<const PhysicalRect> rects, std::uint32_t colour) = 0;
    // Uploads top-down BGRA rows (`width` × `height`) to (x, y); the alpha bytes are not kept.
    // Uploads and read-backs fail (`unavailable`) on a display whose pixels are not B, G, R, x
    // bytes (`bgrx_format_fault`), such as a 10-bit-per-channel root, instead of mixing colours.
    virtual Result<void> upload(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height,
                                std::int32_t x, std::int32_t y) = 0;
    // Reads a rectangle back as top-down BGRA with alpha 255.
    virtual Result<std::vector<std::uint8_t>> read_back(PhysicalRect rect) const = 0;
};

}  // namespace brivanta::platform
