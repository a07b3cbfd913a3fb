#include "platform/window_mirror.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include <fmt/format.h>
#include <xcb/composite.h>
#include <xcb/damage.h>

#include "platform/pixel_format.hpp"
#include "platform/x11/client_owner.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/root_pixel_format.hpp"

namespace brivanta::platform {
namespace {

using core::Error;
using x11::Connection;
using x11::own;

// WM_STATE's first word: 3 is IconicState (ICCCM 4.1.3.1).
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kAllDesktops = 0xFFFF'FFFFu;

std::optional<std::uint32_t> first_word(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
}

Error mirror_error(std::string_view zh, std::string_view en) {
    return Error::unavailable({fmt::format("窗口镜像不可用：{}", zh), fmt::format("Window mirror unavailable: {}", en)});
}

}  // namespace

Result<WindowSourceState> query_window_source(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto wm_state, connection->atom("WM_STATE"));
    BRIVANTA_TRY(auto frame_extents, connection->atom("_NET_FRAME_EXTENTS"));
    BRIVANTA_TRY(auto net_wm_desktop, connection->atom("_NET_WM_DESKTOP"));
    BRIVANTA_TRY(auto net_current_desktop, connection->atom("_NET_CURRENT_DESKTOP"));
    BRIVANTA_TRY(auto net_wm_pid, connection->atom("_NET_WM_PID"));
    auto* c = connection->raw();
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_CLIENT_XID | XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    // All requests first: one round trip.
    const auto attributes_cookie = xcb_get_window_attributes(c, window);
    const auto geometry_cookie = xcb_get_geometry(c, window);
    const auto origin_cookie = xcb_translate_coordinates(c, window, connection->root(), 0, 0);
    const auto state_cookie = xcb_get_property(c, 0, window, wm_state, wm_state, 0, 2);
    const auto frame_cookie = xcb_get_property(c, 0, window, frame_extents, XCB_ATOM_CARDINAL, 0, 4);
    const auto desktop_cookie = xcb_get_property(c, 0, window, net_wm_desktop, XCB_ATOM_CARDINAL, 0, 1);
    const auto current_cookie = xcb_get_property(c, 0, connection->root(), net_current_desktop, XCB_ATOM_CARDINAL, 0, 1);
    const auto pid_cookie = xcb_get_property(c, 0, window, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1);
    const auto client_cookie = xcb_res_query_client_ids(c, 1, &spec);

    auto attributes = own(xcb_get_window_attributes_reply(c, attributes_cookie, nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, geometry_cookie, nullptr));
    auto origin = own(xcb_translate_coordinates_reply(c, origin_cookie, nullptr));
    auto state = own(xcb_get_property_reply(c, state_cookie, nullptr));
    auto frame = own(xcb_get_property_reply(c, frame_cookie, nullptr));
    auto desktop = own(xcb_get_property_reply(c, desktop_cookie, nullptr));
    auto current = own(xcb_get_property_reply(c, current_cookie, nullptr));
    auto pid = own(xcb_get_property_reply(c, pid_cookie, nullptr));
    auto client = own(xcb_res_query_client_ids_reply(c, client_cookie, nullptr));
    BRIVANTA_TRY_VOID(connection->check_alive());

    WindowSourceState result;
    if (!attributes || !geometry || !origin) return result;  // gone
    result.exists = true;
    result.client_rect = {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    result.frame_rect = result.client_rect;
    if (frame && frame->format == 32 && xcb_get_property_value_length(frame.get()) >= 16) {
        const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(frame.get()));
        const auto left = static_cast<std::int32_t>(e[0]);
        const auto right = static_cast<std::int32_t>(e[1]);
        const auto top = static_cast<std::int32_t>(e[2]);
        const auto bottom = static_cast<std::int32_t>(e[3]);
        result.frame_rect = {result.client_rect.x - left, result.client_rect.y - top,
                             result.client_rect.width + left + right, result.client_rect.height + top + bottom};
    }
    const x11::ClientOwner owner = x11::read_client_owner(client.get());
    result.client_id = owner.client_id;
    result.pid = owner.pid;
    if (result.pid == 0) {
        if (const auto word = first_word(pid.get())) result.pid = static_cast<std::int32_t>(*word);
    }
    const bool iconic = first_word(state.get()) == kIconicState;
    const bool mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const auto on_desktop = first_word(desktop.get());
    const auto current_desktop = first_word(current.get());
    const bool elsewhere = on_desktop && current_desktop && *on_desktop != kAllDesktops && *on_desktop != *current_desktop;
    result.minimized = iconic;
    result.withdrawn = (!mapped && !iconic) || elsewhere;
    return result;
}

