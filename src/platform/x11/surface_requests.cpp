#include "platform/x11/surface_requests.hpp"

#include <fmt/format.h>

namespace brivanta::platform::x11 {

using core::Error;

Result<void> checked_request(Connection& connection, xcb_void_cookie_t cookie, std::string_view what_zh,
                             std::string_view what_en) {
    auto error = own(xcb_request_check(connection.raw(), cookie));
    if (error) {
        return Error::unavailable({fmt::format("{}（X 错误 {}）", what_zh, error->error_code),
                                   fmt::format("{} (X error {})", what_en, error->error_code)});
    }
    return connection.check_alive();
}

xcb_rectangle_t to_rectangle(const PhysicalRect& r) {
    return {static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
            static_cast<std::uint16_t>(r.height)};
}

Result<std::vector<std::uint8_t>> read_drawable(Connection& connection, std::uint32_t drawable, const PhysicalRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return std::vector<std::uint8_t>{};
    xcb_connection_t* c = connection.raw();
    xcb_generic_error_t* raw_error = nullptr;
    auto reply = own(xcb_get_image_reply(c,
                                         xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(rect.x),
                                                       static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(rect.width),
                                                       static_cast<std::uint16_t>(rect.height), ~0u),
                                         &raw_error));
    auto error = own(raw_error);
    if (!reply) {
        BRIVANTA_TRY_VOID(connection.check_alive());
        const int code = error ? error->error_code : 0;
        return Error::unavailable({fmt::format("读回快速首屏像素失败（X 错误 {}）", code),
                                   fmt::format("Reading the first surface's pixels back failed (X error {})", code)});
    }
    const std::size_t expected = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4;
    // Rows of 32-bit pixels need no padding, so the reply holds exactly the rectangle's rows.
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != expected || reply->depth < 24) {
        return Error::internal("快速首屏读回像素长度或深度不符");
    }
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    std::vector<std::uint8_t> pixels(data, data + expected);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

}  // namespace brivanta::platform::x11
