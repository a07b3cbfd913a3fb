/*
 * Reads and changes window state over the connection that for_this_thread() supplies. State that
 * the window manager controls (topmost, activation, stacking, iconifying) is requested by a client
 * message to the root through ask_window_manager(), while shape, opacity, owner and mapping are
 * requested from the server directly. Writes end in checked(), which waits for the server and
 * turns an X error into a result. For a client message, success means only that the server
 * accepted it, not that the window manager acted on it.
 */
#include "platform/window_attributes.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <xcb/shape.h>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {
namespace {

using x11::Connection;
using x11::own;

// The first data word of a _NET_WM_STATE message selects the action.
constexpr std::uint32_t kNetWmStateRemove = 0;
constexpr std::uint32_t kNetWmStateAdd = 1;

Result<void> checked(Connection& connection, xcb_void_cookie_t cookie, NativeWindow window, std::string_view what_en,
                     std::string_view what_zh) {
    // The cookie must come from a _checked request, otherwise the error lands in the event queue
    // instead. A null result covers both success and a broken connection, so check_alive() has to
    // tell them apart.
    auto error = own(xcb_request_check(connection.raw(), cookie));
    if (error) return x11::x_request_error(*error, static_cast<std::uint32_t>(window), what_en, what_zh);
    return connection.check_alive();
}

// A request about `window` to the window manager: a client message of `type` to the root.
Result<void> ask_window_manager(Connection& connection, NativeWindow window, xcb_atom_t type,
                                std::array<std::uint32_t, 5> data, std::string_view what_en, std::string_view what_zh) {
    // Zeroed so that unset fields do not carry stray bytes: SendEvent transmits the full 32 bytes
    // of the struct.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // Names the window the request is about. The event is delivered to the root, and the server
    // does not validate this field, so a stale id brings no X error here.
    event.window = static_cast<xcb_window_t>(window);
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // The two substructure masks route the event to clients that selected them on the root, which
    // is how a window manager listens.
    auto cookie = xcb_send_event_checked(
        connection.raw(), 0, connection.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    return checked(connection, cookie, window, what_en, what_zh);
}

// Pagers and taskbars ask on the user's behalf (source indication 2 of the EWMH).
constexpr std::uint32_t kPagerSource = 2;

}  // namespace

// Asks by message because the window manager owns _NET_WM_STATE on a mapped window. For true the
// words are {1, above, 0, 1, 0}; the zero in third place means no second state is changed.
// window_is_topmost() reports the new state only after the window manager has updated the
// property.
Result<void> set_window_topmost(NativeWindow window, bool topmost) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto state, connection->atom("_NET_WM_STATE"));
    BRIVANTA_TRY(auto above, connection->atom("_NET_WM_STATE_ABOVE"));
    // The last 1: a normal application asks.
    return ask_window_manager(*connection, window, state, {topmost ? kNetWmStateAdd : kNetWmStateRemove, above, 0, 1, 0},
                              "Asking to keep the window on top", "请求窗口置顶");
}

Result<void> activate_window(NativeWindow window, bool restore) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto active, connection->atom("_NET_ACTIVE_WINDOW"));
    // Sent before the activation message so that a minimised window is mapped first. The request
    // is unchecked: an error from it is not part of this function's result.
    if (restore) xcb_map_window(connection->raw(), static_cast<xcb_window_t>(window));
    return ask_window_manager(*connection, window, active, {kPagerSource, XCB_CURRENT_TIME, 0, 0, 0},
                              "Bringing the window forward", "前置窗口");
}

// Changes the stacking order only; it neither asks for activation nor adds the above state, so
// windows in a higher layer can still cover this one.
Result<void> raise_window(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto restack, connection->atom("_NET_RESTACK_WINDOW"));
    // No sibling: the top of the window's layer.
    return ask_window_manager(*connection, window, restack, {kPagerSource, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0},
                              "Raising the window", "置顶窗口");
}

Result<bool> window_is_topmost(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto state, connection->atom("_NET_WM_STATE"));
    BRIVANTA_TRY(auto above, connection->atom("_NET_WM_STATE_ABOVE"));
    // The length limit counts 32-bit units, so at most 64 atoms are read. A property that is
    // absent or of another type comes back with no value and yields false.
    auto reply = own(xcb_get_property_reply(
        connection->raw(),
        xcb_get_property(connection->raw(), 0, static_cast<xcb_window_t>(window), state, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!reply) return false;
    // The length is in bytes: 12 bytes make 3 atoms.
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    const std::span atoms(static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get())), count);
    for (auto atom : atoms) {
        if (atom == above) return true;
    }
    return false;
}

