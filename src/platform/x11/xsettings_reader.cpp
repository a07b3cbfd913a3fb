/*
 * Asks the X server for the settings in two steps, first the selection's owner and then the
 * property on that window, and hands the raw bytes to parse_xsettings. No owner or no property
 * gives an empty map.
 */
#include <string>

#include "platform/x11/connection.hpp"
#include "platform/xsettings.hpp"

namespace brivanta::platform {

core::Result<DesktopSettings> read_desktop_settings() {
    BRIVANTA_TRY(auto* connection, x11::Connection::for_this_thread());
    // The manager of screen 0 owns the selection "_XSETTINGS_S0" and keeps the settings in a
    // property of its own window.
    BRIVANTA_TRY(const auto selection, connection->atom("_XSETTINGS_S0"));
    BRIVANTA_TRY(const auto property, connection->atom("_XSETTINGS_SETTINGS"));
    auto* raw = connection->raw();
    auto owner = x11::own(
        xcb_get_selection_owner_reply(raw, xcb_get_selection_owner(raw, selection), nullptr));
    // A failed request gives a null reply and is treated like an absent manager.
    if (!owner || owner->owner == XCB_NONE) return DesktopSettings{};
    // The length counts four-byte units, so one request reads up to 4 MiB.
    auto reply = x11::own(xcb_get_property_reply(
        raw, xcb_get_property(raw, 0, owner->owner, property, property, 0, 1 << 20), nullptr));
    if (!reply || reply->type == XCB_NONE) return DesktopSettings{};
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return parse_xsettings({data, length});
}

} // namespace brivanta::platform
