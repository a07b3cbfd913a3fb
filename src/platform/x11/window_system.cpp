#include "platform/window_system.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include <fmt/format.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shape.h>

#include "platform/x11/client_owner.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/window_message_codec.hpp"

namespace brivanta::platform {
namespace {

using core::Error;
using x11::Connection;
using x11::own;

// Window properties hold a 64-bit value as two CARDINAL/32 words, low word first.
constexpr std::uint32_t kPropertyWords = 2;

template <class T>
std::span<const T> property_items(const xcb_get_property_reply_t& reply) {
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(&reply)) / sizeof(T);
    return {static_cast<const T*>(xcb_get_property_value(&reply)), count};
}

std::string property_text(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) return {};
    auto bytes = property_items<char>(*reply);
    return {bytes.begin(), bytes.end()};
}

PhysicalRect intersect(const PhysicalRect& a, const PhysicalRect& b) {
    const auto left = std::max(a.x, b.x);
    const auto top = std::max(a.y, b.y);
    const auto right = std::min(a.x + a.width, b.x + b.width);
    const auto bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// The window manager's work area for desktop 0 (panels excluded), or nullopt without one.
std::optional<PhysicalRect> desktop_work_area(Connection& connection) {
    auto atom = connection.atom("_NET_WORKAREA");
    if (!atom) return std::nullopt;
    auto reply = own(xcb_get_property_reply(
        connection.raw(),
        xcb_get_property(connection.raw(), 0, connection.root(), *atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->format != 32) return std::nullopt;
    auto words = property_items<std::uint32_t>(*reply);
    if (words.size() < 4) return std::nullopt;
    return PhysicalRect{static_cast<std::int32_t>(words[0]), static_cast<std::int32_t>(words[1]),
                        static_cast<std::int32_t>(words[2]), static_cast<std::int32_t>(words[3])};
}

std::string atom_name(Connection& connection, xcb_atom_t atom) {
    auto reply = own(xcb_get_atom_name_reply(connection.raw(), xcb_get_atom_name(connection.raw(), atom),
                                             nullptr));
    if (!reply) return {};
    return {xcb_get_atom_name_name(reply.get()),
            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

Error lost_or(Connection& connection, Error otherwise) {
    auto alive = connection.check_alive();
    return alive ? std::move(otherwise) : std::move(alive).error();
}

// Four CARDINALs left, right, top, bottom (_NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS); none unless
// the property holds exactly that.
std::optional<std::array<std::int32_t, 4>> frame_extents(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) return std::nullopt;
    const auto words = property_items<std::uint32_t>(*reply);
    if (words.size() != 4) return std::nullopt;
    std::array<std::int32_t, 4> extents{};
    for (std::size_t i = 0; i < 4; ++i) {
        // A width beyond any screen is a broken property, not a frame.
        if (words[i] > 65535) return std::nullopt;
        extents[i] = static_cast<std::int32_t>(words[i]);
    }
    return extents;
}

std::optional<std::uint32_t> cardinal(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) return std::nullopt;
    const auto words = property_items<std::uint32_t>(*reply);
    if (words.empty()) return std::nullopt;
    return words[0];
}

// _NET_WM_DESKTOP says "all desktops" with this value.
constexpr std::uint32_t kAllDesktops = 0xFFFF'FFFFu;

// The class part of WM_CLASS: two NUL-terminated strings, instance then class.
std::string wm_class_name(const xcb_get_property_reply_t* reply) {
    const std::string both = property_text(reply);
    const auto split = both.find('\0');
    if (split == std::string::npos) return {};
    std::string name = both.substr(split + 1);
    if (auto end = name.find('\0'); end != std::string::npos) name.resize(end);
    return name;
}

class X11WindowSystem final : public WindowSystem {
public:
    Result<std::vector<Monitor>> monitors() override;
    Result<std::vector<TopLevelWindow>> top_level_windows() override;
    Result<void> set_window_property(NativeWindow window, std::string_view name,
                                     std::uint64_t value) override;
    Result<std::uint64_t> get_window_property(NativeWindow window, std::string_view name) override;
    Result<void> remove_window_property(NativeWindow window, std::string_view name) override;
    Result<void> post_window_message(NativeWindow window, std::uint32_t message,
                                     std::uint64_t wparam, std::uint64_t lparam) override;

private:
    Result<std::vector<xcb_window_t>> stacking_bottom_to_top(Connection& connection);
    Result<void> checked(Connection& connection, xcb_void_cookie_t cookie, NativeWindow window,
                         std::string_view what_en, std::string_view what_zh);
};

Result<std::vector<Monitor>> X11WindowSystem::monitors() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_generic_error_t* raw_error = nullptr;
    auto reply = own(xcb_randr_get_monitors_reply(
        connection->raw(), xcb_randr_get_monitors(connection->raw(), connection->root(), 1), &raw_error));
    auto error = own(raw_error);
    if (!reply) {
        return lost_or(*connection, Error::unavailable({"X 显示不支持 RandR 1.5 显示器查询",
                                                        "The X display does not answer RandR 1.5 monitor queries"}));
    }
    const auto work_area = desktop_work_area(*connection);
    std::vector<Monitor> result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const auto* info = it.data;
        Monitor monitor;
        monitor.name = atom_name(*connection, info->name);
        monitor.rect = {info->x, info->y, info->width, info->height};
        monitor.work_area = work_area ? intersect(monitor.rect, *work_area) : monitor.rect;
        if (monitor.work_area.width == 0) monitor.work_area = monitor.rect;
        monitor.primary = info->primary != 0;
        result.push_back(std::move(monitor));
    }
    if (result.empty()) {
        // A server with RandR but no monitor description still has its root: report that.
        const auto* screen = connection->screen();
        result.push_back({"screen", {0, 0, screen->width_in_pixels, screen->height_in_pixels},
                          work_area.value_or(PhysicalRect{0, 0, screen->width_in_pixels,
                                                          screen->height_in_pixels}),
                          true});
    }
    std::stable_partition(result.begin(), result.end(), [](const Monitor& m) { return m.primary; });
    return result;
}

Result<std::vector<xcb_window_t>> X11WindowSystem::stacking_bottom_to_top(Connection& connection) {
    // With an EWMH window manager its client list names the application windows (not the frames
    // it wraps them in); without one the root's children are the top-level windows.
    if (auto atom = connection.atom("_NET_CLIENT_LIST_STACKING")) {
        auto reply = own(xcb_get_property_reply(
            connection.raw(),
            xcb_get_property(connection.raw(), 0, connection.root(), *atom, XCB_ATOM_WINDOW, 0, 65536),
            nullptr));
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_WINDOW) {
            auto windows = property_items<xcb_window_t>(*reply);
            return std::vector<xcb_window_t>(windows.begin(), windows.end());
        }
    }
    auto children = children_of(connection, connection.root());
    if (!children) return lost_or(connection, Error::io({"无法列出顶层窗口", "Cannot list the top-level windows"}));
    return std::move(*children);
}

