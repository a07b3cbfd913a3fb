#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

using core::Result;

// A server-side drawing surface of the display (an X pixmap of the root's depth) on the calling
// thread's X connection: what the first surface paints each frame into before it is copied to
// the window, and what headless fixtures paint into without any window. Use and drop it on one
// thread.
class SurfaceCanvas {
public:
    static Result<std::unique_ptr<SurfaceCanvas>> create(std::uint32_t width, std::uint32_t height);
    virtual ~SurfaceCanvas() = default;

    // The canvas as a drawable of the display: copies from device bitmaps land in it directly.
    virtual NativeWindow drawable() const = 0;
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;

    // Top-down BGRA rows (`width` × `height`) to (x, y); alpha is not kept.
    virtual Result<void> upload(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height,
                                std::int32_t x, std::int32_t y) = 0;
    virtual Result<void> fill(std::span<const PhysicalRect> rects, std::uint32_t rgb) = 0;
    // Black laid over the rectangles with constant alpha (0..255), source-over.
    virtual Result<void> darken(std::span<const PhysicalRect> rects, std::uint8_t alpha) = 0;
    // A rectangle of another drawable of the display (a pixmap) to (x, y).
    virtual Result<void> copy_from(NativeWindow source, const PhysicalRect& rect, std::int32_t x, std::int32_t y) = 0;
    // Every request on the canvas's connection sent and processed: needed before another
    // connection (a device bitmap's) draws into the canvas, as the server orders requests only
    // within one connection.
    virtual Result<void> sync() = 0;
    // The pixels as top-down BGRA with alpha 255; every request before it is processed first.
    virtual Result<std::vector<std::uint8_t>> read_back(const PhysicalRect& rect) = 0;
};

// How many resources (windows, pixmaps, pictures, graphics contexts, …) the calling thread's X
// client holds, as the X-Resource extension counts them: the stand-in for the GDI object count.
Result<std::uint32_t> thread_client_resource_count();

}  // namespace brivanta::platform
