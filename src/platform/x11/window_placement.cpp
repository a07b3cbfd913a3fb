#include "platform/window_placement.hpp"

#include <fmt/format.h>
#include <xcb/xcb.h>

#include "platform/x11/xcb_owner.hpp"

namespace brivanta::platform {

namespace {

xcb_connection_t* usable(void* xcb_connection) {
    auto* c = static_cast<xcb_connection_t*>(xcb_connection);
    return c != nullptr && xcb_connection_has_error(c) == 0 ? c : nullptr;
}

core::Error connection_unusable() {
    return core::Error::unavailable({"X 连接不可用", "The X connection is unavailable"});
}

}  // namespace

core::Result<void> stack_window_below(void* xcb_connection, NativeWindow window, NativeWindow sibling) {
    auto* c = usable(xcb_connection);
    if (c == nullptr) return connection_unusable();
    const std::uint32_t values[] = {static_cast<std::uint32_t>(sibling), XCB_STACK_MODE_BELOW};
    const auto cookie = xcb_configure_window_checked(c, static_cast<xcb_window_t>(window),
                                                     XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    if (auto error = x11::own(xcb_request_check(c, cookie))) {
        return core::Error::unavailable({fmt::format("窗口无法排到 0x{:x} 之后（X 错误 {}）", sibling, error->error_code),
                                         fmt::format("The window cannot be stacked below 0x{:x} (X error {})", sibling,
                                                     error->error_code)});
    }
    return core::ok();
}

core::Result<void> focus_window_now(void* xcb_connection, NativeWindow window) {
    auto* c = usable(xcb_connection);
    if (c == nullptr) return connection_unusable();
    const auto cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window),
                                                    XCB_CURRENT_TIME);
    if (auto error = x11::own(xcb_request_check(c, cookie))) {
        return core::Error::unavailable({fmt::format("窗口无法获得键盘焦点（X 错误 {}）", error->error_code),
                                         fmt::format("The window cannot take the keyboard focus (X error {})",
                                                     error->error_code)});
    }
    return core::ok();
}

}  // namespace brivanta::platform