Result<std::vector<TopLevelWindow>> X11WindowSystem::top_level_windows() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto windows, stacking_bottom_to_top(*connection));
    BRIVANTA_TRY(auto net_wm_name, connection->atom("_NET_WM_NAME"));
    BRIVANTA_TRY(auto utf8_string, connection->atom("UTF8_STRING"));
    BRIVANTA_TRY(auto net_wm_pid, connection->atom("_NET_WM_PID"));
    BRIVANTA_TRY(auto net_wm_state, connection->atom("_NET_WM_STATE"));
    BRIVANTA_TRY(auto state_hidden, connection->atom("_NET_WM_STATE_HIDDEN"));
    BRIVANTA_TRY(auto net_frame_extents, connection->atom("_NET_FRAME_EXTENTS"));
    BRIVANTA_TRY(auto gtk_frame_extents, connection->atom("_GTK_FRAME_EXTENTS"));
    BRIVANTA_TRY(auto net_wm_desktop, connection->atom("_NET_WM_DESKTOP"));
    BRIVANTA_TRY(auto net_current_desktop, connection->atom("_NET_CURRENT_DESKTOP"));
    auto* c = connection->raw();
    // Input shapes need the SHAPE extension; a request to a missing extension would end the
    // connection, so without it no window counts as click-through.
    const auto* shape = xcb_get_extension_data(c, &xcb_shape_id);
    const bool has_shape = shape != nullptr && shape->present;
    auto current_desktop_cookie =
        xcb_get_property(c, 0, connection->root(), net_current_desktop, XCB_ATOM_CARDINAL, 0, 1);

    // Every request goes out before any reply is read: one round trip for the whole list instead
    // of several per window.
    struct Pending {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t title, legacy_title, wm_class, pid, state, frame, gtk_frame,
            desktop;
        xcb_res_query_client_ids_cookie_t client;
        std::optional<xcb_shape_get_rectangles_cookie_t> input_shape;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const xcb_window_t w = *it;
        xcb_res_client_id_spec_t spec{
            w, XCB_RES_CLIENT_ID_MASK_CLIENT_XID | XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        pending.push_back({w, xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                           xcb_translate_coordinates(c, w, connection->root(), 0, 0),
                           xcb_get_property(c, 0, w, net_wm_name, utf8_string, 0, 1024),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1024),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                           xcb_get_property(c, 0, w, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property(c, 0, w, net_wm_state, XCB_ATOM_ATOM, 0, 64),
                           xcb_get_property(c, 0, w, net_frame_extents, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, w, gtk_frame_extents, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, w, net_wm_desktop, XCB_ATOM_CARDINAL, 0, 1),
                           xcb_res_query_client_ids(c, 1, &spec),
                           has_shape ? std::optional(xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT))
                                     : std::nullopt});
    }
    auto current_desktop_reply = own(xcb_get_property_reply(c, current_desktop_cookie, nullptr));
    const auto current_desktop = cardinal(current_desktop_reply.get());

    std::vector<TopLevelWindow> result;
    result.reserve(pending.size());
    for (const auto& p : pending) {
        auto attributes = own(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        auto geometry = own(xcb_get_geometry_reply(c, p.geometry, nullptr));
        auto origin = own(xcb_translate_coordinates_reply(c, p.origin, nullptr));
        auto title = own(xcb_get_property_reply(c, p.title, nullptr));
        auto legacy_title = own(xcb_get_property_reply(c, p.legacy_title, nullptr));
        auto wm_class = own(xcb_get_property_reply(c, p.wm_class, nullptr));
        auto pid = own(xcb_get_property_reply(c, p.pid, nullptr));
        auto state = own(xcb_get_property_reply(c, p.state, nullptr));
        auto client = own(xcb_res_query_client_ids_reply(c, p.client, nullptr));
        auto frame = own(xcb_get_property_reply(c, p.frame, nullptr));
        auto gtk_frame = own(xcb_get_property_reply(c, p.gtk_frame, nullptr));
        auto desktop = own(xcb_get_property_reply(c, p.desktop, nullptr));
        auto input_shape = p.input_shape
                               ? own(xcb_shape_get_rectangles_reply(c, *p.input_shape, nullptr))
                               : nullptr;
        // A window destroyed while we listed it is simply no longer there.
        if (!attributes || !geometry || !origin) continue;

        TopLevelWindow window;
        window.id = p.window;
        window.rect = {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
        window.outer_rect = window.rect;
        if (const auto extents = frame_extents(frame.get())) {
            const auto [left, right, top, bottom] = *extents;
            window.outer_rect = {window.rect.x - left, window.rect.y - top,
                                 window.rect.width + left + right, window.rect.height + top + bottom};
        }
        if (const auto shadow = frame_extents(gtk_frame.get())) {
            const auto [left, right, top, bottom] = *shadow;
            window.visible_frame = PhysicalRect{window.rect.x + left, window.rect.y + top,
                                                window.rect.width - left - right,
                                                window.rect.height - top - bottom};
        }
        window.click_through = input_shape && input_shape->rectangles_len == 0;
        const auto on_desktop = cardinal(desktop.get());
        window.on_other_desktop = on_desktop && current_desktop && *on_desktop != kAllDesktops &&
                                  *on_desktop != *current_desktop;
        window.title = property_text(title.get());
        if (window.title.empty()) window.title = property_text(legacy_title.get());
        window.class_name = wm_class_name(wm_class.get());
        const x11::ClientOwner owner = x11::read_client_owner(client.get());
        window.client_id = owner.client_id;
        window.pid = owner.pid;
        if (window.pid == 0 && pid && pid->format == 32) {
            auto words = property_items<std::uint32_t>(*pid);
            if (!words.empty()) window.pid = static_cast<std::int32_t>(words[0]);
        }
        bool hidden = false;
        if (state && state->format == 32) {
            auto atoms = property_items<xcb_atom_t>(*state);
            hidden = std::find(atoms.begin(), atoms.end(), state_hidden) != atoms.end();
        }
        window.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden;
        result.push_back(std::move(window));
    }
    BRIVANTA_TRY_VOID(connection->check_alive());
    return result;
}

Result<void> X11WindowSystem::checked(Connection& connection, xcb_void_cookie_t cookie,
                                      NativeWindow window, std::string_view what_en,
                                      std::string_view what_zh) {
    auto error = own(xcb_request_check(connection.raw(), cookie));
    if (error) return x11::x_request_error(*error, window, what_en, what_zh);
    return connection.check_alive();
}

Result<void> X11WindowSystem::set_window_property(NativeWindow window, std::string_view name,
                                                  std::uint64_t value) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto atom, connection->atom(name));
    const std::uint32_t words[kPropertyWords] = {static_cast<std::uint32_t>(value & 0xFFFF'FFFFu),
                                                 static_cast<std::uint32_t>(value >> 32)};
    auto cookie = xcb_change_property_checked(connection->raw(), XCB_PROP_MODE_REPLACE, window, atom,
                                              XCB_ATOM_CARDINAL, 32, kPropertyWords, words);
    return checked(*connection, cookie, window, fmt::format("Setting the window property \"{}\"", name),
                   fmt::format("设置窗口属性“{}”", name));
}

