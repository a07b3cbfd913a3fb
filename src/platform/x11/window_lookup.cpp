#include "platform/window_lookup.hpp"

#include <cstring>
#include <vector>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

using x11::Connection;
using x11::own;

core::Result<std::optional<NativeWindow>> find_window_by_class(std::string_view class_name) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, connection->root()), nullptr));
    if (!tree) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return std::optional<NativeWindow>{};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Every request first, then every reply: one round trip for the whole list.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cookies.push_back(xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
    }
    std::optional<NativeWindow> found;
    for (int i = 0; i < count; ++i) {
        auto reply = own(xcb_get_property_reply(c, cookies[static_cast<std::size_t>(i)], nullptr));
        if (found || !reply || reply->format != 8) continue;
        const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        // WM_CLASS is "instance\0class\0".
        const std::size_t instance_end = strnlen(text, length);
        if (instance_end + 1 >= length) continue;
        const std::string_view klass(text + instance_end + 1, strnlen(text + instance_end + 1, length - instance_end - 1));
        if (klass == class_name) found = children[i];
    }
    return found;
}

}  // namespace brivanta::platform
