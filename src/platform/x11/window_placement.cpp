#include "platform/window_placement.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

std::optional<xcb_atom_t> intern(xcb_connection_t* c, std::string_view name) {
    auto reply = x11::own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    if (!reply) return std::nullopt;
    return reply->atom;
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

core::Result<void> keep_window_off_taskbar(void* xcb_connection, NativeWindow window) {
    auto* c = usable(xcb_connection);
    if (c == nullptr) return connection_unusable();
    const auto state = intern(c, "_NET_WM_STATE");
    const auto skip_taskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const auto skip_pager = intern(c, "_NET_WM_STATE_SKIP_PAGER");
    if (!state || !skip_taskbar || !skip_pager) return connection_unusable();
    const auto id = static_cast<xcb_window_t>(window);
    std::vector<xcb_atom_t> atoms;
    auto reply = x11::own(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, *state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (reply && reply->format == 32) {
        const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
        const std::span held(static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get())), count);
        atoms.assign(held.begin(), held.end());
    }
    const std::size_t before = atoms.size();
    for (const xcb_atom_t wanted : {*skip_taskbar, *skip_pager}) {
        if (std::find(atoms.begin(), atoms.end(), wanted) == atoms.end()) atoms.push_back(wanted);
    }
    if (atoms.size() == before) return core::ok();
    const auto cookie = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, id, *state, XCB_ATOM_ATOM, 32,
                                                    static_cast<std::uint32_t>(atoms.size()), atoms.data());
    if (auto error = x11::own(xcb_request_check(c, cookie))) {
        return core::Error::unavailable({fmt::format("窗口无法移出任务栏（X 错误 {}）", error->error_code),
                                         fmt::format("The window cannot be kept off the taskbar (X error {})",
                                                     error->error_code)});
    }
    return core::ok();
}

}  // namespace brivanta::platform