Result<std::uint64_t> X11WindowSystem::get_window_property(NativeWindow window, std::string_view name) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto atom, connection->atom(name));
    xcb_generic_error_t* raw_error = nullptr;
    auto reply = own(xcb_get_property_reply(
        connection->raw(),
        xcb_get_property(connection->raw(), 0, window, atom, XCB_ATOM_CARDINAL, 0, kPropertyWords),
        &raw_error));
    auto error = own(raw_error);
    if (error) {
        return x11::x_request_error(*error, window, fmt::format("Reading the window property \"{}\"", name),
                                    fmt::format("读取窗口属性“{}”", name));
    }
    if (!reply) BRIVANTA_TRY_VOID(connection->check_alive());
    if (!reply || reply->format != 32) return std::uint64_t{0};
    auto words = property_items<std::uint32_t>(*reply);
    std::uint64_t value = 0;
    if (!words.empty()) value = words[0];
    if (words.size() >= 2) value |= static_cast<std::uint64_t>(words[1]) << 32;
    return value;
}

Result<void> X11WindowSystem::remove_window_property(NativeWindow window, std::string_view name) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto atom, connection->atom(name));
    auto cookie = xcb_delete_property_checked(connection->raw(), window, atom);
    return checked(*connection, cookie, window, fmt::format("Removing the window property \"{}\"", name),
                   fmt::format("删除窗口属性“{}”", name));
}

