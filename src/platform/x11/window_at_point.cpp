/*
 * Finds top-level windows, either under a point in root coordinates or by climbing from a given
 * window. Both answers are direct children of the root, which under a reparenting window manager
 * means the frame and not the client window inside it. An empty optional means no such window.
 */
#include "platform/window_at_point.hpp"

#include <vector>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

using x11::Connection;
using x11::own;

Result<std::optional<NativeWindow>> top_level_at_point(std::int32_t x, std::int32_t y) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    const auto listed = children_of(*connection, connection->root());
    if (!listed) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return std::optional<NativeWindow>{};
    }
    const auto& children = *listed;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (auto child : children) {
        // Requests for all children are sent before any reply is read, which avoids two round
        // trips per child.
        attributes.push_back(xcb_get_window_attributes(c, child));
        geometries.push_back(xcb_get_geometry(c, child));
    }
    std::optional<NativeWindow> found;
    // Children come bottom first: the last one that holds the point is on top.
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto attribute = own(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        auto geometry = own(xcb_get_geometry_reply(c, geometries[i], nullptr));
        // A child can vanish after it was listed, which leaves a null reply; it is skipped like
        // unmapped and input-only windows.
        if (!attribute || !geometry || attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
            attribute->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        const std::int64_t left = geometry->x, top = geometry->y;
        // X reports the outer corner but a width without borders. With x 10, width 100 and border
        // 2, right is 114, so columns 10 to 113 hit.
        const std::int64_t right = left + geometry->width + 2 * geometry->border_width;
        const std::int64_t bottom = top + geometry->height + 2 * geometry->border_width;
        if (x >= left && x < right && y >= top && y < bottom) found = children[i];
    }
    return found;
}

Result<std::optional<NativeWindow>> top_level_of(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    xcb_window_t current = static_cast<xcb_window_t>(window);
    // Each step is a blocking query; the bound ends the climb with an empty result after 64
    // levels.
    for (int depth = 0; depth < 64; ++depth) {
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree) {
            BRIVANTA_TRY_VOID(connection->check_alive());
            return std::optional<NativeWindow>{};
        }
        // Only the root has no parent, so passing the root returns the root itself.
        if (tree->parent == tree->root || tree->parent == XCB_NONE) return std::optional<NativeWindow>{current};
        current = tree->parent;
    }
    return std::optional<NativeWindow>{};
}

}  // namespace brivanta::platform
