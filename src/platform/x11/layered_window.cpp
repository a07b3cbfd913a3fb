/*
 * Creates and drives click-through ARGB windows that accompany another window, the anchor. A
 * window starts hidden at 1 by 1 pixel, gets its pixels, size and position from an upload, and is
 * then shown above or below the anchor's top-level frame. The read functions collect facts about
 * such a window or its anchor, and the placement functions let a caller follow an anchor through
 * events on the caller's own connection. No state is kept here: the windows live in the X server
 * and are addressed by id.
 */
#include "platform/layered_window.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include "platform/window_at_point.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/surface_requests.hpp"

namespace brivanta::platform {
namespace {

using core::Error;
using x11::Connection;
using x11::own;

struct ArgbVisual {
    xcb_visualid_t id = 0;
};

// The 32-bit TrueColor visual whose fourth byte is alpha, as compositors expect it.
Result<ArgbVisual> argb_visual(const Connection& connection) {
    for (auto depths = xcb_screen_allowed_depths_iterator(connection.screen()); depths.rem > 0; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            // These masks put red, green and blue in the low 24 bits and leave the top byte for
            // alpha. On a little-endian server that is the byte order B, G, R, A.
            if (visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.red_mask == 0xFF0000 &&
                visual.green_mask == 0x00FF00 && visual.blue_mask == 0x0000FF) {
                return ArgbVisual{visual.visual_id};
            }
        }
    }
    return Error::unavailable({"X 服务器没有 32 位 ARGB 视觉", "The X server offers no 32-bit ARGB visual"});
}

xcb_window_t id_of(NativeWindow window) { return static_cast<xcb_window_t>(window); }

// Places the window directly above or below the anchor, then maps it. Stacking works only between
// siblings, and a window manager may have put the anchor inside a frame, so the frame from
// top_level_of is the reference. With no frame, or when the frame is the window itself, the window
// is mapped at its present place in the stack.
Result<void> show_stacked(NativeWindow window, NativeWindow anchor, std::uint32_t mode) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    BRIVANTA_TRY(const auto frame, top_level_of(anchor));
    if (frame && *frame != window) {
        const std::uint32_t values[] = {*frame, mode};
        // The request is checked here so that a refusal leads to the fallback below and not to a
        // failed call.
        auto restacked = own(xcb_request_check(
            c, xcb_configure_window_checked(c, id_of(window), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                            values)));
        if (restacked) {
            // The frame is no sibling of ours (another root, a frame gone meanwhile): on top.
            const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
            xcb_configure_window(c, id_of(window), XCB_CONFIG_WINDOW_STACK_MODE, above);
        }
    }
    // Mapping comes after restacking, so the window does not first appear at the wrong height.
    return x11::checked_request(*connection, xcb_map_window_checked(c, id_of(window)), "显示伴随窗口",
                                "Showing a companion window");
}

}  // namespace

Result<NativeWindow> create_layered_window(std::string_view class_name, NativeWindow owner) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto visual, argb_visual(*connection));
    xcb_connection_t* c = connection->raw();
    const xcb_colormap_t colormap = xcb_generate_id(c);
    BRIVANTA_TRY_VOID(x11::checked_request(
        *connection, xcb_create_colormap_checked(c, XCB_COLORMAP_ALLOC_NONE, colormap, connection->root(), visual.id),
        "创建 ARGB 颜色表", "Creating the ARGB colour map"));
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP;
    // X reads the values in ascending order of the mask bits, so the list must follow that order:
    // background 0, border 0, override-redirect 1, colour map. Border and colour map are given
    // because a 32-bit window on a root of another depth cannot inherit them. Override-redirect
    // keeps the window manager from framing or placing the window.
    const std::uint32_t values[] = {0, 0, 1, colormap};
    auto created = x11::checked_request(*connection,
                                        xcb_create_window_checked(c, 32, window, connection->root(), 0, 0, 1, 1, 0,
                                                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, visual.id, mask, values),
                                        "创建伴随窗口", "Creating a companion window");
    // The window keeps its colour map; the id is not needed any more.
    xcb_free_colormap(c, colormap);
    // Tested only after the colour map is freed, so a failed creation does not leave it behind.
    if (!created) return created.error();

    // WM_CLASS is two NUL-terminated strings, instance and class, here the same name: "abc"
    // becomes the 8 bytes abc\0abc\0.
    const std::string wm_class = std::string(class_name) + '\0' + std::string(class_name) + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wm_class.size()), wm_class.data());
    xcb_icccm_wm_hints_t hints{};
    // Declares that the window does not want keyboard input.
    xcb_icccm_wm_hints_set_input(&hints, 0);
    xcb_icccm_set_wm_hints(c, window, &hints);
    const xcb_window_t owner_id = id_of(owner);
    // read_layered_window reads the owner back from this property.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner_id);
    // Setting the input shape to zero rectangles leaves no area that takes the pointer, so clicks
    // reach whatever lies beneath.
    auto shaped = x11::checked_request(*connection,
                                       xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                                    XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr),
                                       "设置伴随窗口穿透", "Letting clicks through a companion window");
    if (!shaped) {
        // The caller never learns the id on this path, so the window has to be destroyed here.
        xcb_destroy_window(c, window);
        return shaped.error();
    }
    return static_cast<NativeWindow>(window);
}

