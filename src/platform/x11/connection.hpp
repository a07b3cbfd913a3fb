#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

#include "core/error.hpp"
#include "platform/x11/xcb_owner.hpp"

namespace brivanta::platform::x11 {

using core::Result;

// One X connection with its default screen and an atom cache. XCB connections are thread-safe,
// but the design keeps one per thread so that a slow reply on one thread never stalls another and
// a broken connection is replaced where it broke.
class Connection {
public:
    // Opens a connection to `display_name`, or when empty to libxcb's default display: libxcb
    // reads DISPLAY itself, as every X client library does, so the process's display is the one
    // it was started on.
    static Result<Connection> open(const std::string& display_name = {});

    // The calling thread's connection, opened on first use and opened again after it broke
    // (server reset, lost socket): a later call reconnects or fails cleanly.
    static Result<Connection*> for_this_thread();

    xcb_connection_t* raw() const { return connection_.get(); }
    xcb_window_t root() const { return root_; }
    const xcb_screen_t* screen() const { return screen_; }
    // The default screen's number, as the display name gave it.
    int screen_number() const { return screen_number_; }
    int file_descriptor() const { return xcb_get_file_descriptor(raw()); }

    // An error when the connection has broken; every caller checks after a failed reply.
    Result<void> check_alive() const;

    // The atom for `name`, interned once and cached.
    Result<xcb_atom_t> atom(std::string_view name);

    // Sends queued requests and waits until the server has processed them.
    void sync();

private:
    Connection(ConnectionPtr connection, xcb_window_t root, const xcb_screen_t* screen, int screen_number)
        : connection_(std::move(connection)), root_(root), screen_(screen), screen_number_(screen_number) {}

    ConnectionPtr connection_;
    xcb_window_t root_;
    const xcb_screen_t* screen_;
    int screen_number_;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
};

// The children of `window`, bottom of the stacking order first; none when the server gave no answer
// (the window is gone, or the connection broke: `check_alive` tells which).
std::optional<std::vector<xcb_window_t>> children_of(const Connection& connection, xcb_window_t window);

// libxcb's default display as "host:number[.screen]" (the screen only when not 0), for messages
// and records; empty when there is none (DISPLAY unset or unreadable).
std::string default_display_name();

// The bilingual error for an X protocol error on a request about `window`.
core::Error x_request_error(const xcb_generic_error_t& error, std::uint32_t window,
                            std::string_view what_en, std::string_view what_zh);

}  // namespace brivanta::platform::x11
