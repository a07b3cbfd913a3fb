#include "platform/device_bitmap.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "platform/x11/capture_exclusion.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/root_pixel_format.hpp"

namespace brivanta::platform {

using core::Error;
using x11::Connection;
using x11::own;

namespace {

Error bitmap_error(const char* operation, const xcb_generic_error_t* error) {
    return Error::unavailable({fmt::format("{} 失败（X 错误 {}）", operation, error ? error->error_code : 0),
                               fmt::format("{} failed (X error {})", operation, error ? error->error_code : 0)});
}

Result<void> checked(Connection& connection, xcb_void_cookie_t cookie, const char* operation) {
    auto error = own(xcb_request_check(connection.raw(), cookie));
    if (error) return bitmap_error(operation, error.get());
    return connection.check_alive();
}

// Uploads and read-backs carry pixmap bytes as they are, so they need pixels that are B, G, R, x
// bytes; copies on the server keep the display's own format whatever it is.
Result<void> check_bgrx_pixels(const Connection& connection) {
    if (auto fault = bgrx_format_fault(x11::root_pixel_format(connection))) {
        return Error::unavailable({fmt::format("设备位图的像素不是 B、G、R、x 字节：{}", *fault),
                                   fmt::format("Device bitmap pixels are not B, G, R, x bytes: {}", *fault)});
    }
    return core::ok();
}

// Bitmaps live on one connection shared by every thread (XCB connections are thread-safe): a
// bitmap made on a worker thread must outlive that thread, and the server frees a client's
// resources when its connection closes.
Result<Connection*> bitmap_connection() {
    static std::mutex mutex;
    static std::unique_ptr<Connection> connection;
    std::lock_guard lock(mutex);
    if (connection && xcb_connection_has_error(connection->raw()) != 0) connection.reset();
    if (!connection) {
        BRIVANTA_TRY(auto opened, Connection::open());
        connection = std::make_unique<Connection>(std::move(opened));
    }
    return connection.get();
}

class X11DeviceBitmap final : public DeviceBitmap {
public:
    X11DeviceBitmap(xcb_pixmap_t pixmap, xcb_gcontext_t gc, std::uint32_t width, std::uint32_t height)
        : pixmap_(pixmap), gc_(gc), width_(width), height_(height) {}

    ~X11DeviceBitmap() override {
        if (auto connection = bitmap_connection()) {
            xcb_free_gc((*connection)->raw(), gc_);
            xcb_free_pixmap((*connection)->raw(), pixmap_);
            xcb_flush((*connection)->raw());
        }
    }

    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::uint64_t id() const override { return pixmap_; }

    Result<void> copy_from_screen(PhysicalRect source, std::int32_t x, std::int32_t y) override {
        BRIVANTA_TRY(auto* connection, bitmap_connection());
        // Without IncludeInferiors a copy from the root leaves out the windows on it.
        const std::uint32_t include = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
        xcb_change_gc(connection->raw(), gc_, XCB_GC_SUBWINDOW_MODE, &include);
        BRIVANTA_TRY_VOID(checked(*connection,
                                  xcb_copy_area_checked(connection->raw(), connection->root(), pixmap_, gc_,
                                                        static_cast<std::int16_t>(source.x), static_cast<std::int16_t>(source.y),
                                                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                        static_cast<std::uint16_t>(source.width),
                                                        static_cast<std::uint16_t>(source.height)),
                                  "CopyArea(screen)"));
        // The composition asks atoms, whose cache is not shared between threads: it runs on this
        // thread's connection and has finished when it returns.
        BRIVANTA_TRY(auto* own_connection, Connection::for_this_thread());
        x11::leave_out_excluded_windows(*own_connection, source, pixmap_, gc_, x, y);
        return core::ok();
    }

    Result<void> copy_from(const DeviceBitmap& source, PhysicalRect rect, std::int32_t x, std::int32_t y) override {
        BRIVANTA_TRY(auto* connection, bitmap_connection());
        return checked(*connection,
                       xcb_copy_area_checked(connection->raw(), static_cast<xcb_drawable_t>(source.id()), pixmap_, gc_,
                                             static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
                                             static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                             static_cast<std::uint16_t>(rect.width),
                                             static_cast<std::uint16_t>(rect.height)),
                       "CopyArea(bitmap)");
    }

    Result<void> copy_to(NativeWindow drawable, PhysicalRect rect, std::int32_t x, std::int32_t y) const override {
        BRIVANTA_TRY(auto* connection, bitmap_connection());
        return checked(*connection,
                       xcb_copy_area_checked(connection->raw(), pixmap_, drawable, gc_, static_cast<std::int16_t>(rect.x),
                                             static_cast<std::int16_t>(rect.y), static_cast<std::int16_t>(x),
                                             static_cast<std::int16_t>(y), static_cast<std::uint16_t>(rect.width),
                                             static_cast<std::uint16_t>(rect.height)),
                       "CopyArea(destination)");
    }

    Result<void> fill(std::span<const PhysicalRect> rects, std::uint32_t colour) override {
        if (rects.empty()) return core::ok();
        BRIVANTA_TRY(auto* connection, bitmap_connection());
        xcb_change_gc(connection->raw(), gc_, XCB_GC_FOREGROUND, &colour);
        std::vector<xcb_rectangle_t> boxes;
        for (const auto& r : rects) {
            boxes.push_back({static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                             static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(r.height)});
        }
        return checked(*connection,
                       xcb_poly_fill_rectangle_checked(connection->raw(), pixmap_, gc_,
                                                       static_cast<std::uint32_t>(boxes.size()), boxes.data()),
                       "PolyFillRectangle");
    }