Result<void> X11WindowSystem::post_window_message(NativeWindow window, std::uint32_t message,
                                                  std::uint64_t wparam, std::uint64_t lparam) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto event, x11::encode_window_message(*connection, {window, message, wparam, lparam}));
    // xcb_send_event always copies 32 bytes from the pointer it is given.
    char buffer[32] = {};
    static_assert(sizeof event == sizeof buffer);
    std::memcpy(buffer, &event, sizeof event);
    auto cookie = xcb_send_event_checked(connection->raw(), 0, window, XCB_EVENT_MASK_NO_EVENT, buffer);
    return checked(*connection, cookie, window, "Posting a window message", "发送窗口消息");
}

}  // namespace

Result<std::string> window_class_name(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    auto reply = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    if (!reply) return lost_or(*connection, Error::not_found({"窗口不存在", "The window does not exist"}));
    return wm_class_name(reply.get());
}

WindowSystem& window_system() {
    static X11WindowSystem instance;
    return instance;
}

std::optional<WindowMessage> decode_window_message(const void* native_event) {
    if (native_event == nullptr) return std::nullopt;
    auto connection = Connection::for_this_thread();
    if (!connection) return std::nullopt;
    return x11::decode_window_message(**connection, *static_cast<const xcb_generic_event_t*>(native_event));
}

}  // namespace brivanta::platform