Result<void> set_window_click_through(NativeWindow window, bool click_through) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    const auto id = static_cast<xcb_window_t>(window);
    // The two calls are not interchangeable. Zero rectangles make the input region empty, so
    // pointer events pass to whatever lies beneath; a mask of XCB_NONE drops the custom region and
    // restores the default input area.
    const auto cookie = click_through
                            ? xcb_shape_rectangles_checked(connection->raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                           XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0, nullptr)
                            : xcb_shape_mask_checked(connection->raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0,
                                                     XCB_NONE);
    return checked(*connection, cookie, window, "Setting the window's input shape", "设置窗口输入区域");
}

Result<bool> window_is_click_through(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    auto reply = own(xcb_shape_get_rectangles_reply(
        connection->raw(), xcb_shape_get_rectangles(connection->raw(), static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT),
        nullptr));
    // A dead connection is ruled out first, so that only a failed query is reported as a missing
    // window.
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return core::Error::not_found({"窗口不存在", "The window does not exist"});
    }
    // An empty input region is exactly what set_window_click_through(true) sets; a region that
    // covers just part of the window counts as not click-through.
    return reply->rectangles_len == 0;
}

Result<void> set_window_region(NativeWindow window, std::span<const PhysicalRect> rects) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    const auto id = static_cast<xcb_window_t>(window);
    // An empty list means no custom shape, not an invisible window: the mask of XCB_NONE brings
    // back the full rectangle.
    if (rects.empty()) {
        return checked(*connection,
                       xcb_shape_mask_checked(connection->raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE),
                       window, "Restoring the window's shape", "恢复窗口形状");
    }
    std::vector<xcb_rectangle_t> boxes;
    boxes.reserve(rects.size());
    for (const auto& r : rects) {
        // Sizes are clamped before the cast to unsigned: a width of -5 becomes 0 and covers
        // nothing, where a bare cast would give 65531.
        boxes.push_back({static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                         static_cast<std::uint16_t>(std::max(r.width, 0)), static_cast<std::uint16_t>(std::max(r.height, 0))});
    }
    const auto cookie = xcb_shape_rectangles_checked(connection->raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                                     XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                                                     static_cast<std::uint32_t>(boxes.size()), boxes.data());
    return checked(*connection, cookie, window, "Setting the window's shape", "设置窗口形状");
}

Result<void> set_window_opacity(NativeWindow window, std::uint8_t alpha) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto atom, connection->atom("_NET_WM_WINDOW_OPACITY"));
    const auto id = static_cast<xcb_window_t>(window);
    // A window without the property is drawn opaque, so full opacity deletes it instead of storing
    // the maximum.
    if (alpha == 255) {
        return checked(*connection, xcb_delete_property_checked(connection->raw(), id, atom), window,
                       "Removing the window opacity", "移除窗口不透明度");
    }
    // Repeats the byte four times to scale 0..255 onto the full 32-bit range: 0x80 becomes
    // 0x80808080, the same fraction of the maximum. The largest product is 0xFFFFFFFF, so it
    // cannot overflow.
    const std::uint32_t value = alpha * 0x01010101u;
    return checked(*connection,
                   xcb_change_property_checked(connection->raw(), XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL,
                                               32, 1, &value),
                   window, "Setting the window opacity", "设置窗口不透明度");
}

// Showing is a map request checked for X errors such as a bad window, while hiding only posts a
// request that the window manager may carry out later.
Result<void> set_window_shown(NativeWindow window, bool shown) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    const auto id = static_cast<xcb_window_t>(window);
    // Mapping an Iconic window makes it Normal again (ICCCM 4.1.4), without asking for the focus.
    if (shown) return checked(*connection, xcb_map_window_checked(connection->raw(), id), window, "Showing the window", "显示窗口");
    // Hidden as a minimise hides it (WM_CHANGE_STATE Iconic), not withdrawn: the window manager
    // keeps listing it, so the window can be found and shown again.
    BRIVANTA_TRY(auto change_state, connection->atom("WM_CHANGE_STATE"));
    constexpr std::uint32_t kIconicState = 3;
    return ask_window_manager(*connection, window, change_state, {kIconicState, 0, 0, 0, 0}, "Hiding the window",
                              "隐藏窗口");
}

// WM_TRANSIENT_FOR is a hint that window managers use for stacking and grouping. The new value
// replaces any earlier owner; an owner of 0 is stored as it is and does not delete the property.
Result<void> set_window_owner(NativeWindow window, NativeWindow owner) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    const auto value = static_cast<xcb_window_t>(owner);
    return checked(*connection,
                   xcb_change_property_checked(connection->raw(), XCB_PROP_MODE_REPLACE,
                                               static_cast<xcb_window_t>(window), XCB_ATOM_WM_TRANSIENT_FOR,
                                               XCB_ATOM_WINDOW, 32, 1, &value),
                   window, "Setting the window owner", "设置窗口所有者");
}

}  // namespace brivanta::platform