Result<void> destroy_layered_window(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    return x11::checked_request(*connection, xcb_destroy_window_checked(connection->raw(), id_of(window)),
                                "销毁伴随窗口", "Destroying a companion window");
}

Result<LayeredWindowFacts> read_layered_window(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    const xcb_window_t id = id_of(window);
    // All five requests go out before the first reply is awaited, which costs about one round trip
    // instead of five.
    auto geometry_cookie = xcb_get_geometry(c, id);
    auto attributes_cookie = xcb_get_window_attributes(c, id);
    auto owner_cookie = xcb_get_property(c, 0, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    // The length is counted in 4-byte units, so up to 512 bytes are read.
    auto class_cookie = xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 128);
    // The geometry reply is relative to the parent, so the window's origin is translated to root
    // coordinates.
    auto translate_cookie = xcb_translate_coordinates(c, id, connection->root(), 0, 0);
    auto geometry = own(xcb_get_geometry_reply(c, geometry_cookie, nullptr));
    auto attributes = own(xcb_get_window_attributes_reply(c, attributes_cookie, nullptr));
    auto owner = own(xcb_get_property_reply(c, owner_cookie, nullptr));
    auto class_reply = own(xcb_get_property_reply(c, class_cookie, nullptr));
    auto translated = own(xcb_translate_coordinates_reply(c, translate_cookie, nullptr));
    LayeredWindowFacts facts;
    // A vanished window is no error: the facts go back as constructed. Owner and class replies are
    // not required here, as each is tested where it is used.
    if (!geometry || !attributes || !translated) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return facts;
    }
    facts.exists = true;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server gives each client a range of ids. With base 0x02400000 and mask 0x001FFFFF, id
    // 0x02400007 reduces to the base and so was made on this connection.
    facts.own = (id & ~setup->resource_id_mask) == setup->resource_id_base;
    facts.rect = {translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    // Also true for a window that is mapped inside an unmapped parent.
    facts.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    facts.depth = geometry->depth;
    if (owner && xcb_get_property_value_length(owner.get()) >= 4) {
        facts.owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(owner.get()));
    }
    if (class_reply) {
        const auto* text = static_cast<const char*>(xcb_get_property_value(class_reply.get()));
        // The value contains NULs and need not end with one, so its length is passed explicitly.
        const std::string value(text, static_cast<std::size_t>(xcb_get_property_value_length(class_reply.get())));
        // "instance\0class\0": the class is the second part.
        if (const auto split = value.find('\0'); split != std::string::npos) {
            const std::string rest = value.substr(split + 1);
            facts.class_name = rest.substr(0, rest.find('\0'));
        }
    }
    return facts;
}

