#include "platform/x11/selection_watch.hpp"

#include <xcb/xfixes.h>

namespace brivanta::platform::x11 {

std::optional<std::uint8_t> watch_selection_owner(Connection& connection, xcb_atom_t selection) {
    xcb_connection_t* c = connection.raw();
    const auto* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present) return std::nullopt;
    // The version request is required before any other XFixes request.
    const auto version = own(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version) return std::nullopt;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, window, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    connection.sync();
    return extension->first_event;
}

bool is_selection_owner_notice(const xcb_generic_event_t& event, std::uint8_t first_event) {
    return (event.response_type & 0x7f) == first_event + XCB_XFIXES_SELECTION_NOTIFY;
}

}  // namespace brivanta::platform::x11
