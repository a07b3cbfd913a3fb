#include "platform/screen_grab.hpp"

#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <fmt/format.h>

#include "platform/x11/capture_exclusion.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/root_pixel_format.hpp"

namespace brivanta::platform {

using core::Error;
using x11::Connection;
using x11::own;

namespace {

Error grab_failed(std::string_view reason) {
    return Error::unavailable({fmt::format("屏幕截取失败：{}", reason), fmt::format("Screen capture failed: {}", reason)});
}

Result<void> check_root_format(const Connection& connection) {
    if (auto fault = bgrx_format_fault(x11::root_pixel_format(connection))) return grab_failed(*fault);
    return core::ok();
}

// A System V shared memory segment attached here and on the server. The segment is marked for
// removal as soon as the server has attached it, so a crash never leaks it.
class ShmSnapshot final : public ScreenSnapshot {
public:
    static Result<std::unique_ptr<ShmSnapshot>> grab(Connection& connection, PhysicalRect rect) {
        const std::size_t size = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4;
        const int id = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) return Error::from_errno(errno, {"创建共享内存", "creating shared memory"});
        void* address = ::shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            const int saved = errno;
            ::shmctl(id, IPC_RMID, nullptr);
            return Error::from_errno(saved, {"映射共享内存", "attaching shared memory"});
        }
        auto snapshot = std::unique_ptr<ShmSnapshot>(new ShmSnapshot(connection, static_cast<std::uint8_t*>(address), rect));
        snapshot->segment_ = xcb_generate_id(connection.raw());
        auto attached = own(xcb_request_check(
            connection.raw(), xcb_shm_attach_checked(connection.raw(), snapshot->segment_, static_cast<std::uint32_t>(id), 0)));
        ::shmctl(id, IPC_RMID, nullptr);
        if (attached) {
            snapshot->segment_ = 0;
            return grab_failed("the display cannot attach shared memory");
        }
        xcb_generic_error_t* raw_error = nullptr;
        auto reply = own(xcb_shm_get_image_reply(
            connection.raw(),
            xcb_shm_get_image(connection.raw(), connection.root(), static_cast<std::int16_t>(rect.x),
                              static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(rect.width),
                              static_cast<std::uint16_t>(rect.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              snapshot->segment_, 0),
            &raw_error));
        auto error = own(raw_error);
        if (!reply) {
            BRIVANTA_TRY_VOID(connection.check_alive());
            return grab_failed(fmt::format("the server refused the area (X error {})", error ? error->error_code : 0));
        }
        return snapshot;
    }

    ~ShmSnapshot() override {
        if (segment_ != 0) xcb_shm_detach(connection_.raw(), segment_);
        xcb_flush(connection_.raw());
        ::shmdt(address_);
    }

    std::uint32_t width() const override { return static_cast<std::uint32_t>(rect_.width); }
    std::uint32_t height() const override { return static_cast<std::uint32_t>(rect_.height); }
    std::size_t stride_bytes() const override { return static_cast<std::size_t>(rect_.width) * 4; }
    std::uint8_t* data() override { return address_; }

private:
    ShmSnapshot(Connection& connection, std::uint8_t* address, PhysicalRect rect)
        : connection_(connection), address_(address), rect_(rect) {}

    Connection& connection_;
    std::uint8_t* address_;
    PhysicalRect rect_;
    xcb_shm_seg_t segment_ = 0;
};

// The plain image request, for servers without shared memory (a remote display, for one).
class ReplySnapshot final : public ScreenSnapshot {
public:
    static Result<std::unique_ptr<ReplySnapshot>> grab(Connection& connection, PhysicalRect rect) {
        xcb_generic_error_t* raw_error = nullptr;
        auto reply = own(xcb_get_image_reply(
            connection.raw(),
            xcb_get_image(connection.raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(),
                          static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
                          static_cast<std::uint16_t>(rect.width), static_cast<std::uint16_t>(rect.height), ~0u),
            &raw_error));
        auto error = own(raw_error);
        if (!reply) {
            BRIVANTA_TRY_VOID(connection.check_alive());
            return grab_failed(fmt::format("the server refused the area (X error {})", error ? error->error_code : 0));
        }
        const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
        if (length < static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4) {
            return grab_failed("the server returned fewer pixels than asked");
        }
        return std::unique_ptr<ReplySnapshot>(new ReplySnapshot(std::move(reply), rect));
    }