// Fills an off-screen pixmap, sets the window's position and size, then makes the pixmap its
// background and repaints. The span must hold exactly width * height * 4 bytes without row
// padding: 300 by 200 pixels need 240000.
Result<void> upload_layered_window(NativeWindow window, const PhysicalRect& rect,
                                   std::span<const std::uint8_t> premultiplied_bgra) {
    // The signs are tested first, so the conversions to size_t and uint16_t keep their values. The
    // upper limit keeps sizes and row offsets within X's signed 16-bit coordinates.
    if (rect.width <= 0 || rect.height <= 0 || rect.width > 32767 || rect.height > 32767 ||
        premultiplied_bgra.size() != static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4) {
        return Error::internal("伴随窗口上传尺寸与像素不符");
    }
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    const xcb_window_t id = id_of(window);
    const auto width = static_cast<std::uint16_t>(rect.width);
    const auto height = static_cast<std::uint16_t>(rect.height);
    // The pixels become the window's background: the server paints them itself whenever the
    // window is mapped or uncovered, so an upload made while the window is hidden is kept.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    BRIVANTA_TRY_VOID(x11::checked_request(*connection, xcb_create_pixmap_checked(c, 32, pixmap, id, width, height),
                                           "创建伴随窗口像素图", "Creating a companion window's pixmap"));
    // Early returns inside the lambda leave only the lambda, so the pixmap is freed on each path
    // after it.
    auto upload = [&]() -> Result<void> {
        const xcb_gcontext_t gc = xcb_generate_id(c);
        BRIVANTA_TRY_VOID(x11::checked_request(*connection, xcb_create_gc_checked(c, gc, pixmap, 0, nullptr),
                                               "创建伴随窗口绘图上下文", "Creating a companion window's graphics context"));
        // Strips that stay under the core request limit (256 KiB) without BIG-REQUESTS.
        const std::uint32_t rows_per_request = std::max<std::uint32_t>(1, 65536u / width);
        xcb_void_cookie_t last{};
        for (std::uint32_t top = 0; top < height; top += rows_per_request) {
            // The last strip takes what remains: width 300 gives 218 rows per strip, so a height
            // of 500 is sent as 218, 218 and 64 rows starting at 0, 218 and 436.
            const std::uint32_t rows = std::min<std::uint32_t>(rows_per_request, height - top);
            last = xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, static_cast<std::uint16_t>(rows),
                                         0, static_cast<std::int16_t>(top), 0, 32, rows * width * 4u,
                                         premultiplied_bgra.data() + std::size_t{top} * width * 4);
            // xcb keeps the outcome of a checked request until it is claimed, so those of the
            // earlier strips are dropped. The last one is kept for the check after the loop.
            if (top + rows < height) xcb_discard_reply(c, last.sequence);
        }
        auto uploaded = x11::checked_request(*connection, last, "上传伴随窗口像素", "Uploading a companion window's pixels");
        // Freed before the result is tested, so a failed upload does not keep the context.
        xcb_free_gc(c, gc);
        if (!uploaded) return uploaded;
        // A negative coordinate keeps its bit pattern: -10 is sent as 0xFFFFFFF6, whose low 16
        // bits the server reads as -10.
        const std::uint32_t geometry[] = {static_cast<std::uint32_t>(rect.x), static_cast<std::uint32_t>(rect.y),
                                          width, height};
        xcb_configure_window(c, id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
        // A new background does not change what is on screen; the clear below paints it. Its width
        // and height of 0 mean up to the window's edges.
        xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &pixmap);
        return x11::checked_request(*connection, xcb_clear_area_checked(c, 1, id, 0, 0, 0, 0), "刷新伴随窗口",
                                    "Repainting a companion window");
    }();
    // The window holds the pixmap as long as it is its background.
    xcb_free_pixmap(c, pixmap);
    return upload;
}

// Changes the position only; the size and the uploaded pixels stay, so no new upload is needed.
Result<void> move_layered_window(NativeWindow window, std::int32_t x, std::int32_t y) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    return x11::checked_request(
        *connection,
        xcb_configure_window_checked(connection->raw(), id_of(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values),
        "移动伴随窗口", "Moving a companion window");
}

Result<void> show_layered_window_below(NativeWindow window, NativeWindow anchor) {
    return show_stacked(window, anchor, XCB_STACK_MODE_BELOW);
}

Result<void> show_layered_window_above(NativeWindow window, NativeWindow anchor) {
    return show_stacked(window, anchor, XCB_STACK_MODE_ABOVE);
}

// The window and its background survive unmapping, so it can be shown again without an upload.
Result<void> hide_layered_window(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    return x11::checked_request(*connection, xcb_unmap_window_checked(connection->raw(), id_of(window)),
                                "隐藏伴随窗口", "Hiding a companion window");
}

