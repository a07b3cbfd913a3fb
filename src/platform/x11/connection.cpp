#include "platform/x11/connection.hpp"

#include <cstdlib>
#include <memory>

#include <fmt/format.h>

namespace brivanta::platform::x11 {
namespace {

using core::Error;

std::string shown_display_name(const std::string& display_name) {
    return display_name.empty() ? default_display_name() : display_name;
}

}  // namespace

std::optional<std::vector<xcb_window_t>> children_of(const Connection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.raw();
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return std::nullopt;
    const auto* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

std::string default_display_name() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) return {};
    const std::unique_ptr<char, decltype(&std::free)> owned_host(host, &std::free);
    std::string name = fmt::format("{}:{}", host, display);
    if (screen != 0) name += fmt::format(".{}", screen);
    return name;
}

Result<Connection> Connection::open(const std::string& display_name) {
    const std::string shown = shown_display_name(display_name);
    if (shown.empty()) {
        return Error::unavailable({"没有 X 显示：未设置 DISPLAY", "No X display: DISPLAY is not set"});
    }
    int screen_number = 0;
    ConnectionPtr connection(
        xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), &screen_number));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return Error::unavailable({fmt::format("无法连接到 X 显示“{}”", shown),
                                   fmt::format("Cannot connect to the X display \"{}\"", shown)});
    }
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screen_number && iterator.rem > 0; ++i) xcb_screen_next(&iterator);
    if (iterator.rem == 0 || iterator.data == nullptr) {
        return Error::unavailable({fmt::format("X 显示“{}”没有屏幕 {}", shown, screen_number),
                                   fmt::format("The X display \"{}\" has no screen {}", shown, screen_number)});
    }
    const xcb_screen_t* screen = iterator.data;
    return Connection(std::move(connection), screen->root, screen, screen_number);
}

Result<Connection*> Connection::for_this_thread() {
    thread_local std::unique_ptr<Connection> connection;
    if (connection && xcb_connection_has_error(connection->raw()) != 0) connection.reset();
    if (!connection) {
        BRIVANTA_TRY(auto opened, open());
        connection = std::make_unique<Connection>(std::move(opened));
    }
    return connection.get();
}

Result<void> Connection::check_alive() const {
    if (xcb_connection_has_error(raw()) == 0) return core::ok();
    return Error::unavailable({"与 X 显示的连接已断开", "The connection to the X display was lost"});
}

Result<xcb_atom_t> Connection::atom(std::string_view name) {
    std::string key(name);
    if (auto it = atoms_.find(key); it != atoms_.end()) return it->second;
    auto cookie = xcb_intern_atom(raw(), 0, static_cast<std::uint16_t>(key.size()), key.data());
    auto reply = own(xcb_intern_atom_reply(raw(), cookie, nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(check_alive());
        return Error::io({fmt::format("无法登记 X 原子“{}”", key),
                          fmt::format("Cannot intern the X atom \"{}\"", key)});
    }
    atoms_.emplace(std::move(key), reply->atom);
    return reply->atom;
}

void Connection::sync() {
    auto reply = own(xcb_get_input_focus_reply(raw(), xcb_get_input_focus(raw()), nullptr));
}

Error x_request_error(const xcb_generic_error_t& error, std::uint32_t window,
                      std::string_view what_en, std::string_view what_zh) {
    if (error.error_code == XCB_WINDOW) {
        return Error::not_found({fmt::format("{}：窗口 0x{:x} 已不存在", what_zh, window),
                                 fmt::format("{}: the window 0x{:x} no longer exists", what_en, window)});
    }
    return Error::io({fmt::format("{}：X 错误 {}（窗口 0x{:x}）", what_zh, error.error_code, window),
                      fmt::format("{}: X error {} (window 0x{:x})", what_en, error.error_code, window)});
}

}  // namespace brivanta::platform::x11
