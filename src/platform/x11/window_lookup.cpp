/*
 * Looks up a window by the class part of WM_CLASS, and a window's process id through the
 * X-Resource extension. The class search covers direct children of the root only, so a client
 * placed inside a window manager's frame is not examined itself.
 */
#include "platform/window_lookup.hpp"

#include <cstring>
#include <vector>

#include "platform/x11/client_owner.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform {

using x11::Connection;
using x11::own;

core::Result<std::optional<NativeWindow>> find_window_by_class(std::string_view class_name) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    const auto listed = children_of(*connection, connection->root());
    if (!listed) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return std::optional<NativeWindow>{};
    }
    const auto& children = *listed;
    // Every request first, then every reply: one round trip for the whole list.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(children.size());
    for (const auto child : children) {
        // The limit is in 32-bit units, so up to 1024 bytes are read.
        cookies.push_back(xcb_get_property(c, 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
    }
    std::optional<NativeWindow> found;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto reply = own(xcb_get_property_reply(c, cookies[i], nullptr));
        // Tested after the reply is taken, so replies behind a match are still collected and
        // freed. The first match wins, which is the lowest in the stacking order. A missing
        // property has format 0.
        if (found || !reply || reply->format != 8) continue;
        const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        // WM_CLASS is "instance\0class\0".
        const std::size_t instance_end = strnlen(text, length);
        // For "term\0Term\0" the length is 10 and instance_end is 4, so the class starts at 5. A
        // bare "term\0" has length 5 and is skipped. The value need not end in a null, so both
        // scans are bounded.
        if (instance_end + 1 >= length) continue;
        const std::string_view klass(text + instance_end + 1, strnlen(text + instance_end + 1, length - instance_end - 1));
        if (klass == class_name) found = children[i];
    }
    return found;
}

core::Result<std::optional<std::int32_t>> window_process_id(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    // The server itself reports the process id, and only for local clients.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = own(xcb_res_query_client_ids_reply(connection->raw(), xcb_res_query_client_ids(connection->raw(), 1, &spec),
                                                    nullptr));
    const auto owner = x11::read_client_owner(reply.get());
    if (owner.pid <= 0) return std::optional<std::int32_t>{};
    return std::optional<std::int32_t>(owner.pid);
}

}  // namespace brivanta::platform