struct WindowMirror::State {
    State(Connection opened, xcb_window_t mirrored) : connection(std::move(opened)), window(mirrored) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Connection connection;
    xcb_window_t window = 0;
    std::optional<xcb_damage_damage_t> damage;
    std::uint8_t damage_event = 0;
    bool changed = true;

    ~State() {
        auto* c = connection.raw();
        if (damage) xcb_damage_destroy(c, *damage);
        xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(c);
    }
};

WindowMirror::WindowMirror(std::unique_ptr<State> state) : state_(std::move(state)) {}
WindowMirror::WindowMirror(WindowMirror&&) noexcept = default;
WindowMirror& WindowMirror::operator=(WindowMirror&&) noexcept = default;
WindowMirror::~WindowMirror() = default;

Result<WindowMirror> WindowMirror::open(NativeWindow window) {
    BRIVANTA_TRY(auto connection, Connection::open());
    auto* c = connection.raw();
    if (auto fault = bgrx_format_fault(x11::root_pixel_format(connection))) {
        return mirror_error("屏幕像素格式不受支持", *fault);
    }
    auto composite = own(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    if (!composite || (composite->major_version == 0 && composite->minor_version < 2)) {
        return mirror_error("显示服务器没有 Composite 扩展", "the display has no Composite extension");
    }
    auto redirected = own(xcb_request_check(c, xcb_composite_redirect_window_checked(c, window,
                                                                                      XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    if (redirected) return x11::x_request_error(*redirected, window, "Redirecting the window", "重定向窗口");
    auto state = std::make_unique<State>(std::move(connection), window);
    // Damage is optional: without it every read counts as changed.
    const auto* damage_extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage_extension != nullptr && damage_extension->present) {
        auto version = own(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        if (version) {
            const xcb_damage_damage_t damage = xcb_generate_id(c);
            auto created = own(xcb_request_check(
                c, xcb_damage_create_checked(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)));
            if (!created) {
                state->damage = damage;
                state->damage_event = static_cast<std::uint8_t>(damage_extension->first_event + XCB_DAMAGE_NOTIFY);
            }
        }
    }
    return WindowMirror(std::move(state));
}

Result<PhysicalRect> WindowMirror::size() {
    auto* c = state_->connection.raw();
    xcb_generic_error_t* raw_error = nullptr;
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, state_->window), &raw_error));
    auto error = own(raw_error);
    if (!geometry) {
        BRIVANTA_TRY_VOID(state_->connection.check_alive());
        return Error::not_found({"镜像的窗口已关闭", "The mirrored window is gone"});
    }
    return PhysicalRect{0, 0, geometry->width, geometry->height};
}

Result<MirrorPixels> WindowMirror::read(PhysicalRect area) {
    BRIVANTA_TRY(const PhysicalRect bounds, size());
    if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 || area.x + area.width > bounds.width ||
        area.y + area.height > bounds.height) {
        return Error::bad_input({"镜像区域超出窗口", "The mirrored area lies outside the window"});
    }
    auto* c = state_->connection.raw();
    // The pixmap is named anew for every read: a resize gives the window a new one.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    auto named = own(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, state_->window, pixmap)));
    if (named) return x11::x_request_error(*named, state_->window, "Naming the window's pixmap", "取得窗口像素图");
    xcb_generic_error_t* raw_error = nullptr;
    auto image = own(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(area.x),
                      static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                      static_cast<std::uint16_t>(area.height), ~0u),
        &raw_error));
    auto error = own(raw_error);
    xcb_free_pixmap(c, pixmap);
    const std::size_t bytes = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4;
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < bytes) {
        BRIVANTA_TRY_VOID(state_->connection.check_alive());
        return Error::io({"读取窗口像素失败", "Reading the window's pixels failed"});
    }
    MirrorPixels out;
    out.width = static_cast<std::uint32_t>(area.width);
    out.height = static_cast<std::uint32_t>(area.height);
    out.pixels.assign(xcb_get_image_data(image.get()), xcb_get_image_data(image.get()) + bytes);
    // The fourth byte is padding (depth 24) or premultiplied alpha of an ARGB window: shown opaque.
    for (std::size_t k = 3; k < out.pixels.size(); k += 4) out.pixels[k] = 255;
    return out;
}

bool WindowMirror::take_damage() {
    auto* c = state_->connection.raw();
    if (!state_->damage) return true;
    while (auto event = own(xcb_poll_for_event(c))) {
        if ((event->response_type & 0x7F) == state_->damage_event) state_->changed = true;
    }
    if (!state_->changed) return false;
    state_->changed = false;
    xcb_damage_subtract(c, *state_->damage, XCB_NONE, XCB_NONE);
    xcb_flush(c);
    return true;
}

int WindowMirror::change_descriptor() const {
    return state_->damage ? state_->connection.file_descriptor() : -1;
}

}  // namespace brivanta::platform