    Result<void> upload(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height,
                        std::int32_t x, std::int32_t y) override {
        BRIVANTA_TRY(auto* connection, bitmap_connection());
        BRIVANTA_TRY_VOID(check_bgrx_pixels(*connection));
        // Strips that stay under the core request limit (256 KiB) without BIG-REQUESTS.
        const std::uint32_t rows_per_request = std::max<std::uint32_t>(1, 65536 / std::max<std::uint32_t>(width, 1));
        xcb_void_cookie_t last{};
        for (std::uint32_t top = 0; top < height; top += rows_per_request) {
            const std::uint32_t rows = std::min(rows_per_request, height - top);
            last = xcb_put_image_checked(connection->raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_,
                                         static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
                                         static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + static_cast<std::int32_t>(top)), 0,
                                         connection->screen()->root_depth, rows * width * 4,
                                         bgra.data() + std::size_t{top} * width * 4);
            if (top + rows < height) xcb_discard_reply(connection->raw(), last.sequence);
        }
        return checked(*connection, last, "PutImage");
    }

    Result<std::vector<std::uint8_t>> read_back(PhysicalRect rect) const override {
        BRIVANTA_TRY(auto* connection, bitmap_connection());
        BRIVANTA_TRY_VOID(check_bgrx_pixels(*connection));
        xcb_generic_error_t* raw_error = nullptr;
        auto reply = own(xcb_get_image_reply(
            connection->raw(),
            xcb_get_image(connection->raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, static_cast<std::int16_t>(rect.x),
                          static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(rect.width),
                          static_cast<std::uint16_t>(rect.height), ~0u),
            &raw_error));
        auto error = own(raw_error);
        if (!reply) return bitmap_error("GetImage", error.get());
        const std::size_t length = std::size_t(rect.width) * std::size_t(rect.height) * 4;
        if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < length) {
            return Error::unavailable({"GetImage 返回的像素不足", "GetImage returned fewer pixels than asked"});
        }
        std::vector<std::uint8_t> pixels(xcb_get_image_data(reply.get()), xcb_get_image_data(reply.get()) + length);
        for (std::size_t i = 3; i < length; i += 4) pixels[i] = 255;
        return pixels;
    }

private:
    xcb_pixmap_t pixmap_;
    xcb_gcontext_t gc_;
    std::uint32_t width_;
    std::uint32_t height_;
};

// Bitmaps made by `reserve` and not yet taken. Never destroyed: freeing one at exit would need
// the bitmap connection, which may already be gone; the server frees them with the connection.
struct Reserved {
    std::mutex mutex;
    std::vector<std::unique_ptr<DeviceBitmap>> bitmaps;
};

Reserved& reserved() {
    static auto* bitmaps = new Reserved;
    return *bitmaps;
}

std::unique_ptr<DeviceBitmap> take_reserved(std::uint32_t width, std::uint32_t height) {
    auto& pool = reserved();
    std::lock_guard lock(pool.mutex);
    const auto found = std::find_if(pool.bitmaps.begin(), pool.bitmaps.end(),
                                    [&](const auto& b) { return b->width() == width && b->height() == height; });
    if (found == pool.bitmaps.end()) return nullptr;
    auto taken = std::move(*found);
    pool.bitmaps.erase(found);
    return taken;
}

Result<std::unique_ptr<DeviceBitmap>> create_new(std::uint32_t width, std::uint32_t height) {
    BRIVANTA_TRY(auto* connection, bitmap_connection());
    const xcb_pixmap_t pixmap = xcb_generate_id(connection->raw());
    BRIVANTA_TRY_VOID(checked(*connection,
                              xcb_create_pixmap_checked(connection->raw(), connection->screen()->root_depth, pixmap,
                                                        connection->root(), static_cast<std::uint16_t>(width),
                                                        static_cast<std::uint16_t>(height)),
                              "CreatePixmap"));
    const xcb_gcontext_t gc = xcb_generate_id(connection->raw());
    xcb_create_gc(connection->raw(), gc, pixmap, 0, nullptr);
    return std::unique_ptr<DeviceBitmap>(new X11DeviceBitmap(pixmap, gc, width, height));
}

bool valid_size(std::uint32_t width, std::uint32_t height) { return width > 0 && height > 0 && width <= 32767 && height <= 32767; }

}  // namespace

Result<std::unique_ptr<DeviceBitmap>> DeviceBitmap::create(std::uint32_t width, std::uint32_t height) {
    if (!valid_size(width, height)) return Error::bad_input({"设备位图尺寸无效", "Invalid device bitmap size"});
    if (auto bitmap = take_reserved(width, height)) return bitmap;
    return create_new(width, height);
}

Result<void> DeviceBitmap::reserve(std::uint32_t width, std::uint32_t height) {
    if (!valid_size(width, height)) return Error::bad_input({"设备位图尺寸无效", "Invalid device bitmap size"});
    BRIVANTA_TRY(auto bitmap, create_new(width, height));
    const PhysicalRect whole{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    BRIVANTA_TRY_VOID(bitmap->fill(std::span(&whole, 1), 0x000000));
    auto& pool = reserved();
    std::lock_guard lock(pool.mutex);
    pool.bitmaps.push_back(std::move(bitmap));
    return core::ok();
}

void DeviceBitmap::drop_reserved() {
    std::vector<std::unique_ptr<DeviceBitmap>> dropped;
    {
        auto& pool = reserved();
        std::lock_guard lock(pool.mutex);
        dropped.swap(pool.bitmaps);
    }
    // Freed here, outside the lock: freeing takes the bitmap connection's own lock.
}

}  // namespace brivanta::platform