// Gives an empty optional when the window is gone. Opacity and process id are extras: without them
// those fields keep their defaults and the other facts are still returned.
Result<std::optional<AnchorWindowFacts>> read_anchor_window(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto opacity_atom, connection->atom("_NET_WM_WINDOW_OPACITY"));
    xcb_connection_t* c = connection->raw();
    const xcb_window_t id = id_of(window);
    auto geometry_cookie = xcb_get_geometry(c, id);
    auto attributes_cookie = xcb_get_window_attributes(c, id);
    auto translate_cookie = xcb_translate_coordinates(c, id, connection->root(), 0, 0);
    auto opacity_cookie = xcb_get_property(c, 0, id, opacity_atom, XCB_ATOM_CARDINAL, 0, 1);
    // Asks the server itself which local process owns the window, so the answer does not depend on
    // a property the program may not set.
    xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto client_cookie = xcb_res_query_client_ids(c, 1, &spec);
    auto geometry = own(xcb_get_geometry_reply(c, geometry_cookie, nullptr));
    auto attributes = own(xcb_get_window_attributes_reply(c, attributes_cookie, nullptr));
    auto translated = own(xcb_translate_coordinates_reply(c, translate_cookie, nullptr));
    auto opacity = own(xcb_get_property_reply(c, opacity_cookie, nullptr));
    auto client = own(xcb_res_query_client_ids_reply(c, client_cookie, nullptr));
    if (!geometry || !attributes || !translated) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return std::optional<AnchorWindowFacts>{};
    }
    AnchorWindowFacts facts;
    facts.rect = {translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    // Stricter than the mapped fact of read_layered_window: all ancestors must be mapped too.
    facts.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (opacity && xcb_get_property_value_length(opacity.get()) >= 4) {
        // 0xFFFFFFFF is opaque; the top byte is the alpha the window was given.
        facts.opacity = static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(opacity.get())) >> 24);
    }
    if (client) {
        for (auto it = xcb_res_query_client_ids_ids_iterator(client.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
            // The type and length are tested before the value is read, because the server may
            // return entries without a process id.
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                facts.pid = static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
            }
        }
    }
    return std::optional<AnchorWindowFacts>{facts};
}

// Expects a pointer to an xcb event and names the window that was moved, resized, restacked,
// shown, hidden or reparented. Null and other events give an empty optional.
std::optional<NativeWindow> placement_change_window(const void* native_event) {
    if (native_event == nullptr) return std::nullopt;
    const auto* event = static_cast<const xcb_generic_event_t*>(native_event);
    // The top bit marks events sent by another client (the window manager's synthetic notices).
    switch (event->response_type & 0x7F) {
    // The window field is the one that changed; the event field of the same structure is the one
    // the notice was selected on.
    case XCB_CONFIGURE_NOTIFY: return static_cast<const xcb_configure_notify_event_t*>(native_event)->window;
    case XCB_MAP_NOTIFY: return static_cast<const xcb_map_notify_event_t*>(native_event)->window;
    case XCB_UNMAP_NOTIFY: return static_cast<const xcb_unmap_notify_event_t*>(native_event)->window;
    case XCB_REPARENT_NOTIFY: return static_cast<const xcb_reparent_notify_event_t*>(native_event)->window;
    default: return std::nullopt;
    }
}

// Takes the caller's connection, not the thread's, because X delivers events to the connection
// that selected them. The caller can pass those events to placement_change_window.
Result<void> watch_window_placement(void* xcb_connection, NativeWindow window) {
    if (xcb_connection == nullptr) return Error::internal("伴随窗口缺少 X 连接");
    auto* c = static_cast<xcb_connection_t*>(xcb_connection);
    // The mask replaces what this connection had selected on the window before; other clients'
    // selections are unaffected.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    auto error = own(xcb_request_check(c, xcb_change_window_attributes_checked(c, id_of(window), XCB_CW_EVENT_MASK, &mask)));
    if (error) return x11::x_request_error(*error, window, "Watching a window's placement", "关注窗口位置");
    return core::ok();
}

Result<PhysicalRect> virtual_desktop_rect() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    // Root coordinates start at 0, 0, so the screen's size alone gives the rectangle.
    return PhysicalRect{0, 0, connection->screen()->width_in_pixels, connection->screen()->height_in_pixels};
}

Result<bool> compositing_manager_running() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    // A compositing manager announces itself by owning a selection named after its screen,
    // _NET_WM_CM_S0 for screen 0. No owner means none is running.
    BRIVANTA_TRY(const auto selection, connection->atom(fmt::format("_NET_WM_CM_S{}", connection->screen_number())));
    auto* c = connection->raw();
    auto owner = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return false;
    }
    return owner->owner != XCB_NONE;
}

}  // namespace brivanta::platform