    std::uint32_t width() const override { return static_cast<std::uint32_t>(rect_.width); }
    std::uint32_t height() const override { return static_cast<std::uint32_t>(rect_.height); }
    std::size_t stride_bytes() const override { return static_cast<std::size_t>(rect_.width) * 4; }
    std::uint8_t* data() override { return xcb_get_image_data(reply_.get()); }

private:
    ReplySnapshot(x11::XcbPtr<xcb_get_image_reply_t> reply, PhysicalRect rect) : reply_(std::move(reply)), rect_(rect) {}

    x11::XcbPtr<xcb_get_image_reply_t> reply_;
    PhysicalRect rect_;
};

bool has_shared_memory(Connection& connection) {
    // Asked once per connection's thread; a remote display answers no and keeps answering no.
    thread_local xcb_connection_t* asked = nullptr;
    thread_local bool answer = false;
    if (asked != connection.raw()) {
        auto reply = own(xcb_shm_query_version_reply(connection.raw(), xcb_shm_query_version(connection.raw()), nullptr));
        answer = reply != nullptr;
        asked = connection.raw();
    }
    return answer;
}

}  // namespace

Result<std::unique_ptr<ScreenSnapshot>> snapshot_screen_rect(PhysicalRect rect) {
    if (rect.width <= 0 || rect.height <= 0 || rect.width > 32767 || rect.height > 32767) {
        return grab_failed(fmt::format("the area {}x{} is outside what X can copy", rect.width, rect.height));
    }
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY_VOID(check_root_format(*connection));
    std::unique_ptr<ScreenSnapshot> snapshot;
    if (has_shared_memory(*connection)) {
        // A local server may still refuse shared memory (another user's server, a sandbox).
        if (auto shm = ShmSnapshot::grab(*connection, rect)) snapshot = std::move(*shm);
    }
    if (!snapshot) {
        BRIVANTA_TRY(auto plain, ReplySnapshot::grab(*connection, rect));
        snapshot = std::move(plain);
    }
    x11::leave_out_excluded_windows(*connection, rect, snapshot->data(), snapshot->stride_bytes());
    return snapshot;
}

Result<PhysicalPoint> cursor_position() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    auto reply = own(xcb_query_pointer_reply(connection->raw(), xcb_query_pointer(connection->raw(), connection->root()), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return Error::unavailable({"无法读取鼠标位置", "Cannot read the pointer position"});
    }
    return PhysicalPoint{reply->root_x, reply->root_y};
}

Result<CursorImage> cursor_image() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    // XFixes answers cursor requests only after the client has announced its version.
    auto version = own(xcb_xfixes_query_version_reply(connection->raw(), xcb_xfixes_query_version(connection->raw(), 4, 0), nullptr));
    auto reply = own(xcb_xfixes_get_cursor_image_reply(connection->raw(), xcb_xfixes_get_cursor_image(connection->raw()), nullptr));
    if (!version || !reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return Error::unavailable({"X 显示不提供光标图像", "The X display does not provide the cursor image"});
    }
    CursorImage image;
    image.width = reply->width;
    image.height = reply->height;
    image.hot_x = reply->xhot;
    image.hot_y = reply->yhot;
    image.position = {reply->x, reply->y};
    const std::uint32_t* argb = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    const auto count = static_cast<std::size_t>(image.width) * image.height;
    image.pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        // XFixes hands premultiplied ARGB; the rest of the system works in straight alpha.
        const std::uint32_t pixel = argb[i];
        const auto alpha = static_cast<std::uint8_t>(pixel >> 24);
        const auto unpremultiply = [alpha](std::uint32_t channel) {
            return alpha == 0 ? std::uint8_t{0}
                              : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2u) / alpha));
        };
        image.pixels[i * 4] = unpremultiply(pixel & 0xff);
        image.pixels[i * 4 + 1] = unpremultiply((pixel >> 8) & 0xff);
        image.pixels[i * 4 + 2] = unpremultiply((pixel >> 16) & 0xff);
        image.pixels[i * 4 + 3] = alpha;
    }
    return image;
}

Result<void> flush_display() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    connection->sync();
    return connection->check_alive();
}

}  // namespace brivanta::platform

namespace brivanta::platform {

std::string display_adapter_description() {
    auto connection = Connection::for_this_thread();
    if (!connection) return "X11";
    const xcb_setup_t* setup = xcb_get_setup((*connection)->raw());
    const std::string vendor(xcb_setup_vendor(setup), static_cast<std::size_t>(xcb_setup_vendor_length(setup)));
    return fmt::format("X11 {} ({})", vendor, x11::default_display_name());
}

}  // namespace brivanta::platform
